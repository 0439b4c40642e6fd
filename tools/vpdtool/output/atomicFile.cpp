#include "atomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vpdtool {

namespace {

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(const std::string& step)
{
    return step + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& content, std::string& error)
{
    return replaceFileByParts(
        path, [&content](const partWriter_t& write) { return write(content); }, error);
}

bool replaceFileByParts(const std::string& path, const std::function<bool(const partWriter_t&)>& produce,
                        std::string& error)
{
    const std::string directory = directoryOf(path);
    // A hidden name beside the file: on the same file system, so that the rename is atomic.
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = directory + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = reason("cannot make a temporary file in " + directory) + "; " + path + " is left as it was";
        return false;
    }
    const std::string temporary = name.data();
    bool failedWrite = false;
    bool written = produce([&](const std::string& part) {
        failedWrite = !writeAll(fd, part);
        if (failedWrite)
            error = reason("cannot write " + temporary);
        return !failedWrite;
    });
    if (!written && !failedWrite)
        error = "the content could not be made";
    if (written && ::fchmod(fd, newFileMode()) != 0) {
        error = reason("cannot set the permissions of " + temporary);
        written = false;
    }
    if (written && ::fsync(fd) != 0) {
        error = reason("cannot sync " + temporary);
        written = false;
    }
    if (::close(fd) != 0 && written) {
        error = reason("cannot write " + temporary);
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = reason("cannot rename " + temporary + " to " + path);
        written = false;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        error += "; " + path + " is left as it was";
        return false;
    }
    if (!syncDirectory(directory)) {
        error = reason(path + " is written, but its directory " + directory + " cannot be synced");
        return false;
    }
    return true;
}

}  // namespace vpdtool
