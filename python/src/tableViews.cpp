// Whole tables through the library's table reader, which never writes them:
// records(kind) iterates every whole record of a live table (or its ".old"
// generation) in file order, and links() joins the cabling as `vpdtool links
// --json` lists it.
#include <cstring>
#include <memory>
#include <vector>

#include "fabricLinks.h"
#include "linkPlan.h"
#include "moduleError.h"
#include "moduleParts.h"
#include "pythonJson.h"
#include "recordJson.h"
#include "vpdTables.h"

namespace vpddb {

namespace {

// One table opened for reading; a table that cannot be opened or read raises
// vpddb.Error with its path and the system's reason.
class tableRecords {
public:
    tableRecords(const vpdTableInfo_t& t, bool old) : table(t), reader(std::make_unique<vpdTableReader>(t, old))
    {
        if (!reader->isOpen())
            raiseError(std::string(old ? t.oldPath : t.path) + ": " + reader->error());
        path = old ? t.oldPath : t.path;
    }

    // The next whole record's bytes, null at the end of the table.
    const void* next()
    {
        const void* bytes = reader->next();
        if (bytes == nullptr && reader->readFailed())
            raiseError(path + ": " + reader->error());
        return bytes;
    }

    py::object nextRecord()
    {
        const void* bytes = next();
        if (bytes == nullptr)
            throw py::stop_iteration();
        switch (table.table) {
        case SMA_TABLE:
            return py::cast(recordOf<smaVPD>(bytes));
        case BPA_TABLE:
            return py::cast(recordOf<bpaVPD>(bytes));
        default:
            return py::cast(recordOf<chassisVPD>(bytes));
        }
    }

    template <typename Record>
    static Record recordOf(const void* bytes)
    {
        Record record;
        std::memcpy(static_cast<void*>(&record), bytes, sizeof record);
        return record;
    }

    template <typename Record>
    std::vector<Record> all()
    {
        std::vector<Record> records;
        while (const void* bytes = next())
            records.push_back(recordOf<Record>(bytes));
        return records;
    }

private:
    const vpdTableInfo_t& table;
    std::unique_ptr<vpdTableReader> reader;
    std::string path;
};

const vpdTableInfo_t& tableOfKind(const std::string& kind)
{
    const vpdTableInfo_t* table = vpdtool::tableOfKind(kind);
    if (table == nullptr)
        throw py::value_error("no table of the kind \"" + kind + "\": the kinds are \"sma\", \"bpa\" and \"chassis\"");
    return *table;
}

py::object links()
{
    const std::vector<chassisVPD> chassis = tableRecords(*vpdTableOf(CHASSIS_TABLE), false).all<chassisVPD>();
    const std::vector<smaVPD> sma = tableRecords(*vpdTableOf(SMA_TABLE), false).all<smaVPD>();
    return pythonOf(vpdtool::linksToJson(vpdtool::joinLinks(sma, chassis))["links"]);
}

}  // namespace

void defineTableViews(py::module_& module)
{
    static_assert(sizeof(chassisVPD) == 2284 && sizeof(bpaVPD) == 1508 && sizeof(smaVPD) == 160,
                  "a record is read as its table's bytes");
    py::class_<tableRecords>(module, "TableRecords", "Every whole record of one table, in file order.")
        .def("__iter__", [](tableRecords& self) -> tableRecords& { return self; })
        .def("__next__", &tableRecords::nextRecord);
    module.def(
        "records",
        [](const std::string& kind, bool old) { return std::make_unique<tableRecords>(tableOfKind(kind), old); },
        py::arg("kind"), py::kw_only(), py::arg("old") = false,
        "Every whole record of the table \"sma\", \"bpa\" or \"chassis\" (old: of its \".old\" generation), "
        "in file order; a trailing partial record is not one.");
    module.def("links", &links, "The links between SMAs and risers as `vpdtool links --json` lists them.");
}

}  // namespace vpddb
