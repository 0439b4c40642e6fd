#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fileCalls.h"
#include "storeChange.h"
#include "tableList.h"
#include "tableStream.h"
#include "vpdTables.h"

using namespace fileCalls;

namespace {

// Records are gathered into writes of this size.
const std::size_t WRITE_BUFFER = std::size_t{128} * 1024;

// One table of the new generation on its way to the live name.
struct stagedTable {
    const vpdTableInfo_t* table = nullptr;
    int fd = -1;
    std::int64_t written = 0;   // bytes of the new file written so far
    std::vector<char> pending;  // records not yet written to the new file
    bool newMade = false;       // the ".new" file is ours and still there
    bool oldNewMade = false;    // the ".old.new" link is ours and still there
    bool hadLive = false;       // a live table was there to become ".old"

    bool flush()
    {
        const bool done = writeAll(fd, written, pending.data(), pending.size());
        written += static_cast<std::int64_t>(pending.size());
        pending.clear();
        return done;
    }
};

}  // namespace

struct vpdStoreReplacement::state {
    explicit state(long waitMilliseconds) : lock(waitMilliseconds) {}

    storeChangeLock lock;
    stagedTable staged[3];
    std::string error;
    std::string recovery;
    bool failed = false;
    bool committed = false;
    bool journaled = false;  // past the commit point: what is staged belongs to the journal

    // Keeps the first failure only: what went wrong first is the reason.
    bool fail(const char* what, int reason, const char* text = nullptr)
    {
        if (!failed)
            error = std::string(what) + ": " + (text != nullptr ? text : std::strerror(reason));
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
        if (linkFile(t.table->path, t.table->oldNewPath)) {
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
            if (!renameFile(t.table->oldNewPath, t.table->oldPath))
                return fail(t, errno);
            t.oldNewMade = false;
        }
        if (!renameFile(t.table->newPath, t.table->path))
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
        if (!journal())
            return false;
        // Nothing has changed up to here; from here on each table changes whole, once
        // the operations of other processes in flight on it have ended. A stop
        // from here on is finished by whoever takes the lock next.
        for (stagedTable& t : staged) {
            const int held = holdTableForMove(t.table->path);
            const bool placed = putInPlace(t);
            if (held >= 0)
                ::close(held);  // releases the lock
            if (!placed)
                return false;
        }
        if (!syncDirectory(vpdDataDir()) || !removeJournal())
            return fail("data directory", errno);
        journaled = false;
        return true;
    }

    // The commit point: every new table is whole on the disk and every live one has
    // its second name; the journal names the new tables, so that a replacement
    // stopped among its renames can be finished.
    bool journal()
    {
        journalEntry_t entries[3];
        for (int i = 0; i < 3; ++i) {
            struct stat st;
            if (::lstat(staged[i].table->newPath, &st) != 0)
                return fail(staged[i], errno);
            entries[i].inode = static_cast<unsigned long long>(st.st_ino);
            entries[i].size = static_cast<unsigned long long>(st.st_size);
            entries[i].hadLive = staged[i].hadLive;
        }
        if (!writeJournal(entries)) {
            const int reason = errno;
            removeJournal();
            return fail("journal", reason);
        }
        journaled = true;
        return true;
    }

    // Takes the store's lock and settles what an interrupted replacement left.
    bool begin()
    {
        if (!lock.held()) {
            if (lock.error() == EWOULDBLOCK)
                return fail("data directory", EWOULDBLOCK, "another process is replacing the store");
            return fail("data directory", lock.error());
        }
        bool unsettled = false;
        recovery = recoverInterruptedChange(unsettled);
        if (unsettled) {
            failed = true;
            error = "interrupted replacement: " + recovery;
            recovery.clear();
            return false;
        }
        return true;
    }
};

vpdStoreReplacement::vpdStoreReplacement() : vpdStoreReplacement(DEFAULT_WAIT_MILLISECONDS)
{
}

vpdStoreReplacement::vpdStoreReplacement(long waitMilliseconds) : s(new state(waitMilliseconds))
{
    for (int i = 0; i < 3; ++i)
        s->staged[i].table = &vpdTables[i];
    if (!s->begin())
        return;
    for (stagedTable& t : s->staged)
        if (!s->create(t))
            break;
}

vpdStoreReplacement::~vpdStoreReplacement()
{
    for (stagedTable& t : s->staged) {
        if (t.fd >= 0)
            ::close(t.fd);
        // A journaled replacement that failed among its renames is finished by the next.
        if (s->journaled)
            continue;
        if (t.newMade)
            removeIfThere(t.table->newPath);
        if (t.oldNewMade)
            removeIfThere(t.table->oldNewPath);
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
    if (!s->committed && s->journaled)
        s->error += "; the next replacement of the store puts the remaining tables in place";
    return s->committed;
}

const char* vpdStoreReplacement::error() const
{
    return s->error.c_str();
}

const char* vpdStoreReplacement::recovery() const
{
    return s->recovery.c_str();
}
