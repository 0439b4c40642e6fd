// The records' JSON forms as Python values and back: a JSON object becomes a
// dict with its members in order, as json.loads gives it, so that what the
// module hands out equals what vpdtool prints.
#ifndef VPDDB_PYTHONJSON_H
#define VPDDB_PYTHONJSON_H

#include <pybind11/pybind11.h>

#include "recordJson.h"

namespace vpddb {

namespace py = pybind11;

py::object pythonOf(const vpdtool::json& value);

// dict, list, tuple, str, int, float, bool and None as JSON, and any value of
// the module by its to_dict(). Anything else raises TypeError.
vpdtool::json jsonOf(py::handle value);

}  // namespace vpddb

#endif
