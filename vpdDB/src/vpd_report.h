// The one way the store reports to the trace service.
#ifndef VPD_REPORT_H
#define VPD_REPORT_H

#include <cstdarg>

#include "locid.h"

// Formats the message into trace_msg (cut at 255 characters), takes the time of
// day and sends one report through vpd_tr. Never changes the caller's result.
void traceReport(unsigned int level, const char* entity, loc_id_t location, unsigned int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The same, with the arguments of a caller's own format.
void vtraceReport(unsigned int level, const char* entity, loc_id_t location, unsigned int line, const char* format,
                  va_list args) __attribute__((format(printf, 5, 0)));

#endif
