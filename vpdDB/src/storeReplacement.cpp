#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "retried.h"
#include "tableList.h"
#include "tableStream.h"
#include "vpdTables.h"

namespace {

// Records are gathered into writes of this size.
const std::size_t WRITE_BUFFER = std::size_t{128} * 1024;

// Writes every byte, again after an interrupted or short write; false with errno
// at the first write that fails.
bool writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = retried([&] { return ::write(fd, bytes, size); });
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

int openRetried(const char* path, int flags, mode_t mode = 0)
{
    return retried([&] { return ::open(path, flags, mode); });
}

int renameRetried(const char* from, const char* to)
{
    return retried([&] { return ::rename(from, to); });
}

bool syncFile(int fd)
{
    return retried([&] { return ::fsync(fd); }) == 0;
}

// A rename or a new name in the directory reaches the disk with the directory.
bool syncDirectory(const char* dir)
{
    const int fd = openRetried(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = syncFile(fd);
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return synced;
}

// Removes a file that may be there; false with errno when it is there and stays.
bool removeIfThere(const char* path)
{
    return ::unlink(path) == 0 || errno == ENOENT;
}

// One table of the new generation on its way to the live name.
struct stagedTable {
    const vpdTableInfo_t* table = nullptr;
    int fd = -1;
    std::vector<char> pending;  // records not yet written to the new file
    bool newMade = false;       // the ".new" file is ours and still there
    bool oldNewMade = false;    // the ".old.new" link is ours and still there
    bool hadLive = false;       // a live table was there to become ".old"

    bool flush()
    {
        const bool written = writeAll(fd, pending.data(), pending.size());
        pending.clear();
        return written;
    }
};

}  // namespace

struct vpdStoreReplacement::state {
    stagedTable staged[3];
    std::string error;
    bool failed = false;
    bool committed = false;

    // Keeps the first failure only: what went wrong first is the reason.
    bool fail(const char* what, int reason)
    {
        if (!failed)
            error = std::string(what) + ": " + std::strerror(reason);
        failed = true;
        return false;
    }
    bool fail(const stagedTable& t, int reason)
    {
        return fail((std::string(t.table->kind) + " table").c_str(), reason);
    }

    // Each new table is made afresh, never written through a leftover of an earlier
    // attempt, which may be a link to some other file.
    bool create(stagedTable& t)
    {
        if (!removeIfThere(t.table->newPath))
            return fail(t, errno);
        t.fd = openRetried(t.table->newPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (t.fd < 0)
            return fail(t, errno);
        t.newMade = true;
        t.pending.reserve(WRITE_BUFFER);
        return true;
    }

    // The new file holds every record and is on the disk, and is closed.
    bool finish(stagedTable& t)
    {
        if (!t.flush() || !syncFile(t.fd))
            return fail(t, errno);
        const int fd = t.fd;
        t.fd = -1;
        if (::close(fd) != 0)
            return fail(t, errno);
        return true;
    }

    // A second name of the live table, so that it can become ".old" by a rename
    // while its live name stays. A table not there yet has nothing to keep.
    bool linkLiveTable(stagedTable& t)
    {
        if (!removeIfThere(t.table->oldNewPath))
            return fail(t, errno);
        if (::link(t.table->path, t.table->oldNewPath) == 0) {
            t.oldNewMade = true;
            t.hadLive = true;
            return true;
        }
        if (errno == ENOENT)
            return true;
        return fail(t, errno);
    }

    // The live table becomes ".old", the new one the live table: two renames, so the
    // live name always names a whole table, the previous one or the new one.
    bool putInPlace(stagedTable& t)
    {
        if (t.hadLive) {
            if (renameRetried(t.table->oldNewPath, t.table->oldPath) != 0)
                return fail(t, errno);
            t.oldNewMade = false;
        }
        if (renameRetried(t.table->newPath, t.table->path) != 0)
            return fail(t, errno);
        t.newMade = false;
        return true;
    }

    bool commit()
    {
        for (stagedTable& t : staged)
            if (!finish(t))
                return false;
        if (!syncDirectory(vpdDataDir()))
            return fail("data directory", errno);
        for (stagedTable& t : staged)
            if (!linkLiveTable(t))
                return false;
        // Nothing has changed up to here; from here on each table changes whole, once
        // the operations of other processes in flight on it have ended.
        for (stagedTable& t : staged) {
            const int held = holdTableForMove(t.table->path);
            const bool placed = putInPlace(t);
            if (held >= 0)
                ::close(held);  // releases the lock
            if (!placed)
                return false;
        }
        if (!syncDirectory(vpdDataDir()))
            return fail("data directory", errno);
        return true;
    }
};

vpdStoreReplacement::vpdStoreReplacement() : s(new state)
{
    for (int i = 0; i < 3; ++i)
        s->staged[i].table = &vpdTables[i];
    for (stagedTable& t : s->staged)
        if (!s->create(t))
            break;
}

vpdStoreReplacement::~vpdStoreReplacement()
{
    for (stagedTable& t : s->staged) {
        if (t.fd >= 0)
            ::close(t.fd);
        if (t.newMade)
            ::unlink(t.table->newPath);
        if (t.oldNewMade)
            ::unlink(t.table->oldNewPath);
    }
    delete s;
}

bool vpdStoreReplacement::append(const vpdTableInfo_t& table, const void* record)
{
    if (s->failed)
        return false;
    if (s->committed)
        return s->fail("replacement", EALREADY);
    stagedTable* t = nullptr;
    for (stagedTable& candidate : s->staged)
        if (candidate.table->table == table.table)
            t = &candidate;
    if (t == nullptr || record == nullptr)
        return s->fail("replacement", EINVAL);
    const char* bytes = static_cast<const char*>(record);
    t->pending.insert(t->pending.end(), bytes, bytes + t->table->recordSize);
    if (t->pending.size() + t->table->recordSize > WRITE_BUFFER && !t->flush())
        return s->fail(*t, errno);
    return true;
}

bool vpdStoreReplacement::commit()
{
    if (s->failed)
        return false;
    if (s->committed)
        return s->fail("replacement", EALREADY);
    s->committed = s->commit();
    return s->committed;
}

const char* vpdStoreReplacement::error() const
{
    return s->error.c_str();
}
