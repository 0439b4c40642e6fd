// The store's trace reports in Python: each report is handed, as a TraceReport,
// to the sink that the package installs (vpddb.set_trace_sink; by default one
// that logs to the logger "vpddb"). An exception raised by a sink cannot pass
// through the store's C++ code: it is shown as unraisable, and the call goes on.
// Built on a site's own trace library, which takes no sinks, the reports go
// where that library sends them.
#include <string>

#include "moduleParts.h"
#include "vpdDB.h"

#ifndef VPDDB_TRACE_SINK
#define VPDDB_TRACE_SINK 1
#endif
#if VPDDB_TRACE_SINK
#include "trace_sink.h"
#endif

namespace vpddb {

namespace {

// One report, its texts copied: the store's buffers are valid only while the sink runs.
struct report_t {
    unsigned int level;
    std::string entity;
    std::string message;
    loc_id_t location;
    std::string application;
    std::string file;
    unsigned int line;
};

std::string textOf(const char* text)
{
    return text != nullptr ? text : "";
}

#if VPDDB_TRACE_SINK
// The Python sink, or null. Held by a reference of its own, never released at
// exit, when the interpreter may be gone.
PyObject* pythonSink = nullptr;

void forwardReport(const traceReport_t& report, void* /*context*/)
{
    if (Py_IsInitialized() == 0)
        return;
    const py::gil_scoped_acquire gil;
    if (pythonSink == nullptr)
        return;
    std::string message = textOf(report.message);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    const report_t copy{report.detail_level, textOf(report.entity_id),        message,
                        report.location_id,  textOf(report.application_name), textOf(report.file_name),
                        report.line_number};
    try {
        const py::handle sink(pythonSink);
        sink(copy);
    } catch (py::error_already_set& e) {
        e.discard_as_unraisable("vpddb trace sink");
    }
}

void setSink(const py::object& sink)
{
    PyObject* previous = pythonSink;
    pythonSink = sink.is_none() ? nullptr : sink.inc_ref().ptr();
    Py_XDECREF(previous);
    setTraceSink(pythonSink != nullptr ? forwardReport : nullptr, nullptr);
}
#endif

}  // namespace

void defineTraceBridge(py::module_& module)
{
    py::class_<report_t>(module, "TraceReport", "One trace report of the store.")
        .def_readonly("level", &report_t::level)
        .def_readonly("entity", &report_t::entity)
        .def_readonly("message", &report_t::message)
        .def_readonly("location", &report_t::location)
        .def_readonly("application", &report_t::application)
        .def_readonly("file", &report_t::file)
        .def_readonly("line", &report_t::line)
        .def("__repr__", [](const report_t& r) { return "<TraceReport " + r.entity + ": " + r.message + ">"; });
#if VPDDB_TRACE_SINK
    module.attr("has_trace_sink") = true;
    module.def("_set_sink", &setSink, py::arg("sink").none(true));
    // At exit the store may still report (a store closed by the collector):
    // then to syslog, not into an interpreter that is shutting down.
    py::module_::import("atexit").attr("register")(py::cpp_function([] { setTraceSink(nullptr, nullptr); }));
#else
    module.attr("has_trace_sink") = false;
    module.def(
        "_set_sink", [](const py::object&) {}, py::arg("sink").none(true));
#endif
}

}  // namespace vpddb
