// The store's trace reports in Python: each report is handed, as a TraceReport,
// to the sink that the package installs (vpddb.set_trace_sink; by default one
// that logs to the logger "vpddb"). The reports of a call of the library reach
// it when the call has returned: Python code run inside the call (a logging
// handler) could let another thread in on the library, which is used by one
// thread at a time, or call it again from the sink. An exception raised by a
// sink is shown as unraisable; the call's own result stands.
// Built on a site's own trace library, which takes no sinks, the reports go
// where that library sends them.
#include <mutex>
#include <string>
#include <vector>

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

// The reports of the library call that runs now, while heldCalls > 0. The
// mutex keeps out a report of a thread that Python does not know.
int heldCalls = 0;
std::vector<report_t> heldReports;
std::mutex heldMutex;

void deliver(const report_t& report)
{
    if (pythonSink == nullptr)
        return;
    try {
        const py::handle sink(pythonSink);
        sink(report);
    } catch (py::error_already_set& e) {
        e.discard_as_unraisable("vpddb trace sink");
    }
}

void forwardReport(const traceReport_t& report, void* /*context*/)
{
    if (Py_IsInitialized() == 0)
        return;
    std::string message = textOf(report.message);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    report_t copy{report.detail_level, textOf(report.entity_id),        message,
                  report.location_id,  textOf(report.application_name), textOf(report.file_name),
                  report.line_number};
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        if (heldCalls > 0) {
            heldReports.push_back(std::move(copy));
            return;
        }
    }
    const py::gil_scoped_acquire gil;
    deliver(copy);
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

libraryCall::libraryCall()
{
#if VPDDB_TRACE_SINK
    const std::lock_guard<std::mutex> lock(heldMutex);
    ++heldCalls;
#endif
}

libraryCall::~libraryCall()
{
#if VPDDB_TRACE_SINK
    // A destructor lets nothing escape: a report that cannot be handed on is
    // dropped, and the call's own result stands.
    try {
        std::vector<report_t> reports;
        {
            const std::lock_guard<std::mutex> lock(heldMutex);
            if (--heldCalls > 0)
                return;
            reports.swap(heldReports);
        }
        for (const report_t& report : reports)
            deliver(report);
    } catch (...) {
    }
#endif
}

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
