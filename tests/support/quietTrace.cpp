// Linked into every test program: a sink that drops the reports no recorder
// takes, so that the suite does not fill the system log. Tests that look at
// reports install a traceRecorder over it; the syslog test takes it away.
#include "trace_sink.h"

namespace {

void dropReport(const traceReport_t& /*report*/, void* /*context*/)
{
}

const bool installed = (setTraceSink(dropReport, nullptr), true);

}  // namespace
