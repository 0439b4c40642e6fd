// The small file beside the tables that lets readers scan without a lock. It holds
// one change counter per table, which every store makes odd before it writes its
// record and even again after: a scan that sees the same even value before and
// after it read the table saw no store write, so no record it read is torn. Beside
// each counter stands the table's generation, which whatever puts another file in
// the table's place (a fresh store, a replacement of the store) moves on: readers
// learn of the new file from the block they read anyway.
//
// The file is read and written with pread and pwrite only, never mapped: a file
// cut short or damaged by anyone gives a read that fails or a block that is not
// valid, never a signal. The library creates it where it is missing and never
// shrinks, replaces or removes it.
#ifndef CHANGEFILE_H
#define CHANGEFILE_H

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

// The layout of the file: a tag, then one 32-bit counter per table and one
// generation per table, each by the table's table_t value, in the byte order of
// the tables (32-bit little-endian).
struct changeBlock_t {
    char tag[8];
    std::uint32_t counters[7];
    std::uint32_t generations[7];
};
static_assert(sizeof(changeBlock_t) == 64, "the change file is one 64-byte block");
static_assert(offsetof(changeBlock_t, counters) == 8, "the counters follow the tag");
static_assert(offsetof(changeBlock_t, generations) == 36, "the generations follow the counters");

class changeFile {
public:
    changeFile();
    ~changeFile();
    changeFile(const changeFile&) = delete;
    changeFile& operator=(const changeFile&) = delete;

    // The file of the data directory, for the counter of one table. A writer
    // creates the file where it is missing. table is the stat of the table file:
    // readers rely on the counters only when everyone who may write that table
    // may also write the change file, since a writer that cannot count its
    // stores would leave them unseen.
    void open(unsigned int slot, bool forWriting, const struct stat& table);
    void close();
    // Judges again after the table was reopened as another file.
    void judge(const struct stat& table);

    // Reader: the counter before a scan without a lock, and the table's generation
    // as generation() gives it. False when no store may be trusted to count (no
    // usable file) or one is writing now: the scan then takes the shared lock instead.
    bool readEven(std::uint32_t& value);
    std::uint32_t generation() const { return generationRead; }
    // The last readEven found the counter odd: a store is writing now.
    bool storeWriting() const { return oddRead; }
    // The table's generation now; false when the file cannot be relied on.
    bool readGeneration(std::uint32_t& generation);

    // Writer, holding the table's exclusive lock: makes the counter odd. A counter
    // left odd by a writer that died in its store is made even first. False when
    // readers rely on a file that this writer cannot count in: it must not write.
    bool beginChange();
    // Writer: makes the counter even again, after its write.
    void endChange();

    // Moves the generation of the table on: another file stands, or is about to
    // stand, at its name. Made by whatever moves a table, with the table's exclusive
    // lock held until the move is done; it makes the file where it is missing.
    void announceMove();
    static void announceMove(unsigned int slot);

    static const char* path();
    // The slot of the table file at tablePath, or NO_SLOT.
    static unsigned int slotOf(const char* tablePath);
    static constexpr unsigned int NO_SLOT = 0;

private:
    bool reopenForWriting();
    bool readBlock(changeBlock_t& block) const;
    bool writeBytes(const void* bytes, std::size_t size, off_t at) const;

    int fd;
    unsigned int slot;
    struct stat table;  // the table file, as judge last saw it
    bool writable;
    bool trusted;         // readers may rely on the counters
    bool mustCount;       // a writer without the file would leave readers unwarned
    std::uint32_t after;  // the even value endChange writes
    std::uint32_t generationRead;
    bool oddRead;
    bool changing;  // between beginChange and endChange
};

// 64-bit file offsets, as for the tables.
static_assert(sizeof(off_t) == 8, "the store is built with 64-bit file offsets");

#endif
