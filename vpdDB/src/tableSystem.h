// The system calls through which the store reaches its table files, and how long an
// operation waits for the lock of another process. The library never changes them;
// tests put calls of their own in to fail the n-th one, and shorten the wait.
#ifndef TABLESYSTEM_H
#define TABLESYSTEM_H

#include <sys/types.h>

// Only the store built for the tests exports the seam; the library that programs
// link keeps it to itself.
#ifdef VPD_TEST_SEAMS
#define VPD_SEAM_EXPORT __attribute__((visibility("default")))
#else
#define VPD_SEAM_EXPORT
#endif

struct tableSystem_t {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
    int (*rename)(const char* from, const char* to);
    // An operation that finds its table locked by another process tries again until
    // this much time has passed, then goes on without the lock.
    long lockWaitMilliseconds;
};

// The calls of the C library, and a wait of 5 seconds.
VPD_SEAM_EXPORT extern tableSystem_t tableSystem;
VPD_SEAM_EXPORT extern const tableSystem_t systemCalls;

#endif
