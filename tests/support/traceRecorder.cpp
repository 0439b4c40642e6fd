/*
 * Becomes the trace sink on construction, copies each report it gets into a list, and puts the
 * earlier sink back on destruction.
 */
#include "traceRecorder.h"

traceRecorder::traceRecorder() : previous(setTraceSink(&traceRecorder::record, this))
{
}

traceRecorder::~traceRecorder()
{
    setTraceSink(previous, nullptr);
}

void traceRecorder::record(const traceReport_t& r, void* context)
{
    auto* self = static_cast<traceRecorder*>(context);
    // A null text is kept as an empty string, since std::string cannot be built from null.
    self->recorded.push_back({r.detail_level, r.trace_type, r.entity_id ? r.entity_id : "", r.location_id.toInt(),
                              r.port_number, r.application_name ? r.application_name : "",
                              r.file_name ? r.file_name : "", r.file_version ? r.file_version : "", r.line_number,
                              r.host_name ? r.host_name : "", r.tod, r.application_timestamp, r.bpa_timestamp,
                              r.data_length, r.data == nullptr, r.message ? r.message : ""});
}
