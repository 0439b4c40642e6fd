// The stream of one table file: whole records read in file order through one
// buffer, and records written straight to the file at a record position.
#ifndef TABLESTREAM_H
#define TABLESTREAM_H

#include <cstddef>
#include <cstdint>

// A write goes to the file at once and is never held back: after a write that
// fails, no byte of it waits in a buffer to reach the file later at another place.
// Positions are 64-bit byte offsets, so tables of 2 GiB and more work on 32-bit hosts.
class tableStream {
public:
    tableStream();
    ~tableStream();
    tableStream(const tableStream&) = delete;
    tableStream& operator=(const tableStream&) = delete;

    // Opens the file for reading and writing, created if missing and cut to length 0.
    bool openFresh(const char* path);
    // Opens an existing file for reading only; every write then fails.
    bool openReadOnly(const char* path);
    bool isOpen() const { return fd >= 0; }
    void close();

    // Clears the end and failure flags and moves to byte 0; buffered bytes are dropped,
    // so every operation reads the file as it is now.
    void rewind();
    // Reads the next size bytes into record. False when fewer are left before the end of
    // the file (atEnd) or the read failed (readFailed); those bytes are no record.
    bool readRecord(void* record, std::size_t size);
    bool atEnd() const { return endOfFile; }
    bool readFailed() const { return failure && !endOfFile; }

    // Writes size bytes at byte pos of the file; false when not all of them reached it.
    bool writeRecord(std::int64_t pos, const void* record, std::size_t size);

    static constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

private:
    bool openWith(const char* path, int flags);
    bool refill();

    int fd;
    char* buffer;              // BUFFER_SIZE bytes, page aligned
    std::int64_t bufferStart;  // file offset of buffer[0]
    std::size_t bufferFill;    // bytes of the file held in buffer
    std::size_t bufferNext;    // next unread byte in buffer
    bool endOfFile;
    bool failure;
};

#endif
