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

static_assert(sizeof(off_t) == 8, "the store is built with 64-bit file offsets");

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
    : fd(-1), buffer(nullptr), bufferStart(0), bufferFill(0), bufferNext(0), readAhead(FIRST_READ), strayTail(0),
      endOfFile(false), failure(false), writable(false), locked(false)
{
}

tableStream::~tableStream()
{
    close();
    std::free(buffer);
}

bool tableStream::openFresh(const char* path)
{
    return openWith(path, O_RDWR | O_CREAT | O_TRUNC);
}

bool tableStream::openReadOnly(const char* path)
{
    return openWith(path, O_RDONLY);
}

bool tableStream::openWith(const char* path, int flags)
{
    close();
    if (buffer == nullptr) {
        void* memory = nullptr;
        // Page aligned: a buffer at an unlucky address makes every refill slower.
        if (posix_memalign(&memory, 4096, BUFFER_SIZE) != 0)
            return false;
        buffer = static_cast<char*>(memory);
    }
    fd = openRetried(path, flags);
    writable = (flags & O_ACCMODE) == O_RDWR;
    rewind();
    return fd >= 0;
}

int tableStream::openToScan(const char* path)
{
    if (!openWith(path, O_RDONLY | O_NONBLOCK))
        return buffer == nullptr ? ENOMEM : errno;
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
}

void tableStream::lock(bool exclusive)
{
    locked = fd >= 0 && waitForLock(fd, exclusive ? F_WRLCK : F_RDLCK);
}

void tableStream::unlock()
{
    if (locked)
        trySetLock(fd, F_UNLCK);
    locked = false;
}

void tableStream::rewind()
{
    endOfFile = false;
    failure = false;
    bufferStart = 0;
    bufferFill = 0;
    bufferNext = 0;
    readAhead = FIRST_READ;
    strayTail = 0;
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
    const std::size_t room = BUFFER_SIZE - bufferFill;
    const std::size_t want = readAhead < room ? readAhead : room;
    if (readAhead < BUFFER_SIZE)
        readAhead *= 2;
    const ssize_t got = retried([&] {
        return tableSystem.pread(fd, buffer + bufferFill, want,
                                 static_cast<off_t>(bufferStart + static_cast<std::int64_t>(bufferFill)));
    });
    if (got > 0) {
        bufferFill += static_cast<std::size_t>(got);
        return true;
    }
    failure = true;
    endOfFile = got == 0;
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
    if (!fileCalls::writeAll(fd, pos, record, size)) {
        failure = true;
        return false;
    }
    return true;
}

int holdTableForMove(const char* path)
{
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
