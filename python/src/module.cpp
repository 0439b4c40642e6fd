// The extension vpddb._vpddb; the package vpddb (__init__.py) gives its names
// and sends the store's trace reports to the logging logger "vpddb".
#include "moduleError.h"
#include "moduleParts.h"

PYBIND11_MODULE(_vpddb, module)
{
    module.doc() = "The VPD store of the switch fabric: its tables, records and cabling";
    vpddb::defineError(module);
    vpddb::defineRecordTypes(module);
    vpddb::defineStore(module);
    vpddb::defineTableViews(module);
    vpddb::defineDiff(module);
    vpddb::defineTraceBridge(module);
}
