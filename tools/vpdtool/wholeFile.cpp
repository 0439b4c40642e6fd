#include "wholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpdtool {

std::string readWholeFile(const std::string& path, std::string& content)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st;
    int reason = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    // Read straight into the text, sized once from a regular file; a file that grows is read to its end.
    // The room behind the file's size lets simdjson, which reads 64 bytes at a time, parse the
    // text where it stands instead of copying it.
    const std::size_t ROOM = 64;
    const bool sized = reason == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    content.assign(sized ? static_cast<std::size_t>(st.st_size) + ROOM : 4096, '\0');
    std::size_t length = 0;
    while (reason == 0) {
        if (length == content.size())
            content.resize(2 * content.size());
        const ssize_t got = ::read(fd, &content[length], content.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            reason = errno;
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    if (!standardInput)
        ::close(fd);
    content.resize(length);
    return reason == 0 ? "" : std::strerror(reason);
}

}  // namespace vpdtool
