// A trace library of a program's own, to be preloaded in front of the one the
// store links: it writes every report it receives, one line each, to the file
// that VPD_PRELOAD_TRACE_LOG names. Constructing the Traceit starts the file.
#include "Traceit.h"

#include <cstdio>
#include <cstdlib>

namespace {

void logLine(const char* mode, const char* line)
{
    const char* name = std::getenv("VPD_PRELOAD_TRACE_LOG");
    if (name == nullptr)
        return;
    if (std::FILE* log = std::fopen(name, mode)) {
        std::fputs(line, log);
        std::fclose(log);
    }
}

}  // namespace

Traceit::Traceit()
{
    logLine("w", "Traceit\n");
}

Traceit::~Traceit() = default;

int Traceit::Trace(unsigned int detail_level, unsigned char, char* entity_id, loc_id_t, unsigned char, char*, char*,
                   char*, unsigned int, char*, unsigned long long, timeval, unsigned long long, unsigned int, char*,
                   char* message, ...)
{
    char line[512];
    std::snprintf(line, sizeof line, "%u %s %s\n", detail_level, entity_id, message);
    logLine("a", line);
    return 0;
}
