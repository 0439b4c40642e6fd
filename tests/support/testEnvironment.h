// What the long-running tests read of their environment: whether valgrind runs
// them, and the figures that a run may set in place of their defaults.
#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <cstdlib>
#include <cstring>

// valgrind preloads its own libraries into the program it runs.
inline bool underValgrind()
{
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

// The number in the environment variable, or the fallback when it is unset or empty.
inline long envNumber(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

#endif
