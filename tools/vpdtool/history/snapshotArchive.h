// The archive of snapshots: generations of the store kept in one folder, one
// file a snapshot, "00000001.snapshot", "00000002.snapshot", ... in the order
// they were taken. A snapshot holds, for each table, the records of its
// generation as runs copied from the snapshot before it and the records that
// are new: a snapshot of an unchanged store is a few hundred bytes, and a
// changed record costs its own size once. The first snapshot, and every
// FULL_EVERY-th after it, holds every record, so that a damaged snapshot costs
// at most the snapshots up to the next full one.
//
// Each file ends in a checksum of its bytes and names the generation it stands
// for by a digest of that generation's records: a damaged or cut file, a
// snapshot whose base is not in the archive and one that does not rebuild its
// generation are reported and skipped, never taken for data.
#ifndef VPDTOOL_SNAPSHOTARCHIVE_H
#define VPDTOOL_SNAPSHOTARCHIVE_H

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "fabric.h"
#include "vpdTables.h"

namespace vpdtool {

struct snapshotInfo_t {
    std::uint64_t number;
    std::int64_t time;  // seconds since the epoch, when it was taken
    bool full;          // holds every record rather than the changes since its base
    std::uint64_t base;
    std::uint64_t bytes;  // of its file
    std::string file;     // its name in the archive
};

// "2026-12-24 13:45:00Z": a snapshot's time in UTC.
std::string snapshotTime(std::int64_t time);

// Every readable snapshot of an archive, rebuilt: each generation is a list of
// records per table, which point into one pool of the distinct records read.
class snapshotArchive {
public:
    static const std::uint64_t FULL_EVERY = 100;

    explicit snapshotArchive(std::string directory);

    // Reads every snapshot. False, with error(), when the folder cannot be read;
    // a folder that does not exist is an archive without snapshots. Each damaged
    // or skipped snapshot is named in problems().
    bool read();
    const std::string& error() const { return failure; }
    const std::vector<std::string>& problems() const { return skipped; }
    const std::string& directory() const { return dir; }

    // The good snapshots, oldest first, and the generation of each.
    const std::vector<snapshotInfo_t>& snapshots() const { return good; }
    std::size_t records(std::size_t snapshot, int table) const { return generations[snapshot].of[table].size(); }
    const void* record(std::size_t snapshot, int table, std::size_t i) const;
    // The index in pool of record i: equal indexes are equal records.
    std::uint32_t poolIndex(std::size_t snapshot, int table, std::size_t i) const
    {
        return generations[snapshot].of[table][i];
    }
    std::size_t poolSize(int table) const { return pools[table].size() / vpdTableAt(table).recordSize; }
    const void* pooled(int table, std::uint32_t index) const
    {
        return pools[table].data() + static_cast<std::size_t>(index) * vpdTableAt(table).recordSize;
    }
    fabric_t inventory(std::size_t snapshot) const;
    // The good snapshot of a number, or -1.
    long find(std::uint64_t number) const;
    // The highest number of any snapshot file, good or not; 0 when there is none.
    std::uint64_t lastNumber() const { return highest; }

    // Takes the live tables as a new snapshot at time now: the changes since the
    // latest good snapshot, or every record. False, with error(), when a table
    // cannot be read or the snapshot cannot be written; the archive is then as it was.
    bool take(std::int64_t now, snapshotInfo_t& taken);
    // Keeps the keep latest good snapshots and removes every older file; the
    // oldest one kept is first rewritten to hold every record.
    bool prune(std::size_t keep, std::size_t& removed);

private:
    struct generation_t {
        std::vector<std::uint32_t> of[3];
    };

    bool readSnapshot(const std::string& name, std::uint64_t number);
    std::uint64_t digestOf(const generation_t& generation) const;
    std::uint32_t addToPool(int table, const char* bytes);
    std::string encode(const snapshotInfo_t& info, const std::vector<std::string>& tables, long base) const;

    std::string dir;
    std::string failure;
    std::vector<std::string> skipped;
    std::vector<std::pair<std::uint64_t, std::string>> fileList;  // every snapshot's file, by number
    std::vector<snapshotInfo_t> good;
    std::vector<generation_t> generations;
    std::string pools[3];
    std::vector<std::uint64_t> poolHashes[3];
    std::uint64_t highest = 0;
};

}  // namespace vpdtool

#endif
