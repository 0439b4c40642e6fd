/*
 * Creates the Python exception class at module load and raises it from C++ by setting Python's
 * error and throwing error_already_set, which carries it to the caller. defineError must run
 * before any raise, as errorType is null until then. Failure texts come from the shared trace_msg
 * buffer.
 */
#include "moduleError.h"

#include <cstring>

#include "vpdDB.h"

namespace vpddb {

namespace {

// Owned by the module, which outlives every call that raises it.
PyObject* errorType = nullptr;

}  // namespace

void defineError(py::module_& module)
{
    errorType = PyErr_NewExceptionWithDoc(
        "vpddb.Error", "A store that failed, with what its trace report said, or a record that is not valid.",
        PyExc_ValueError, nullptr);
    if (errorType == nullptr)
        throw py::error_already_set();
    // A default on the class, so that errors raised without a field still have the attribute;
    // raiseError overrides it on the instance.
    py::handle(errorType).attr("field") = py::none();
    module.add_object("Error", py::handle(errorType));
}

void raiseError(const std::string& message, const std::string& field)
{
    py::object error = py::reinterpret_steal<py::object>(PyObject_CallFunction(errorType, "s", message.c_str()));
    if (!error)
        throw py::error_already_set();
    if (!field.empty())
        error.attr("field") = field;
    PyErr_SetObject(errorType, error.ptr());
    throw py::error_already_set();
}

void raiseError(const vpdtool::inputError& error)
{
    const std::string& where = error.where();
    raiseError(where.empty() ? error.what() : where + ": " + error.what(), where);
}

void clearReport()
{
    trace_msg[0] = '\0';
}

std::string lastReport(const char* otherwise)
{
    // The length is bounded by the buffer, even if no NUL ends the text.
    std::string text(trace_msg, strnlen(trace_msg, sizeof trace_msg));
    // Some of the store's messages end in a line feed.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? otherwise : text;
}

}  // namespace vpddb
