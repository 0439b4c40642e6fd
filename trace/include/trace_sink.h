// Where the trace library of this build delivers reports: to a sink that the
// program installs (a test records them, a tool prints them), or, while no
// program has installed one, to syslog, so that a site without a trace service
// still sees them. A report goes to syslog with the facility LOG_USER, the text
// "<application> <entity>: <message>" and a priority that follows its most
// severe detail level: HARDWARE_ERR LOG_CRIT; SOFTWARE_ERR, CONFIG_ERR and
// USER_ERR LOG_ERR; WARNING LOG_WARNING; TRACE_NOTIFY LOG_NOTICE; STATUS_REPORT
// LOG_INFO; COMMENTS and any other level LOG_DEBUG. The library opens no log
// of its own: a program's openlog, if any, names the reports' origin.
#ifndef TRACE_SINK_H
#define TRACE_SINK_H

#include <sys/time.h>

#include "Traceit.h"
#include "locid.h"

// One report, every field as Traceit::Trace received it. The texts point into
// the caller's buffers and are valid only while the sink runs.
struct traceReport_t {
    unsigned int detail_level;
    unsigned char trace_type;
    const char* entity_id;
    loc_id_t location_id;
    unsigned char port_number;
    const char* application_name;
    const char* file_name;
    const char* file_version;
    unsigned int line_number;
    const char* host_name;
    unsigned long long tod;
    timeval application_timestamp;
    unsigned long long bpa_timestamp;
    unsigned int data_length;
    const char* data;
    const char* message;
};

typedef void (*traceSink_t)(const traceReport_t& report, void* context);

// Installs a sink, or none with a null sink; returns the sink it replaces.
TRACE_EXPORT traceSink_t setTraceSink(traceSink_t sink, void* context);

#endif
