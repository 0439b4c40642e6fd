// The scan that every operation is built on: rewind the table, then read its
// whole records in file order, one at a time, into one scratch record.
#ifndef TABLESCAN_H
#define TABLESCAN_H

#include <cstdint>

#include "tableStream.h"

struct scanResult_t {
    std::int64_t records;  // whole records read and visited
    bool stopped;          // the visitor asked to stop at the last record visited
    bool readFailed;       // a read failed other than at the end of the file
};

// Calls visit(record, index) for each whole record until it returns false. A
// trailing partial record is never visited; a failed read ends the scan like the end.
template <typename Record, typename Visit>
scanResult_t scanTable(tableStream& table, Record& record, Visit visit)
{
    scanResult_t result = {0, false, false};
    table.rewind();
    while (table.readRecord(&record, sizeof record)) {
        const std::int64_t index = result.records++;
        if (!visit(record, index)) {
            result.stopped = true;
            return result;
        }
    }
    result.readFailed = table.readFailed();
    return result;
}

// What a query found: the first read met the end, nothing matched, or something did.
enum lookup_t { TABLE_EMPTY, NOT_FOUND, DELIVERED };

// Hands every record that matches to deliver, to the end of the table.
template <typename Record, typename Match, typename Deliver>
lookup_t deliverEveryMatch(tableStream& table, Match matches, Deliver deliver)
{
    Record record;
    bool delivered = false;
    const scanResult_t scan = scanTable(table, record, [&](const Record& r, std::int64_t) {
        if (matches(r)) {
            deliver(r);
            delivered = true;
        }
        return true;
    });
    if (scan.records == 0)
        return TABLE_EMPTY;
    return delivered ? DELIVERED : NOT_FOUND;
}

// Assigns the first record that matches to target and reads no further.
template <typename Record, typename Match>
lookup_t assignFirstMatch(tableStream& table, Match matches, Record& target)
{
    Record record;
    const scanResult_t scan = scanTable(table, record, [&](const Record& r, std::int64_t) { return !matches(r); });
    if (scan.records == 0)
        return TABLE_EMPTY;
    if (!scan.stopped)
        return NOT_FOUND;
    target = record;
    return DELIVERED;
}

#endif
