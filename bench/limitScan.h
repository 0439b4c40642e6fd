// The limit of a scan on this machine: a plain read(2) loop over the table file in
// large chunks that does nothing per record but test its location word. No store
// that reads the whole file can be faster than this.
#ifndef LIMITSCAN_H
#define LIMITSCAN_H

#include <cstddef>
#include <cstdint>

class limitScan {
public:
    // Opens the file for reading; chunkBytes is rounded down to whole records.
    limitScan(const char* path, std::size_t recordSize, std::size_t chunkBytes = DEFAULT_CHUNK);
    ~limitScan();
    limitScan(const limitScan&) = delete;
    limitScan& operator=(const limitScan&) = delete;

    // Reads the file from byte 0 to its end and counts the records whose frame and
    // cage equal those of key. Returns the number of whole records read.
    std::int64_t scan(std::uint32_t key);
    // Seconds one scan takes, measured now.
    double timeScan();

    std::int64_t lastMatches() const { return matches; }

    static constexpr std::size_t DEFAULT_CHUNK = 256 * 1024;

private:
    int fd;
    std::size_t recordSize;
    std::size_t chunk;
    char* buffer;
    std::int64_t matches;
};

#endif
