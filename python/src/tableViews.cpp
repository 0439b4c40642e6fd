// Whole tables through the library's table reader, which never writes them:
// records(kind) iterates every whole record of a live table (or its ".old"
// generation) in file order, and links() joins the cabling as `vpdtool links
// --json` lists it.
#include <cstring>
#include <memory>
#include <vector>

#include "fabricLinks.h"
#include "fabricTables.h"
#include "linksJson.h"
#include "locationKeys.h"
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
    tableRecords(const vpdTableInfo_t& t, bool old)
        : table(t), reader(std::make_unique<vpdTableReader>(t, old)), path(old ? t.oldPath : t.path)
    {
        if (!reader->isOpen())
            raiseError(path + ": " + reader->error());
    }

    py::object next()
    {
        const void* bytes = reader->next();
        if (bytes == nullptr && reader->readFailed())
            raiseError(path + ": " + reader->error());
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

private:
    template <typename Record>
    static Record recordOf(const void* bytes)
    {
        Record record;
        std::memcpy(static_cast<void*>(&record), bytes, sizeof record);
        return record;
    }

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
    const vpdtool::fabric_t fabric = readTables(false);
    return pythonOf(vpdtool::linksToJson(vpdtool::joinLinks(fabric.sma, fabric.chassis))["links"]);
}

}  // namespace

vpdtool::fabric_t readTables(bool old)
{
    vpdtool::fabric_t fabric;
    const std::vector<vpdtool::tableReadFailure_t> failures = vpdtool::readFabric(fabric, old);
    if (!failures.empty())
        raiseError(failures.front().path + ": " + failures.front().reason);
    return fabric;
}

void defineTableViews(py::module_& module)
{
    py::class_<tableRecords>(module, "TableRecords", "Every whole record of one table, in file order.")
        .def("__iter__", [](tableRecords& self) -> tableRecords& { return self; })
        .def("__next__", &tableRecords::next);
    module.def(
        "records",
        [](const std::string& kind, bool old) { return std::make_unique<tableRecords>(tableOfKind(kind), old); },
        py::arg("kind"), py::kw_only(), py::arg("old") = false,
        "Every whole record of the table \"sma\", \"bpa\" or \"chassis\" (old: of its \".old\" generation), "
        "in file order; a trailing partial record is not one.");
    module.def("links", &links, "The links between SMAs and risers as `vpdtool links --json` lists them.");
}

}  // namespace vpddb
