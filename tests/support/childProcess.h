// Tests that run the store in several processes: objects passed whole through
// pipes, and the exit status of a child.
#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <cstddef>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Writes the whole object to the pipe, or reads it; false when that failed.
template <typename T>
bool sendAll(int fd, const T& value)
{
    return ::write(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

template <typename T>
bool receiveAll(int fd, T& value)
{
    std::size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        const ssize_t n = ::read(fd, bytes + got, sizeof value - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The child's exit status, or 128 and the signal that ended it.
inline int exitStatusOf(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif
