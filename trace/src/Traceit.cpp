// The trace library of this build: hands every report to the installed sink,
// or to syslog while there is none.
#include "Traceit.h"

#include <syslog.h>

#include <cstring>

#include "trace_sink.h"

namespace {
traceSink_t currentSink = nullptr;
void* currentContext = nullptr;

// The syslog priority of a detail level: its most severe bit decides.
int syslogPriority(unsigned int level)
{
    if ((level & HARDWARE_ERR) != 0)
        return LOG_CRIT;
    if ((level & (SOFTWARE_ERR | CONFIG_ERR | USER_ERR)) != 0)
        return LOG_ERR;
    if ((level & WARNING) != 0)
        return LOG_WARNING;
    if ((level & TRACE_NOTIFY) != 0)
        return LOG_NOTICE;
    if ((level & STATUS_REPORT) != 0)
        return LOG_INFO;
    return LOG_DEBUG;
}

const char* textOr(const char* text, const char* otherwise)
{
    return text != nullptr ? text : otherwise;
}

// One line in the system log; the store's messages may end in a line feed.
void toSyslog(const traceReport_t& report)
{
    const char* message = textOr(report.message, "");
    std::size_t length = std::strlen(message);
    while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r'))
        --length;
    syslog(LOG_USER | syslogPriority(report.detail_level), "%s %s: %.*s", textOr(report.application_name, "-"),
           textOr(report.entity_id, "-"), static_cast<int>(length), message);
}
}  // namespace

traceSink_t setTraceSink(traceSink_t sink, void* context)
{
    traceSink_t previous = currentSink;
    currentSink = sink;
    currentContext = context;
    return previous;
}

Traceit::Traceit() = default;

Traceit::~Traceit() = default;

int Traceit::Trace(unsigned int detail_level, unsigned char trace_type, char* entity_id, loc_id_t location_id,
                   unsigned char port_number, char* application_name, char* file_name, char* file_version,
                   unsigned int line_number, char* host_name, unsigned long long tod, timeval application_timestamp,
                   unsigned long long bpa_timestamp, unsigned int data_length, char* data, char* message, ...)
{
    const traceReport_t report = {detail_level,  trace_type,       entity_id, location_id,
                                  port_number,   application_name, file_name, file_version,
                                  line_number,   host_name,        tod,       application_timestamp,
                                  bpa_timestamp, data_length,      data,      message};
    if (currentSink == nullptr)
        toSyslog(report);
    else
        currentSink(report, currentContext);
    return 0;
}
