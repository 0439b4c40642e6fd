// The generated tables of the benchmarks: record i of each kind, written straight to
// the table files of the benchmark store's data directory.
#ifndef BENCHTABLES_H
#define BENCHTABLES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vpdDB.h"
#include "vpdTables.h"

// The benchmarks' tables are the store's own: name, file and record size.
typedef vpdTableInfo_t tableKind_t;

extern const tableKind_t& SMA_KIND;
extern const tableKind_t& BPA_KIND;
extern const tableKind_t& CHASSIS_KIND;

// Record i of a generated table. SMA: eight chips per CEC, 256 CECs per frame.
// BPA and switch chassis: 32 cages per frame. Networks 0 to 3 by frame, so that
// network 5 and frame 4095 name no record of any generated table.
loc_id_t locationOf(const tableKind_t& kind, std::int64_t i);
smaVPD smaRecord(std::int64_t i);
bpaVPD bpaRecord(std::int64_t i);
chassisVPD chassisRecord(std::int64_t i);
// Writes the bytes of record i of the kind to out (recordSize bytes).
void makeRecord(const tableKind_t& kind, std::int64_t i, void* out);

const unsigned int MISSING_NETWORK = 5;
const unsigned int MISSING_FRAME = 4095;

std::string dataDir();
std::string tablePath(const tableKind_t& kind);

// Makes the data directory with three table files (empty where none is).
void prepareDataDir();
// Leaves records 0 to n - 1 in the table file, writing it only when the benchmarks
// did not leave exactly those there before.
void ensureTable(const tableKind_t& kind, std::int64_t n);
// Writes records 0 to n - 1 into the table file, whatever it held.
void writeTable(const tableKind_t& kind, std::int64_t n);
// Cuts the table file to n records.
void truncateTable(const tableKind_t& kind, std::int64_t n);
// A fresh store was opened: every table is empty now.
void tablesEmptied();
// The benchmark changed the table file in a way ensureTable cannot know.
void tableChanged(const tableKind_t& kind);

// The table sizes the benchmarks run on: 10^3 to 10^6 SMA records, 10^3 to 10^5 of
// the two large kinds.
std::vector<std::int64_t> tableSizes(const tableKind_t& kind);
// "group/kind/operation/records", the name the report reads.
std::string benchName(const char* group, const tableKind_t& kind, const std::string& operation, std::int64_t n);

// The store's own scan of the whole table with nothing to deliver, timed: the
// reference that the store and SQLite benchmarks measure their operations against.
double fullScanSeconds(vpdDB& db, const tableKind_t& kind);

// Fails the program with a message: a benchmark whose operation did not do its
// work measures nothing.
void require(bool condition, const char* what);

#endif
