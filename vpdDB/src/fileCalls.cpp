/*
 * Passes each call through tableSystem inside retried, so EINTR never reaches a caller; any other
 * failure comes back as -1 or false with errno still holding the reason.
 */
#include "fileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "retried.h"
#include "tableSystem.h"

namespace fileCalls {

int openRetried(const char* path, int flags, mode_t mode)
{
    return retried([&] { return tableSystem.open(path, flags | O_CLOEXEC, mode); });
}

bool writeAll(int fd, std::int64_t pos, const void* bytes, std::size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = retried([&] { return tableSystem.pwrite(fd, next, size, static_cast<off_t>(pos)); });
        if (put <= 0) {
            // A pwrite that returns 0 sets no errno, so one is supplied here; otherwise the caller
            // would report a stale reason.
            if (put == 0)
                errno = EIO;
            return false;
        }
        // After a short write of 100 of 160 bytes, the next round writes the remaining 60 at pos +
        // 100.
        next += put;
        pos += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool syncFile(int fd)
{
    return retried([&] { return tableSystem.fsync(fd); }) == 0;
}

bool syncDirectory(const char* dir)
{
    const int fd = openRetried(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = syncFile(fd);
    // Saved because close may overwrite the errno that fsync left for the caller.
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return synced;
}

bool renameFile(const char* from, const char* to)
{
    return retried([&] { return tableSystem.rename(from, to); }) == 0;
}

bool linkFile(const char* from, const char* to)
{
    return retried([&] { return tableSystem.link(from, to); }) == 0;
}

bool removeIfThere(const char* path)
{
    // errno is looked at only after unlink has failed, so a stale ENOENT cannot count.
    return retried([&] { return tableSystem.unlink(path); }) == 0 || errno == ENOENT;
}

}  // namespace fileCalls
