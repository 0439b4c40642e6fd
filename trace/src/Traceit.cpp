// The trace library of this build: hands every report to the installed sink.
#include "Traceit.h"

#include "trace_sink.h"

namespace {
traceSink_t currentSink = nullptr;
void* currentContext = nullptr;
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
    if (currentSink == nullptr)
        return 0;
    const traceReport_t report = {detail_level,  trace_type,       entity_id, location_id,
                                  port_number,   application_name, file_name, file_version,
                                  line_number,   host_name,        tod,       application_timestamp,
                                  bpa_timestamp, data_length,      data,      message};
    currentSink(report, currentContext);
    return 0;
}
