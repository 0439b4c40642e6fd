// The parts of the module vpddb, each defined by one file: the record types,
// the store, the views of whole tables (records, links) and the trace reports.
#ifndef VPDDB_MODULEPARTS_H
#define VPDDB_MODULEPARTS_H

#include <pybind11/pybind11.h>

#include "fabric.h"
#include "locid.h"
#include "mtms.h"

namespace vpddb {

namespace py = pybind11;

// One CEC of the SMA table as cecs() lists it: its first record's location and type-model-serial.
struct cec_t {
    loc_id_t loc_id;
    mtms cec_mtms;
};

// Held by every call of the library, with the interpreter's lock: the trace
// reports of the call reach the Python sink once the call has returned.
class libraryCall {
public:
    libraryCall();
    ~libraryCall();
    libraryCall(const libraryCall&) = delete;
    libraryCall& operator=(const libraryCall&) = delete;
};

// The three tables (old: their ".old" generation) read whole; a table that
// cannot be read raises vpddb.Error with its path and the system's reason.
vpdtool::fabric_t readTables(bool old);

void defineRecordTypes(py::module_& module);  // recordTypes.cpp
void defineStore(py::module_& module);        // storeType.cpp
void defineTableViews(py::module_& module);   // tableViews.cpp
void defineDiff(py::module_& module);         // generationDiff.cpp
void defineTraceBridge(py::module_& module);  // traceBridge.cpp

}  // namespace vpddb

#endif
