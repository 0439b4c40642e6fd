/*
 * Writes a set of texts into one directory in two passes, so that a failure in the first leaves
 * the names already there untouched. writeFilesInto opens the directory and has replaceable look
 * at the names. Then stagedFiles writes the temporaries and, once they are all complete, renames
 * them in the same order. The helpers work on the one open descriptor and pass their failures up
 * through the same error string.
 */
#include "directoryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileWrites.h"

namespace vpdtool {

namespace {

// The temporaries of one output, removed unless they were all renamed.
class stagedFiles {
public:
    explicit stagedFiles(int directoryFd) : dir(directoryFd) {}
    ~stagedFiles()
    {
        // commit empties the entry of each file it has renamed, so what is unlinked here is just
        // the temporaries still left over after a failure.
        for (const std::string& name : temporaries)
            if (!name.empty())
                ::unlinkat(dir, name.c_str(), 0);
    }
    stagedFiles(const stagedFiles&) = delete;
    stagedFiles& operator=(const stagedFiles&) = delete;

    bool stage(const namedText_t& file, std::string& error)
    {
        int fd = -1;
        std::string temporary;
        // O_EXCL makes each try a new file: a name left by another run is never reused.
        for (unsigned int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            // For devices.csv in process 4711 the first try is .devices.csv.4711.0, and
            // .devices.csv.4711.1 if that name is taken.
            temporary = "." + file.name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
            fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            error = withReason("cannot make a temporary file for " + file.name);
            return false;
        }
        // Noted before the first byte is written, so that the destructor also removes a temporary
        // whose write, sync or close fails.
        temporaries.push_back(temporary);
        bool written = writeAll(fd, file.text);
        if (!written)
            error = withReason("cannot write " + temporary);
        else if (::fsync(fd) != 0) {
            error = withReason("cannot sync " + temporary);
            written = false;
        }
        // The file is closed in every case, but a failed close is told only when nothing failed
        // before it, which keeps the first reason.
        if (::close(fd) != 0 && written) {
            error = withReason("cannot write " + temporary);
            written = false;
        }
        return written;
    }

    // Renames every temporary over its name, in order.
    bool commit(const std::vector<namedText_t>& files, std::string& error)
    {
        std::string replaced;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // temporaries[i] belongs to files[i] only because every file was staged, once and in
            // this order, before commit is called.
            if (::renameat(dir, temporaries[i].c_str(), dir, files[i].name.c_str()) != 0) {
                error = withReason("cannot rename " + temporaries[i] + " to " + files[i].name) +
                        (replaced.empty() ? "; no file is replaced" : "; replaced already: " + replaced);
                return false;
            }
            replaced += (replaced.empty() ? "" : ", ") + files[i].name;
            temporaries[i].clear();
        }
        return true;
    }

private:
    int dir;
    std::vector<std::string> temporaries;
};

// Only a regular file, or nothing, may stand at a name that is replaced.
bool replaceable(int dir, const std::string& name, std::string& error)
{
    struct stat st {};
    // The link itself is looked at. If it were followed, a link to a missing target would give
    // ENOENT and pass as a free name.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        error = withReason("cannot look at " + name);
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    error = name + (S_ISLNK(st.st_mode) ? " is a symbolic link, not written through" : " is no regular file") +
            "; no file is written";
    return false;
}

}  // namespace

bool writeFilesInto(const std::string& directory, const std::vector<namedText_t>& files, std::string& error)
{
    // EEXIST is accepted for any kind of file; O_DIRECTORY in the open below turns away what is no
    // directory.
    if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
        error = withReason("cannot make the directory");
        return false;
    }
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = withReason("cannot open the directory");
        return false;
    }
    bool done = true;
    // After the first refusal the && skips the remaining names, so error keeps that reason.
    for (const namedText_t& file : files)
        done = done && replaceable(dir, file.name, error);
    if (done) {
        // This block ends the life of staged while dir is still open, and before the sync, because
        // its destructor unlinks through dir.
        stagedFiles staged(dir);
        for (const namedText_t& file : files)
            done = done && staged.stage(file, error);
        // commit says itself what was replaced, so only a failure before it gets the added words
        // below.
        if (done && !files.empty() && !staged.commit(files, error))
            done = false;
        else if (!done)
            error += "; no file is replaced";
    }
    if (done && ::fsync(dir) != 0) {
        error = withReason("the files are written, but the directory cannot be synced");
        done = false;
    }
    ::close(dir);
    return done;
}

}  // namespace vpdtool
