// The scan that every operation is built on: rewind the table, then visit its
// whole records in file order, one at a time, through one scratch record.
#ifndef TABLESCAN_H
#define TABLESCAN_H

#include <cstdint>
#include <cstring>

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

private:
    const char* bytes;
    Record& scratch;
};

// The lock that an operation holds on its table from its first read to its last
// read or write, so that no other process changes a record that it reads or stores.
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
template <typename Record, typename Visit>
scanResult_t scanTable(tableStream& table, Record& scratch, Visit visit)
{
    scanResult_t result = {0, false, false};
    table.rewind();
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

// What a query found: the first read met the end, nothing matched, or something did.
enum lookup_t { TABLE_EMPTY, NOT_FOUND, DELIVERED };

// Hands every record whose key fields match to deliver, whole, to the end of the table.
template <typename Record, typename Match, typename Deliver>
lookup_t deliverEveryMatch(tableStream& table, Match matches, Deliver deliver)
{
    Record scratch;
    bool delivered = false;
    const heldLock held(table, SCAN_LOCK);
    const scanResult_t scan = scanTable(table, scratch, [&](const scannedRecord<Record>& r, std::int64_t) {
        if (matches(r.keys())) {
            deliver(r.whole());
            delivered = true;
        }
        return true;
    });
    if (scan.records == 0)
        return TABLE_EMPTY;
    return delivered ? DELIVERED : NOT_FOUND;
}

// Assigns the first record whose key fields match to target and reads no further.
template <typename Record, typename Match>
lookup_t assignFirstMatch(tableStream& table, Match matches, Record& target)
{
    Record scratch;
    const heldLock held(table, SCAN_LOCK);
    const scanResult_t scan = scanTable(table, scratch, [&](const scannedRecord<Record>& r, std::int64_t) {
        if (!matches(r.keys()))
            return true;
        target = r.whole();
        return false;
    });
    if (scan.records == 0)
        return TABLE_EMPTY;
    return scan.stopped ? DELIVERED : NOT_FOUND;
}

#endif
