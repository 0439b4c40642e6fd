#include "tableStream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "the store is built with 64-bit file offsets");

tableStream::tableStream()
    : fd(-1), buffer(nullptr), bufferStart(0), bufferFill(0), bufferNext(0), readAhead(FIRST_READ), strayTail(0),
      endOfFile(false), failure(false)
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
    fd = ::open(path, flags | O_CLOEXEC, 0666);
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
    for (;;) {
        const ssize_t got = ::pread(fd, buffer + bufferFill, want,
                                    static_cast<off_t>(bufferStart + static_cast<std::int64_t>(bufferFill)));
        if (got > 0) {
            bufferFill += static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        failure = true;
        endOfFile = got == 0;
        return false;
    }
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
    const char* bytes = static_cast<const char*>(record);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put =
            ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        failure = true;
        return false;
    }
    return true;
}
