/*
 * Turns each trace report into one line of text and prints it to standard error.
 * installStderrTrace registers printReport as the sink, printReport calls reportLine, and that
 * takes the level's text from levelName. Without sink support only the formatting remains and the
 * installation does nothing.
 */
#include "stderrTrace.h"

#include <cstdio>

#include "Traceit.h"

// 0 on a site's own trace library, which takes no sinks: its reports go where it sends them.
#ifndef VPDTOOL_TRACE_SINK
#define VPDTOOL_TRACE_SINK 1
#endif

namespace vpdtool {

namespace {

#if VPDTOOL_TRACE_SINK
void printReport(const traceReport_t& report, void* /*context*/)
{
    // The line feed is added here, since reportLine returns the line without one.
    const std::string line = reportLine(report) + "\n";
    std::fputs(line.c_str(), stderr);
}
#endif

}  // namespace

std::string levelName(unsigned int level)
{
    switch (level) {
    case TRACE_NOTIFY:
        return "TRACE_NOTIFY";
    case STATUS_REPORT:
        return "STATUS_REPORT";
    case COMMENTS:
        return "COMMENTS";
    case WARNING:
        return "WARNING";
    case USER_ERR:
        return "USER_ERR";
    case CONFIG_ERR:
        return "CONFIG_ERR";
    case SOFTWARE_ERR:
        return "SOFTWARE_ERR";
    case HARDWARE_ERR:
        return "HARDWARE_ERR";
    default:
        return "level " + std::to_string(level);
    }
}

std::string reportLine(const traceReport_t& report)
{
    // A null message or entity becomes an empty text, because a std::string must not be made from
    // a null pointer.
    std::string message = report.message != nullptr ? report.message : "";
    // "disk full\r\n" becomes "disk full"; trimming first keeps its end from turning into two
    // blanks below.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    for (char& c : message)
        if (c == '\n' || c == '\r')
            c = ' ';
    const std::string entity = report.entity_id != nullptr ? report.entity_id : "";
    return "vpdtool: " + entity + ": " + message + " [" + levelName(report.detail_level) + "]";
}

void installStderrTrace()
{
#if VPDTOOL_TRACE_SINK
    setTraceSink(printReport, nullptr);
#endif
}

}  // namespace vpdtool
