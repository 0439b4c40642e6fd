// vpddb.Store: a vpdDB of the configured data directory, read-only (open()) or
// fresh (fresh()), with the queries named as vpdtool's subcommands. Nothing
// found is None or an empty list; a failure raises vpddb.Error with the text of
// the store's trace report.
#include <pybind11/stl.h>

#include <list>
#include <memory>

#include "moduleError.h"
#include "moduleParts.h"
#include "recordJson.h"
#include "vpdDB.h"

namespace vpddb {

namespace {

// A frame, cage, adapter or network: the library takes any unsigned 32-bit
// value as it is (a frame of 5000 finds nothing).
uint argument(const py::int_& value, const char* name)
{
    // Negative numbers and those of 2^64 or more set a Python error here, while 4294967296
    // converts and fails the comparison; both end in the same ValueError. The error is cleared
    // before repr runs, because Python code must not be called with one pending.
    const unsigned long long number = PyLong_AsUnsignedLongLong(value.ptr());
    if (PyErr_Occurred() != nullptr || number > 0xFFFFFFFFull) {
        PyErr_Clear();
        throw py::value_error(std::string(name) + ": " + py::repr(value).cast<std::string>() +
                              " is out of range: must be a whole number from 0 to 4294967295");
    }
    return static_cast<uint>(number);
}

// Builds the search key of the two by_mtms queries. It is read verbatim, so a key may hold texts
// that the printers cannot show, as a stored record may.
mtms typeModelSerial(const std::string& tm, const std::string& se)
{
    try {
        return vpdtool::mtmsFromJson(vpdtool::json{{"tm", tm}, {"se", se}}, "", true);
    } catch (const vpdtool::inputError& e) {
        raiseError(e);
    }
}

// Owns one vpdDB for Python; a null db means closed. Opening, closing and every query hold a
// libraryCall while the library works, and queries go through run(), which turns VPD_FAILED into
// an exception. The templates above it turn results into Python values after the hold has ended.
class store_t {
public:
    explicit store_t(bool fresh)
    {
        // Declared first so that it ends last: the trace sink runs once the report's text has been
        // read for the exception.
        const libraryCall call;
        // Without this, lastReport could give the text of an earlier call.
        clearReport();
        try {
            // The vpdDB constructor signals failure by throwing an int, which must not reach
            // Python as it is.
            db = fresh ? std::make_unique<vpdDB>() : std::make_unique<vpdDB>(0);
        } catch (int) {
            raiseError(lastReport("the store cannot be opened"));
        }
    }

    void close()
    {
        // Destroying the vpdDB is a call of the library too and may report. On a store already
        // closed reset() does nothing, so close() can be repeated.
        const libraryCall call;
        db.reset();
    }
    bool closed() const { return db == nullptr; }

    // Runs one call of the library; a failure raises with its report.
    template <typename Call>
    int run(Call call)
    {
        // Checked before the hold is taken, since a closed store makes no call of the library.
        if (db == nullptr)
            raiseError("the store is closed");
        // Lives to the end of run(), so the sink, which may run any Python code, is called after
        // lastReport has been read and cannot change the text of the exception.
        const libraryCall held;
        clearReport();
        const int result = call(*db);
        // Other results, such as nothing found, go back to the caller, which decides what they
        // mean.
        if (result == VPD_FAILED)
            raiseError(lastReport("the store failed"));
        return result;
    }

    // The result of run() is not needed: a failure has already raised, and finding nothing leaves
    // the list empty.
    template <typename Record, typename Query>
    py::list listOf(Query query)
    {
        std::list<Record> found;
        run([&](vpdDB& s) { return query(s, found); });
        py::list out;
        for (const Record& r : found)
            out.append(py::cast(r));
        return out;
    }

    // A result other than VPD_OK that is no failure becomes None, and the unfilled record is
    // dropped.
    template <typename Record, typename Query>
    py::object firstOf(Query query)
    {
        Record record;
        if (run([&](vpdDB& s) { return query(s, record); }) != VPD_OK)
            return py::none();
        return py::cast(record);
    }

    // The library fills two parallel lists, and the iterator m steps along with ids: the third
    // location is paired with the third serial. The pairing needs both lists to have the same
    // length.
    py::list cecs()
    {
        std::list<loc_id_t> ids;
        std::list<mtms> serials;
        run([&](vpdDB& s) { return s.getCECmtms(ids, serials); });
        py::list out;
        auto m = serials.begin();
        for (const loc_id_t& id : ids)
            out.append(py::cast(cec_t{id, *m++}));
        return out;
    }

    py::object timestamp()
    {
        time_t seconds = 0;
        run([&](vpdDB& s) { return s.getCECtimestamp(seconds); });
        const py::module_ datetime = py::module_::import("datetime");
        // Made with an explicit UTC zone, so the result does not depend on the machine's time
        // zone; 0 seconds would be 1970-01-01 00:00:00+00:00.
        return datetime.attr("datetime")
            .attr("fromtimestamp")(static_cast<long long>(seconds), datetime.attr("timezone").attr("utc"));
    }

    // The location is taken from the record itself, so the two cannot disagree.
    template <typename Record>
    void put(const Record& record)
    {
        run([&](vpdDB& s) { return s.putVPD(record.getLocid(), &record); });
    }

private:
    std::unique_ptr<vpdDB> db;
};

}  // namespace

void defineStore(py::module_& module)
{
    // No constructor is defined, so calling Store() in Python raises TypeError.
    py::class_<store_t> store(module, "Store",
                              "A store on the tables of the data directory; open() and fresh() make one.");
    store.def("close", &store_t::close, "Closes the tables; the store answers no more calls.");
    store.def_property_readonly("closed", &store_t::closed);
    // pybind11 finds the Python object that already wraps this store, so `with` binds the same
    // object and no copy is made.
    store.def("__enter__", [](store_t& self) -> store_t& { return self; });
    // Returns None, so an exception raised in the `with` block goes on after the store is closed.
    store.def("__exit__", [](store_t& self, const py::args&) { self.close(); });

    store.def("cecs", &store_t::cecs, "Each CEC of the SMA table, by its first record.");
    store.def(
        "sma_adapter",
        [](store_t& self, const py::int_& frame, const py::int_& cage, const py::int_& adapter) {
            // Arguments are converted before the query starts, so a number out of range raises
            // ValueError even on a closed store.
            const uint f = argument(frame, "frame"), c = argument(cage, "cage"), a = argument(adapter, "adapter");
            return self.listOf<smaVPD>([&](vpdDB& s, std::list<smaVPD>& l) { return s.getSMAvpd(f, c, a, l); });
        },
        py::arg("frame"), py::arg("cage"), py::arg("adapter"));
    store.def(
        "bpa_by_network",
        [](store_t& self, const py::int_& network) {
            const uint n = argument(network, "network");
            return self.listOf<bpaVPD>([&](vpdDB& s, std::list<bpaVPD>& l) { return s.getBPAvpdNW(n, l); });
        },
        py::arg("network"));
    store.def(
        "bpa_by_cage",
        [](store_t& self, const py::int_& frame, const py::int_& cage) {
            const uint f = argument(frame, "frame"), c = argument(cage, "cage");
            // Calling through a lambda lets the argument types choose among the overloads of
            // getBPAvpd; a plain member pointer would be ambiguous.
            return self.firstOf<bpaVPD>([&](vpdDB& s, bpaVPD& r) { return s.getBPAvpd(f, c, r); });
        },
        py::arg("frame"), py::arg("cage"));
    store.def(
        "bpa_by_mtms",
        [](store_t& self, const std::string& tm, const std::string& se) {
            const mtms m = typeModelSerial(tm, se);
            return self.firstOf<bpaVPD>([&](vpdDB& s, bpaVPD& r) { return s.getBPAvpd(m, r); });
        },
        py::arg("tm"), py::arg("se"));
    store.def(
        "switch_by_cage",
        [](store_t& self, const py::int_& frame, const py::int_& cage) {
            const uint f = argument(frame, "frame"), c = argument(cage, "cage");
            return self.firstOf<chassisVPD>([&](vpdDB& s, chassisVPD& r) { return s.getSwitchvpd(f, c, r); });
        },
        py::arg("frame"), py::arg("cage"));
    store.def(
        "switch_by_frame",
        [](store_t& self, const py::int_& frame) {
            const uint f = argument(frame, "frame");
            return self.listOf<chassisVPD>([&](vpdDB& s, std::list<chassisVPD>& l) { return s.getSwitchvpd(f, l); });
        },
        py::arg("frame"));
    store.def(
        "switch_by_network",
        [](store_t& self, const py::int_& network) {
            const uint n = argument(network, "network");
            return self.listOf<chassisVPD>([&](vpdDB& s, std::list<chassisVPD>& l) { return s.getSwitchvpdNW(n, l); });
        },
        py::arg("network"));
    store.def(
        "switch_by_mtms",
        [](store_t& self, const std::string& tm, const std::string& se) {
            const mtms m = typeModelSerial(tm, se);
            return self.firstOf<chassisVPD>([&](vpdDB& s, chassisVPD& r) { return s.getSwitchvpd(m, r); });
        },
        py::arg("tm"), py::arg("se"));
    store.def(
        "switch_mtms",
        [](store_t& self, const py::int_& frame) {
            const uint f = argument(frame, "frame");
            return self.listOf<mtms>([&](vpdDB& s, std::list<mtms>& l) { return s.getSwitchmtms(f, l); });
        },
        py::arg("frame"));
    store.def("timestamp", &store_t::timestamp, "The modification time of the SMA table file.");
    // pybind11 tries the three overloads in turn, so the record's class selects one and any other
    // argument raises TypeError.
    store.def("put", &store_t::put<smaVPD>, py::arg("record"));
    store.def("put", &store_t::put<bpaVPD>, py::arg("record"));
    store.def("put", &store_t::put<chassisVPD>, py::arg("record"),
              "Stores the record over the one of its location, or after the last one.");

    module.def(
        "open", [] { return std::make_unique<store_t>(false); },
        "A read-only store on the tables as they are (vpdDB(0)).");
    // Calling this already replaces the live tables, before any put(); the returned pointer passes
    // ownership to Python.
    module.def(
        "fresh", [] { return std::make_unique<store_t>(true); },
        "A fresh store (vpdDB()): the tables become their \".old\" generation, three empty ones are made.");
}

}  // namespace vpddb
