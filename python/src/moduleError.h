// vpddb.Error, a ValueError: what the store's trace report said when an
// operation failed, or which field of a record is wrong and why.
#ifndef VPDDB_MODULEERROR_H
#define VPDDB_MODULEERROR_H

#include <pybind11/pybind11.h>

#include <string>

#include "recordJson.h"

namespace vpddb {

namespace py = pybind11;

void defineError(py::module_& module);

// Raises vpddb.Error with the message and, for a record's field, its path
// ("sma_fru.pn") as the attribute `field` (None otherwise).
[[noreturn]] void raiseError(const std::string& message, const std::string& field = "");
[[noreturn]] void raiseError(const vpdtool::inputError& error);

// The text of the store's latest trace report: what a failed operation said.
// clearReport() before the operation keeps an older report from standing in.
void clearReport();
std::string lastReport(const char* otherwise);

}  // namespace vpddb

#endif
