/*
 * The write loop, the directory sync and the error text all pass the system's reason along in
 * errno, so a caller must use it before another call changes it.
 */
#include "fileWrites.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vpdtool {

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of nothing sets no errno, and a stale one would name the wrong reason.
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // Kept because close may overwrite the errno of a failed fsync.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

std::string withReason(const std::string& step)
{
    std::string text = step;
    text += ": ";
    text += std::strerror(errno);
    return text;
}

}  // namespace vpdtool
