/*
 * Defines the C library's syslog entry points so that a call adds its priority and formatted text
 * to a list in memory. Both forms hand their arguments to capture(), and tests read or empty the
 * list through syslogCapture.
 */
#include "syslogCapture.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::vector<syslogEntry>& captured()
{
    // Built on first use, so a syslog call made while other files' statics are being initialised
    // finds a ready list.
    static std::vector<syslogEntry> all;
    return all;
}

__attribute__((format(printf, 2, 0))) void capture(int priority, const char* format, va_list args)
{
    char text[1024];
    // A text longer than 1023 characters is cut.
    std::vsnprintf(text, sizeof text, format, args);
    captured().push_back({priority, text});
}

}  // namespace

const std::vector<syslogEntry>& syslogCapture::entries()
{
    return captured();
}

void syslogCapture::clear()
{
    captured().clear();
}

// The C library's names: syslog, and its checking form in builds with _FORTIFY_SOURCE.
extern "C" {
__attribute__((format(printf, 2, 3))) void syslog(int priority, const char* format, ...);
__attribute__((format(printf, 3, 4))) void __syslog_chk(int priority, int flag, const char* format, ...);

void syslog(int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    capture(priority, format, args);
    va_end(args);
}

void __syslog_chk(int priority, int /*flag*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    capture(priority, format, args);
    va_end(args);
}
}
