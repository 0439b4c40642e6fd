// The scan that every operation is built on: rewind the table, then visit its
// whole records in file order, one at a time, through one scratch record.
#ifndef TABLESCAN_H
#define TABLESCAN_H

#include <cstdint>
#include <cstring>
#include <sched.h>
#include <vector>

#include "recordKeys.h"
#include "tableStream.h"

// One record of a scan where it stands in the table's buffer. A look-up compares
// its key fields in place, through the key-only view; the whole record is copied
// into the scratch record only for a record that is taken, so a record that does
// not match costs no copy of its bytes.
template <typename Record>
class scannedRecord {
public:
    scannedRecord(const char* at, Record& record) : bytes(at), scratch(record) {}
    // The key fields of this record, and no other field.
    recordKeys<Record> keys() const { return recordKeys<Record>(bytes); }
    // The scratch record holding every byte of this record.
    const Record& whole() const
    {
        std::memcpy(static_cast<void*>(&scratch), bytes, sizeof(Record));
        return scratch;
    }
    // Every byte of this record, added to the end of kept.
    void keepIn(std::vector<char>& kept) const { kept.insert(kept.end(), bytes, bytes + sizeof(Record)); }

private:
    const char* bytes;
    Record& scratch;
};

// The lock that an operation holds on its table from its first read to its last
// read or write, so that no other process changes a record that it reads or stores:
// a store always, a scan only when it cannot do without (readUndisturbed).
enum lockUse_t { SCAN_LOCK, STORE_LOCK };

class heldLock {
public:
    heldLock(tableStream& locked, lockUse_t use) : table(locked)
    {
        if (use == STORE_LOCK)
            table.lockForStore();
        else
            table.lockForScan();
    }
    ~heldLock() { table.unlock(); }
    heldLock(const heldLock&) = delete;
    heldLock& operator=(const heldLock&) = delete;

private:
    tableStream& table;
};

struct scanResult_t {
    std::int64_t records;  // whole records read and visited
    bool stopped;          // the visitor asked to stop at the last record visited
    bool readFailed;       // a read failed other than at the end of the file
};

// Calls visit(scanned, index) for each whole record until it returns false. A
// trailing partial record is never visited; a failed read ends the scan like the end.
// wholeTable: the visitor never stops early, so the reads may be large from the first.
template <typename Record, typename Visit>
scanResult_t scanTable(tableStream& table, Record& scratch, Visit visit, bool wholeTable = false)
{
    scanResult_t result = {0, false, false};
    table.rewind(wholeTable);
    while (const char* bytes = table.nextRecord(sizeof(Record))) {
        const std::int64_t index = result.records++;
        if (!visit(scannedRecord<Record>(bytes, scratch), index)) {
            result.stopped = true;
            return result;
        }
    }
    result.readFailed = table.readFailed();
    return result;
}

// Scans without a lock before a scan falls back on the shared lock, and the times
// it lets a store in its write finish first.
constexpr int UNLOCKED_SCANS = 3;
constexpr int WRITE_YIELDS = 16;

// Runs pass, a scan from the first record that keeps what it found to itself,
// until one pass read the table while no store wrote it. A pass takes no lock
// while the table's change counter says that no store wrote during it; after
// UNLOCKED_SCANS passes that a store disturbed, or where there is no counter to rely
// on (or a store stays in its write), one pass holds the shared lock. A writer thus
// waits for no reader but those few that lock, each for one scan. The pass runs
// on the file that the table's path names when the operation begins: a move that
// the change file announces is followed before the pass, and without a change
// file to rely on the name is looked at before the lock is taken.
template <typename Pass>
void readUndisturbed(tableStream& table, Pass pass)
{
    int scans = 0, yields = 0;
    while (scans < UNLOCKED_SCANS) {
        if (!table.beginUnlocked()) {
            // A store in its write is done in microseconds; one that stays odd is a
            // writer that died in its store, and the lock serves then.
            if (!table.storeWriting() || ++yields > WRITE_YIELDS)
                break;
            sched_yield();
            continue;
        }
        pass();
        ++scans;
        if (table.endUnlocked())
            return;
    }
    table.follow();
    const heldLock held(table, SCAN_LOCK);
    pass();
}

// What a query found: the first read met the end, nothing matched, or something did.
enum lookup_t { TABLE_EMPTY, NOT_FOUND, DELIVERED };

// Hands every record whose key fields match to deliver, whole, to the end of the
// table. A scan that a store disturbed is read again, so the records go to deliver
// only after a whole undisturbed scan; each scan starts from a copy of matches as
// it was given, which keeps a matcher with a memory (getCECmtms) from remembering
// a scan that did not count.
template <typename Record, typename Match, typename Deliver>
lookup_t deliverEveryMatch(tableStream& table, const Match& matches, Deliver deliver)
{
    Record scratch;
    std::vector<char> taken;
    scanResult_t scan = {0, false, false};
    readUndisturbed(table, [&] {
        Match matchesNow = matches;
        taken.clear();
        scan = scanTable(
            table, scratch,
            [&](const scannedRecord<Record>& r, std::int64_t) {
                if (matchesNow(r.keys()))
                    r.keepIn(taken);
                return true;
            },
            true);
    });
    for (std::size_t at = 0; at < taken.size(); at += sizeof(Record)) {
        std::memcpy(static_cast<void*>(&scratch), taken.data() + at, sizeof(Record));
        deliver(static_cast<const Record&>(scratch));
    }
    if (scan.records == 0)
        return TABLE_EMPTY;
    return taken.empty() ? NOT_FOUND : DELIVERED;
}

// Assigns the first record whose key fields match to target and reads no further.
template <typename Record, typename Match>
lookup_t assignFirstMatch(tableStream& table, Match matches, Record& target)
{
    Record scratch;
    scanResult_t scan = {0, false, false};
    readUndisturbed(table, [&] {
        scan = scanTable(table, scratch, [&](const scannedRecord<Record>& r, std::int64_t) {
            if (!matches(r.keys()))
                return true;
            r.whole();
            return false;
        });
    });
    if (scan.records == 0)
        return TABLE_EMPTY;
    if (!scan.stopped)
        return NOT_FOUND;
    target = scratch;
    return DELIVERED;
}

// Hands every whole record to deliver as it is read, under the shared lock: for
// a reader that cannot take back what it was handed (the dump prints each record).
template <typename Record, typename Deliver>
lookup_t deliverEveryRecordLocked(tableStream& table, Deliver deliver)
{
    Record scratch;
    table.follow();
    const heldLock held(table, SCAN_LOCK);
    const scanResult_t scan = scanTable(
        table, scratch,
        [&](const scannedRecord<Record>& r, std::int64_t) {
            deliver(r.whole());
            return true;
        },
        true);
    return scan.records == 0 ? TABLE_EMPTY : DELIVERED;
}

#endif
