#include "tableStream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "fileCalls.h"
#include "retried.h"
#include "tableSystem.h"

namespace {

int openFile(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

}  // namespace

const tableSystem_t systemCalls = {openFile, ::pread, ::pwrite, std::rename, 5000, ::fsync, ::link, ::unlink};
tableSystem_t tableSystem = systemCalls;

namespace {

int openRetried(const char* path, int flags)
{
    return fileCalls::openRetried(path, flags, 0666);
}

long long microsecondsNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool trySetLock(int fd, short type)
{
    struct flock request = {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0;  // the whole file, and every byte an append adds
    return fcntl(fd, F_SETLK, &request) == 0;
}

// Takes the lock on the whole file. When another process holds a conflicting one,
// tries again after short sleeps, growing from 50 us to 5 ms, until the wait limit
// has passed; a holder that is stopped or hangs then delays each operation once by
// the limit and blocks none forever. False when the lock was not taken: it is
// held elsewhere past the limit, or the file takes no locks (the caller goes on as
// a program that does not lock would).
bool waitForLock(int fd, short type)
{
    if (trySetLock(fd, type))
        return true;
    if (errno != EAGAIN && errno != EACCES)
        return false;
    const long long deadline = microsecondsNow() + static_cast<long long>(tableSystem.lockWaitMilliseconds) * 1000;
    // Pauses in nanoseconds, from 50 us to 5 ms.
    const long longestPause = 5000000;
    long pause = 50000;
    for (;;) {
        if (microsecondsNow() >= deadline)
            return false;
        const timespec sleep = {0, pause};
        nanosleep(&sleep, nullptr);
        pause = pause < longestPause / 2 ? pause * 2 : longestPause;
        if (trySetLock(fd, type))
            return true;
        if (errno != EAGAIN && errno != EACCES)
            return false;
    }
}

}  // namespace

tableStream::tableStream()
    : fd(-1), flagsOfPath(O_RDONLY), device(0), inode(0), counted(false), generationFollowed(0), generationKnown(false),
      mark(0), markValid(false), markReused(false), reuseMark(true), shared(&own), buffer(nullptr), bufferStart(0),
      bufferFill(0), bufferNext(0), readAhead(FIRST_READ), lastReadShort(false), strayTail(0), endOfFile(false),
      failure(false), writable(false), locked(false)
{
}

tableStream::~tableStream()
{
    close();
}

readBuffer::~readBuffer()
{
    std::free(bytes);
}

bool readBuffer::grow(std::size_t atLeast, std::size_t kept)
{
    if (size >= atLeast)
        return true;
    void* memory = nullptr;
    // Page aligned: a buffer at an unlucky address makes every refill slower.
    if (posix_memalign(&memory, 4096, atLeast) != 0)
        return false;
    if (bytes != nullptr)
        std::memcpy(memory, bytes, kept);
    std::free(bytes);
    bytes = static_cast<char*>(memory);
    size = atLeast;
    return true;
}

void tableStream::shareBufferWith(tableStream& other)
{
    shared = other.shared;
    buffer = shared->bytes;
}

bool tableStream::openFresh(const char* name, int counterSlot)
{
    return openWith(name, O_RDWR | O_CREAT | O_TRUNC, counterSlot);
}

bool tableStream::openReadOnly(const char* name, int counterSlot)
{
    return openWith(name, O_RDONLY, counterSlot);
}

bool tableStream::openWith(const char* name, int flags, int counterSlot)
{
    close();
    if (!grow(FIRST_READ))
        return false;
    path = name;
    flagsOfPath = flags & ~(O_CREAT | O_TRUNC);
    lengthSeen = 0;
    generationKnown = false;
    markValid = false;
    fd = openRetried(name, flags);
    writable = (flags & O_ACCMODE) == O_RDWR;
    rewind();
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        device = st.st_dev;
        inode = st.st_ino;
        if (counterSlot != NO_COUNTER) {
            changes.open(static_cast<unsigned int>(counterSlot), writable, st);
            counted = true;
            // A new file at the table's name: every store that has the table open moves to it.
            if ((flags & O_TRUNC) != 0)
                changes.announceMove();
            generationKnown = changes.readGeneration(generationFollowed);
        }
    }
    return true;
}

int tableStream::openToScan(const char* name)
{
    const int errorOfOpen = openWith(name, O_RDONLY | O_NONBLOCK, NO_COUNTER) ? 0 : errno;
    if (errorOfOpen != 0)
        return shared->bytes == nullptr ? ENOMEM : errorOfOpen;
    // Reads of a regular file never wait, so the flag may stay: it only kept the open from waiting.
    struct stat st;
    int reason = 0;
    if (::fstat(fd, &st) != 0)
        reason = errno;
    else if (S_ISDIR(st.st_mode))
        reason = EISDIR;
    else if (!S_ISREG(st.st_mode))
        reason = NOT_REGULAR;
    if (reason != 0)
        close();
    return reason;
}

void tableStream::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    locked = false;
    counted = false;
    changes.close();
}

bool tableStream::nameNowNamesAnotherFile() const
{
    struct stat st;
    return fd >= 0 && !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_ino != inode || st.st_dev != device);
}

// Opens the file the path names now in place of the one open; false, keeping the
// file it has, when it cannot be opened.
bool tableStream::reopen()
{
    const int now = openRetried(path.c_str(), flagsOfPath);
    struct stat st;
    if (now < 0 || ::fstat(now, &st) != 0) {
        if (now >= 0)
            ::close(now);
        return false;
    }
    ::close(fd);
    fd = now;
    device = st.st_dev;
    inode = st.st_ino;
    locked = false;
    lengthSeen = 0;
    markValid = false;
    if (counted)
        changes.judge(st);
    rewind();
    return true;
}

bool tableStream::nameMissing() const
{
    struct stat st;
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

void tableStream::follow()
{
    if (nameNowNamesAnotherFile())
        reopen();
}

bool tableStream::beginUnlocked()
{
    if (!counted)
        return false;
    // Where a writer keeps storing, a mark from the scan before is mostly out of
    // date: the counter is read afresh until a reused mark holds again.
    markReused = markValid && reuseMark;
    if (markReused)
        return true;
    markValid = false;
    if (!changes.readEven(mark))
        return false;
    if (!generationKnown || changes.generation() != generationFollowed)
        followAnnouncedMove();
    markValid = true;
    return true;
}

bool tableStream::endUnlocked()
{
    std::uint32_t now = 0;
    const bool even = changes.readEven(now);
    const bool moved = !generationKnown || changes.generation() != generationFollowed;
    const bool undisturbed = even && now == mark && !moved;
    if (markReused)
        reuseMark = undisturbed;
    markValid = even;
    mark = now;
    if (undisturbed || !even)
        return undisturbed;
    if (moved)
        followAnnouncedMove();
    markValid = true;  // read before the next scan's first read, on the file it reads
    return false;
}

// The change file tells of another file at the table's name. Where the name
// still names the file open, the move may be on its way: its mover holds the
// table's exclusive lock until it is done, so a shared lock taken and given back
// waits for it. Where the name is missing, the new file is not there yet: the
// next operation looks again.
void tableStream::followAnnouncedMove()
{
    const std::uint32_t announced = changes.generation();
    if (!nameNowNamesAnotherFile()) {
        if (nameMissing())
            return;
        lock(false);
        unlock();
    }
    if (nameNowNamesAnotherFile() && !reopen())
        return;
    generationFollowed = announced;
    generationKnown = true;
}

void tableStream::lock(bool exclusive)
{
    locked = fd >= 0 && waitForLock(fd, exclusive ? F_WRLCK : F_RDLCK);
}

void tableStream::lockForStore()
{
    // A replacement moves a table only while it holds that table's exclusive lock:
    // once this store holds the lock on the file that its path names, the file stays
    // the table until the store is done. A few rounds cover replacements one after
    // the other; after them the store goes on in the file it has.
    for (int round = 0; round < 3; ++round) {
        lock(writable);
        if (!nameNowNamesAnotherFile())
            return;
        unlock();
        if (!reopen())
            break;
        // A program that moved the table without a word (an older one): the
        // readers learn of it from this store.
        if (counted && writable)
            changes.announceMove();
    }
    lock(writable);
}

void tableStream::unlock()
{
    if (locked)
        trySetLock(fd, F_UNLCK);
    locked = false;
}

void tableStream::rewind(bool wholeTable)
{
    buffer = shared->bytes;
    endOfFile = false;
    failure = false;
    bufferStart = 0;
    bufferFill = 0;
    bufferNext = 0;
    readAhead = wholeTable && lengthSeen > static_cast<std::int64_t>(FIRST_READ) ? BUFFER_SIZE : FIRST_READ;
    lastReadShort = false;
    strayTail = 0;
}

// Makes the buffer hold at least atLeast bytes, keeping what it holds.
bool tableStream::grow(std::size_t atLeast)
{
    const bool grown = shared->grow(atLeast, bufferFill);
    buffer = shared->bytes;
    return grown;
}

// Moves the unread bytes to the front of the buffer and reads more behind them.
// False at the end of the file or on a read error, which sets the flags.
bool tableStream::refill()
{
    const std::size_t left = bufferFill - bufferNext;
    std::memmove(buffer, buffer + bufferNext, left);
    bufferStart += static_cast<std::int64_t>(bufferNext);
    bufferNext = 0;
    bufferFill = left;
    // After a read that got less than it asked for, the next one most likely meets
    // the end: a small table keeps its small buffer.
    if (!lastReadShort && left + readAhead > shared->size && !grow(BUFFER_SIZE)) {
        failure = true;
        return false;
    }
    const std::size_t room = shared->size - bufferFill;
    const std::size_t want = readAhead < room ? readAhead : room;
    readAhead = BUFFER_SIZE;
    const ssize_t got = retried([&] {
        return tableSystem.pread(fd, buffer + bufferFill, want,
                                 static_cast<off_t>(bufferStart + static_cast<std::int64_t>(bufferFill)));
    });
    if (got > 0) {
        bufferFill += static_cast<std::size_t>(got);
        lastReadShort = static_cast<std::size_t>(got) < want;
        return true;
    }
    failure = true;
    endOfFile = got == 0;
    if (endOfFile)
        lengthSeen = bufferStart + static_cast<std::int64_t>(bufferFill);
    return false;
}

const char* tableStream::nextRecordAfterRefill(std::size_t size)
{
    if (failure || fd < 0 || size > BUFFER_SIZE) {
        failure = true;
        return nullptr;
    }
    while (bufferFill - bufferNext < size) {
        if (!refill()) {
            strayTail = bufferFill - bufferNext;
            bufferNext = bufferFill;  // the bytes of a partial record are consumed, as by a stream
            return nullptr;
        }
    }
    const char* record = buffer + bufferNext;
    bufferNext += size;
    return record;
}

bool tableStream::writeRecord(std::int64_t pos, const void* record, std::size_t size)
{
    // The next operation rewinds; dropping the buffer here keeps a stale copy from being read.
    rewind();
    markValid = false;  // this write moves the counter on
    if (writable && counted && !changes.beginChange()) {
        failure = true;
        return false;
    }
    const bool whole = fileCalls::writeAll(fd, pos, record, size);
    if (!whole)
        failure = true;
    if (writable && counted)
        changes.endChange();
    return whole;
}

int holdTableForMove(const char* path)
{
    // Readers learn of the move from the change file; they wait for this lock
    // before they look at the table's name again.
    const unsigned int slot = changeFile::slotOf(path);
    // Opened for writing, the table takes an exclusive lock, which waits for every
    // operation in flight; one that may only be read still waits for the stores.
    int table = openRetried(path, O_RDWR);
    short lockType = F_WRLCK;
    if (table < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR || errno == ETXTBSY)) {
        table = openRetried(path, O_RDONLY);
        lockType = F_RDLCK;
    }
    if (table >= 0)
        waitForLock(table, lockType);
    const int reason = errno;
    changeFile::announceMove(slot);
    errno = reason;
    return table;
}

bool moveTableAside(const char* path, const char* oldPath)
{
    const int table = holdTableForMove(path);
    if (table < 0) {
        // Missing or unreadable: left alone. A table that is there although it could
        // not be looked at (no descriptor or memory to spare) is not opened either,
        // since the open would empty it.
        struct stat st;
        return stat(path, &st) != 0 && errno == ENOENT;
    }
    // A reader or writer that has the table open keeps it under the ".old" name.
    const bool moved = fileCalls::renameFile(path, oldPath);
    ::close(table);  // releases the lock
    return moved;
}
