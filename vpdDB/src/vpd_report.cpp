#include "vpd_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/time.h>

#include "Traceit.h"
#include "rtk_const.h"
#include "vpdDB.h"

Traceit vpd_tr;
char vpd_hostname[255];
char trace_msg[256];

namespace {
// Trace takes char*; it gets copies the store owns, never string literals.
char applicationName[] = "RTK_VPD";
// The trace service tells the store's reports by their source file and version, so
// these stay what the store's first release sent, whatever file sends them now.
char sourceFile[] = "vpdDB.cpp";
char fileVersion[] = "1.3";

static_assert(sizeof applicationName == sizeof RTK_Vpd, "the application name is RTK_Vpd");
}  // namespace

void vtraceReport(unsigned int level, const char* entity, loc_id_t location, unsigned int line, const char* format,
                  va_list args)
{
    std::vsnprintf(trace_msg, sizeof trace_msg, format, args);

    timeval now;
    gettimeofday(&now, nullptr);

    char entity_id[TRACE_ENTITY_ID_LEN] = {};
    std::snprintf(entity_id, sizeof entity_id, "%s", entity);
    vpd_tr.Trace(level, FORMATTED_MESG, entity_id, location, 0, applicationName, sourceFile, fileVersion, line,
                 vpd_hostname, 0ULL, now, 0ULL, 0U, nullptr, trace_msg);
}

void traceReport(unsigned int level, const char* entity, loc_id_t location, unsigned int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // va_start above sets args; the analyzer of clang 14 takes it for unset.
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    vtraceReport(level, entity, location, line, format, args);
    va_end(args);
}
