// The syslog calls of the process, caught before they reach the system log: the
// program that links syslogCapture.cpp defines syslog itself, and a definition in
// the program takes the calls of every library it loads.
#ifndef SYSLOGCAPTURE_H
#define SYSLOGCAPTURE_H

#include <string>
#include <vector>

struct syslogEntry {
    int priority;  // facility and level, as passed
    std::string text;
};

namespace syslogCapture {
// Every call so far, in order; clear() forgets them.
const std::vector<syslogEntry>& entries();
void clear();
}  // namespace syslogCapture

#endif
