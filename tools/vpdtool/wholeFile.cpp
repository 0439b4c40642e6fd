#include "wholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpdtool {

bool readWholeFile(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool readable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    // Read straight into the text, sized once from the file; a file that grows is read to its end.
    // The room behind the file's size lets simdjson, which reads 64 bytes at a time, parse the
    // text where it stands instead of copying it.
    const std::size_t ROOM = 64;
    content.assign(readable && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + ROOM : 4096, '\0');
    std::size_t length = 0;
    while (readable) {
        if (length == content.size())
            content.resize(2 * content.size());
        const ssize_t got = ::read(fd, &content[length], content.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        readable = got >= 0;
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    content.resize(length);
    return readable;
}

}  // namespace vpdtool
