// The stream of one table file: whole records read in file order through one
// buffer, records written straight to the file at a record position, and the
// advisory locks that keep the operations of several processes on one table apart.
#ifndef TABLESTREAM_H
#define TABLESTREAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "changeFile.h"

// The bytes that scans read into, page aligned: one per stream, or one for the
// three streams of a store, whose operations never overlap and each begin by
// dropping what the buffer held.
struct readBuffer {
    char* bytes = nullptr;
    std::size_t size = 0;
    readBuffer() = default;
    ~readBuffer();
    readBuffer(const readBuffer&) = delete;
    readBuffer& operator=(const readBuffer&) = delete;
    // Makes it hold at least size bytes, keeping its first kept bytes.
    bool grow(std::size_t atLeast, std::size_t kept);
};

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
    // A table of the store gives the slot of its change counter (changeFile.h):
    // its scans may then run without a lock.
    static constexpr int NO_COUNTER = -1;
    bool openFresh(const char* name, int counterSlot = NO_COUNTER);
    // Opens an existing file for reading only; every write then fails.
    bool openReadOnly(const char* name, int counterSlot = NO_COUNTER);
    // Opens an existing regular file for reading only, without waiting on a FIFO or a
    // device on the way. 0, or the reason: an errno value, EISDIR for a directory,
    // NOT_REGULAR for anything else that is no regular file.
    int openToScan(const char* name);
    static constexpr int NOT_REGULAR = -1;
    bool isOpen() const { return fd >= 0; }
    void close();
    // From now on this stream reads into the buffer of other, which must outlive it.
    void shareBufferWith(tableStream& other);

    // Moves to the file that the path names now, when that is another file than the
    // one open (a load, a restore or a fresh store put a new table in its place).
    // Where the name is missing, or the new file cannot be opened, the stream keeps
    // the file it has.
    void follow();

    // Advisory record locks on the whole file, which change none of its bytes and
    // stop no program that does not lock. They are the process's own (fcntl record
    // locks), so they also keep apart forked children that share one stream. A store
    // holds an exclusive one over its scan and its write (a shared one on a
    // read-only stream, whose writes fail); it first follows its path, and once it
    // holds the lock, no replacement can move the file away under it. A scan takes
    // a shared one only when it cannot rely on the change counter (readUndisturbed
    // in tableScan.h). A lock that another process keeps for longer than
    // tableSystem.lockWaitMilliseconds is not waited for any longer: the operation
    // goes on without it. unlock releases what the last lockForScan or lockForStore took.
    void lockForScan() { lock(false); }
    void lockForStore();
    void unlock();

    // A scan without a lock. beginUnlocked: false when there is no change counter to
    // rely on or a store is writing now (the scan then locks). endUnlocked: true when
    // no store wrote the table since the scan began, so that what it read is whole;
    // false when it must read again. The counter that one scan ends with serves as
    // the start of the next, so a scan that no store disturbs reads the change file
    // once. Both follow a move of the table that the change file announces.
    bool beginUnlocked();
    bool endUnlocked();
    // beginUnlocked was false because a store is writing now: its write takes microseconds.
    bool storeWriting() const { return counted && changes.storeWriting(); }

    // Clears the end and failure flags and moves to byte 0; buffered bytes are dropped,
    // so every operation reads the file as it is now. A scan that will read the whole
    // table says so: its first read then fills the buffer at once, where the table
    // was larger than FIRST_READ when it was last read to its end.
    void rewind(bool wholeTable = false);
    // The next size bytes of the file, in place in the buffer and valid until the next
    // read or rewind; null when fewer are left before the end of the file (atEnd) or
    // the read failed (readFailed), and those bytes are no record.
    const char* nextRecord(std::size_t size)
    {
        if (bufferFill - bufferNext < size)
            return nextRecordAfterRefill(size);
        const char* record = buffer + bufferNext;
        bufferNext += size;
        return record;
    }
    bool atEnd() const { return endOfFile; }
    // At the end: the bytes of a trailing partial record that the last read left over.
    std::size_t strayBytes() const { return strayTail; }
    bool readFailed() const { return failure && !endOfFile; }

    // Writes size bytes at byte pos of the file; false when not all of them reached
    // it. A table with a change counter counts the write (changeFile.h); where
    // readers rely on a counter that this writer cannot count in, nothing is written.
    bool writeRecord(std::int64_t pos, const void* record, std::size_t size);

    // Reads of 256 KiB copy a table out of the page cache as fast as any larger
    // ones; reads of 64 KiB cost a scan about a tenth more.
    static constexpr std::size_t BUFFER_SIZE = std::size_t{256} * 1024;
    // The first read after a rewind asks for this much, each later one fills the
    // buffer: a look-up that stops at one of the first records does not pay for a
    // whole buffer, and a long scan reads in full chunks from its second read on.
    // The buffer itself is FIRST_READ bytes until a scan reads past them, so a
    // table of a few records holds no more.
    static constexpr std::size_t FIRST_READ = 4096;

private:
    bool openWith(const char* name, int flags, int counterSlot);
    bool reopen();
    bool nameNowNamesAnotherFile() const;
    bool nameMissing() const;
    void followAnnouncedMove();
    void lock(bool exclusive);
    bool grow(std::size_t atLeast);
    bool refill();
    const char* nextRecordAfterRefill(std::size_t size);

    int fd;
    std::string path;  // the name the table is opened by, followed before each operation
    int flagsOfPath;   // the open flags of a reopen (no creation, no truncation)
    dev_t device;      // the file open now
    ino_t inode;
    changeFile changes;  // the table's change counter, when it has one
    bool counted;
    std::uint32_t generationFollowed;  // the table's generation when this file was its file
    bool generationKnown;
    std::uint32_t mark;  // the even counter as the change file last showed it
    bool markValid;      // ... shown since the file was opened, and since this stream wrote
    bool markReused;     // the scan under way began from the mark of the scan before
    bool reuseMark;      // the last scan that reused a mark read an undisturbed table
    readBuffer own;
    readBuffer* shared;        // own, or the one of the stream shared with; FIRST_READ
                               // bytes, or BUFFER_SIZE once a scan needed more
    char* buffer;              // shared->bytes, as of the last rewind or refill
    std::int64_t bufferStart;  // file offset of buffer[0]
    std::size_t bufferFill;    // bytes of the file held in buffer
    std::size_t bufferNext;    // next unread byte in buffer
    std::size_t readAhead;     // bytes the next refill asks for
    bool lastReadShort;        // the last refill got less than it asked for
    std::int64_t lengthSeen;   // bytes of the file when a scan last met its end
    std::size_t strayTail;     // bytes short of a whole record at the end
    bool endOfFile;
    bool failure;
    bool writable;  // opened for reading and writing
    bool locked;    // holds the lock that unlock releases
};

// Opens the table file at path and locks it as a store would (an exclusive lock, or
// a shared one when it cannot be opened for writing), waiting for the operations of
// other processes in flight as long as for any lock. The descriptor, or -1 with
// errno when there is no table to open; closing it releases the lock.
int holdTableForMove(const char* path);

// Moves the table file at path to oldPath, replacing what was there, once no
// operation of another process is in flight on it (an exclusive lock, or a shared
// one when the table cannot be opened for writing). True when the table was moved
// or there is none; false when a table is there but was not moved.
bool moveTableAside(const char* path, const char* oldPath);

#endif
