#include "atomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fileWrites.h"

namespace vpdtool {

namespace {

producer_t wholeContent(const std::string& content)
{
    return [&content](const partWriter_t& write) { return write(content); };
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes what produce makes to fd; false with error when a part could not be
// written (it names where) or produce could not make the content.
bool writeParts(int fd, const producer_t& produce, const std::string& where, std::string& error)
{
    bool failedWrite = false;
    const bool made = produce([&](const std::string& part) {
        failedWrite = !writeAll(fd, part);
        if (failedWrite)
            error = withReason("cannot write " + where);
        return !failedWrite;
    });
    if (!made && !failedWrite)
        error = "the content could not be made";
    return made && !failedWrite;
}

// The file a name stands for once every symlink on the way is followed, also
// when the last target does not exist yet; false with errno for a loop.
bool followLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (length < 0)
            return false;
        const std::string next(target.data(), static_cast<std::size_t>(length));
        if (!next.empty() && next[0] == '/') {
            path = next;
        } else {
            std::string within = directoryOf(path);
            within += "/";
            within += next;
            path = within;
        }
    }
    errno = ELOOP;
    return false;
}

// A file that is no regular file is written into where it is: a device takes the
// bytes, a FIFO hands them to its reader.
bool writeInto(const std::string& path, const producer_t& produce, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = withReason("cannot open " + path);
        return false;
    }
    bool written = writeParts(fd, produce, path, error);
    if (::close(fd) != 0 && written) {
        error = withReason("cannot write " + path);
        written = false;
    }
    return written;
}

}  // namespace

bool replaceFile(const std::string& name, const std::string& content, std::string& error)
{
    return replaceFileByParts(name, wholeContent(content), error);
}

bool replaceFileByParts(const std::string& name, const producer_t& produce, std::string& error)
{
    std::string path = name;
    if (!followLinks(path)) {
        error = withReason("cannot follow the symlink " + name) + "; " + name + " is left as it was";
        return false;
    }
    struct stat existing;
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
        return writeInto(path, produce, error);
    const std::string directory = directoryOf(path);
    // A hidden name beside the file: on the same file system, so that the rename is atomic.
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = directory + "/." + base + ".XXXXXX";
    std::vector<char> temporaryName(pattern.begin(), pattern.end());
    temporaryName.push_back('\0');
    const int fd = ::mkstemp(temporaryName.data());
    if (fd < 0) {
        error = withReason("cannot make a temporary file in " + directory) + "; " + path + " is left as it was";
        return false;
    }
    const std::string temporary = temporaryName.data();
    bool written = writeParts(fd, produce, temporary, error);
    // The file that is replaced keeps its permissions, owner and group.
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode();
    if (written && exists && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        error = withReason("cannot give " + temporary + " the owner and group of " + path);
        written = false;
    }
    if (written && ::fchmod(fd, mode) != 0) {
        error = withReason("cannot set the permissions of " + temporary);
        written = false;
    }
    if (written && ::fsync(fd) != 0) {
        error = withReason("cannot sync " + temporary);
        written = false;
    }
    if (::close(fd) != 0 && written) {
        error = withReason("cannot write " + temporary);
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = withReason("cannot rename " + temporary + " to " + path);
        written = false;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        error += "; " + path + " is left as it was";
        return false;
    }
    if (!syncDirectory(directory)) {
        error = withReason(path + " is written, but its directory " + directory + " cannot be synced");
        return false;
    }
    return true;
}

bool writeOutput(const std::string& name, const std::string& content, std::string& error)
{
    return writeOutputByParts(name, wholeContent(content), error);
}

bool writeOutputByParts(const std::string& name, const producer_t& produce, std::string& error)
{
    if (name != "-")
        return replaceFileByParts(name, produce, error);
    // Standard output reports its own failure when the tool ends.
    const bool made = produce([](const std::string& part) {
        std::cout << part << std::flush;
        return true;
    });
    if (!made)
        error = "the content could not be made";
    return made;
}

}  // namespace vpdtool
