// The system calls through which the store reaches its table files and a
// replacement of the store stages, journals and puts its tables in place, and how
// long an operation waits for the lock of another process. The library never
// changes them; tests put calls of their own in to fail the n-th one, and shorten
// the wait.
#ifndef TABLESYSTEM_H
#define TABLESYSTEM_H

#include <sys/types.h>

struct tableSystem_t {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
    int (*rename)(const char* from, const char* to);
    // An operation that finds its table locked by another process tries again until
    // this much time has passed, then goes on without the lock.
    long lockWaitMilliseconds;
    int (*fsync)(int fd);
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

// The calls of the C library, and a wait of 5 seconds. Not exported: only the
// store built for the tests, which exports all, lets them be replaced.
extern tableSystem_t tableSystem;
extern const tableSystem_t systemCalls;

#endif
