/*
 * Rereads one table file from its start on each scan, through a single page-aligned buffer that
 * the object owns together with the descriptor. Each scan moves the shared file offset and
 * overwrites the buffer and the match count, so scans on one object must not overlap.
 */
#include "limitScan.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "benchTables.h"

// With records of 100 bytes, 262,144 becomes 262,100. chunkBytes must be at least one record, or
// the chunk is 0 and nothing is read.
limitScan::limitScan(const char* path, std::size_t size, std::size_t chunkBytes)
    : fd(open(path, O_RDONLY | O_CLOEXEC)), recordSize(size), chunk(chunkBytes / size * size), buffer(nullptr),
      matches(0)
{
    require(fd >= 0, "cannot open a table file for the limit scan");
    void* memory = nullptr;
    require(posix_memalign(&memory, 4096, chunk) == 0, "no memory for the limit scan");
    buffer = static_cast<char*>(memory);
}

limitScan::~limitScan()
{
    close(fd);
    std::free(buffer);
}

std::int64_t limitScan::scan(std::uint32_t key)
{
    // Keeps bits 4 to 23 of the word: 0x00123456 becomes 0x12345.
    const std::uint32_t frameAndCage = (key >> 4) & 0xFFFFF;
    std::int64_t records = 0;
    std::int64_t found = 0;
    std::size_t held = 0;  // bytes of a partial record kept at the front
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t got = read(fd, buffer + held, chunk - held);
        if (got <= 0)
            break;
        held += static_cast<std::size_t>(got);
        std::size_t at = 0;
        for (; at + recordSize <= held; at += recordSize) {
            std::uint32_t word;
            std::memcpy(&word, buffer + at, sizeof word);
            found += ((word >> 4) & 0xFFFFF) == frameAndCage;
            ++records;
        }
        // With 250 bytes held and records of 100, two are counted and the last 50 bytes move to
        // the front, where the next read continues them. An incomplete record at the end of the
        // file is not counted.
        held -= at;
        if (held > 0)
            std::memmove(buffer, buffer + at, held);
    }
    matches = found;
    return records;
}

double limitScan::timeScan()
{
    const auto start = std::chrono::steady_clock::now();
    // The key does not change the work, since every record is compared whether it matches or not.
    scan(0xFFFFFFFFu);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
