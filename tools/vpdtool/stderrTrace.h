// The trace reports of the store, as vpdtool shows them: one line on standard
// error per report, "vpdtool: <entity>: <message> [<level>]".
#ifndef VPDTOOL_STDERRTRACE_H
#define VPDTOOL_STDERRTRACE_H

#include <string>

#include "trace_sink.h"

namespace vpdtool {

// The line of one report, without its line feed. Line feeds at the end of the
// message are dropped and those inside it become blanks, so a report is one line.
std::string reportLine(const traceReport_t& report);

// The name of a detail level ("TRACE_NOTIFY", "SOFTWARE_ERR", ...), or "level <n>".
std::string levelName(unsigned int level);

// Installs the sink that prints every report to standard error. Built on a
// site's own trace library, which has no sinks, it leaves the reports to it.
void installStderrTrace();

}  // namespace vpdtool

#endif
