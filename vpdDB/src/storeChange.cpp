#include "storeChange.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "fileCalls.h"
#include "retried.h"
#include "tableList.h"
#include "tableSystem.h"

#ifndef VPD_DATA_DIR
#error "VPD_DATA_DIR, the directory of the three tables, is set by the build"
#endif

namespace {

const char LOCK_PATH[] = VPD_DATA_DIR "/vpd_store.lock";
const char JOURNAL_PATH[] = VPD_DATA_DIR "/vpd_store.journal";
const char JOURNAL_HEADER[] = "vpdDB store replacement journal 1\n";
const char JOURNAL_END[] = "committed\n";
// A journal is a few lines; anything longer is none of ours.
const std::size_t JOURNAL_MAX = 1024;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

long long millisecondsNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The lock file, opened (created when missing) and locked; -1 with errno when it
// cannot be opened, EWOULDBLOCK while another process holds it.
int tryLock()
{
    for (;;) {
        // The lock file is no table: its calls stay outside the tables' fault seam.
        const int fd = retried([] { return ::open(LOCK_PATH, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644); });
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int reason = errno;
            ::close(fd);
            errno = reason;
            return -1;
        }
        // The holder we waited for removes the file before it lets go: a lock on a
        // file that no longer has the name excludes nobody, and is taken again.
        struct stat locked, named;
        if (::fstat(fd, &locked) == 0 && ::stat(LOCK_PATH, &named) == 0 && sameFile(locked, named))
            return fd;
        ::close(fd);
    }
}

bool exists(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

bool readJournal(journalEntry_t (&entries)[3], bool& whole)
{
    whole = false;
    if (!exists(JOURNAL_PATH))
        return false;
    const int fd = fileCalls::openRetried(JOURNAL_PATH, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char text[JOURNAL_MAX + 1];
    std::size_t length = 0;
    ssize_t got = 0;
    while (length < JOURNAL_MAX &&
           (got = tableSystem.pread(fd, text + length, JOURNAL_MAX - length, static_cast<off_t>(length))) > 0)
        length += static_cast<std::size_t>(got);
    ::close(fd);
    text[length] = '\0';
    // The header, one line per table in the order of vpdTables, and the end line
    // that the journal's last write adds: a journal cut short was never the commit point.
    const std::size_t header = sizeof JOURNAL_HEADER - 1;
    if (std::strncmp(text, JOURNAL_HEADER, header) != 0)
        return true;
    const char* line = text + header;
    for (int i = 0; i < 3; ++i) {
        char kind[16];
        int hadLive = 0;
        int used = 0;
        if (std::sscanf(line, "%15s %llu %llu %d\n%n", kind, &entries[i].inode, &entries[i].size, &hadLive, &used) !=
                4 ||
            used == 0 || std::strcmp(kind, vpdTables[i].kind) != 0)
            return true;
        entries[i].hadLive = hadLive != 0;
        line += used;
    }
    whole = std::strcmp(line, JOURNAL_END) == 0;
    return true;
}

std::string reasonOf(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// The renames that a stopped replacement had not made, in its own order; each
// one that was made is seen by its name being gone, so a recovery that is stopped
// in turn is finished by the next.
std::string finish(const journalEntry_t (&entries)[3], bool& failed)
{
    for (int i = 0; i < 3; ++i) {
        const vpdTableInfo_t& t = vpdTables[i];
        struct stat staged;
        if (::lstat(t.newPath, &staged) != 0)
            continue;  // in place already
        if (static_cast<unsigned long long>(staged.st_ino) != entries[i].inode ||
            static_cast<unsigned long long>(staged.st_size) != entries[i].size) {
            failed = true;
            return std::string(t.newPath) + " is not the table that the journal " + JOURNAL_PATH +
                   " names; the interrupted replacement is left as it is";
        }
        if (entries[i].hadLive && exists(t.oldNewPath) && !fileCalls::renameFile(t.oldNewPath, t.oldPath)) {
            failed = true;
            return reasonOf(t.oldNewPath, errno);
        }
        if (!fileCalls::renameFile(t.newPath, t.path)) {
            failed = true;
            return reasonOf(t.newPath, errno);
        }
    }
    if (!fileCalls::syncDirectory(vpdDataDir()) || !removeJournal()) {
        failed = true;
        return reasonOf("data directory", errno);
    }
    return "an interrupted replacement of the store was finished: its new tables are in place";
}

// What a replacement stopped before its journal was whole had staged: it changed
// no live table and no ".old".
std::string undo(bool& failed)
{
    bool any = exists(JOURNAL_PATH);
    for (const vpdTableInfo_t& t : vpdTables)
        for (const char* staged : {t.newPath, t.oldNewPath}) {
            if (!exists(staged))
                continue;
            any = true;
            if (!fileCalls::removeIfThere(staged)) {
                failed = true;
                return reasonOf(staged, errno);
            }
        }
    if (!any)
        return "";
    if (!removeJournal()) {
        failed = true;
        return reasonOf(JOURNAL_PATH, errno);
    }
    return "an interrupted replacement of the store was undone: what it had staged is removed";
}

}  // namespace

storeChangeLock::storeChangeLock(long waitMilliseconds) : fd(-1), reason(0)
{
    const long long deadline = millisecondsNow() + waitMilliseconds;
    for (;;) {
        fd = tryLock();
        if (fd >= 0 || errno != EWOULDBLOCK || millisecondsNow() >= deadline)
            break;
        const timespec pause = {0, 20L * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    reason = fd >= 0 ? 0 : errno;
}

storeChangeLock::~storeChangeLock()
{
    if (fd < 0)
        return;
    // Removed while it is held, so that the next holder finds a file of its own.
    ::unlink(LOCK_PATH);
    ::close(fd);
}

std::string recoverInterruptedChange(bool& failed)
{
    failed = false;
    journalEntry_t entries[3];
    bool whole = false;
    if (readJournal(entries, whole) && whole)
        return finish(entries, failed);
    return undo(failed);
}

bool writeJournal(const journalEntry_t (&entries)[3])
{
    if (!fileCalls::removeIfThere(JOURNAL_PATH))
        return false;
    std::string text = JOURNAL_HEADER;
    for (int i = 0; i < 3; ++i)
        text += std::string(vpdTables[i].kind) + " " + std::to_string(entries[i].inode) + " " +
                std::to_string(entries[i].size) + " " + (entries[i].hadLive ? "1" : "0") + "\n";
    text += JOURNAL_END;
    const int fd = fileCalls::openRetried(JOURNAL_PATH, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    bool written = fileCalls::writeAll(fd, 0, text.data(), text.size()) && fileCalls::syncFile(fd);
    const int error = errno;
    if (::close(fd) != 0 && written)
        return false;
    errno = error;
    return written && fileCalls::syncDirectory(vpdDataDir());
}

bool removeJournal()
{
    // The next change's sync of the directory takes the removal to the disk; a
    // journal that comes back after a crash names tables in place and changes nothing.
    return fileCalls::removeIfThere(JOURNAL_PATH);
}

freshStoreChange::freshStoreChange() : lock(tableSystem.lockWaitMilliseconds)
{
    bool failed = false;
    if (lock.held())
        recoverInterruptedChange(failed);
}

vpdStoreChange_t vpdStoreChangeState()
{
    const int fd = ::open(LOCK_PATH, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (busy)
            return VPD_STORE_CHANGING;
    }
    journalEntry_t entries[3];
    bool whole = false;
    if (readJournal(entries, whole) && whole)
        return VPD_STORE_HALF_COMMITTED;
    bool left = fd >= 0 || exists(JOURNAL_PATH);
    for (const vpdTableInfo_t& t : vpdTables)
        left = left || exists(t.newPath) || exists(t.oldNewPath);
    return left ? VPD_STORE_INTERRUPTED : VPD_STORE_SETTLED;
}

const char* vpdStoreLockPath()
{
    return LOCK_PATH;
}

const char* vpdStoreJournalPath()
{
    return JOURNAL_PATH;
}
