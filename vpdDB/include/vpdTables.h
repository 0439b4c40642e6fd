// The store's tables as a tool sees them, beside the classic interface of vpdDB.h:
// where each table lives and what its key is, every whole record of a table in
// file order, and replacing the whole store at once. The classic interface is
// unchanged; this one is for programs that read or rebuild whole tables (vpdtool).
#ifndef VPDTABLES_H
#define VPDTABLES_H

#include <cstddef>
#include <cstdint>

#include "locid.h"
#include "vpdDB.h"
#include "vpd_export.h"

// One table of the store.
struct vpdTableInfo_t {
    table_t table;           // its showVPD value
    dev_type_t type;         // the location type of its records
    const char* kind;        // "chassis", "bpa", "sma"
    const char* streamName;  // "chassisTbl", "bpaTbl", "smaTbl": its name in the reports
    const char* path;        // "<data directory>/chassis_vpd.db", ...
    const char* oldPath;     // the previous generation, path with ".old" appended
    std::size_t recordSize;  // 2284, 1508, 160
    bool keyHasChip;         // its key is frame, cage and chip (SMA), not frame and cage alone
    // Where a replacement of the store stages this table: the new table, path with
    // ".new" appended, and a second name of the live table, path with ".old.new"
    // appended, that becomes its ".old". Either left behind tells of an interrupted load.
    const char* newPath;
    const char* oldNewPath;
};

// How many tables the store has, and each of them by its index, 0 to
// vpdTableCount() - 1, in the order in which the store opens them: switch
// chassis, BPA, SMA. The count is no part of the interface: a program that
// walks the tables this way takes a further table as it comes.
VPD_EXPORT std::size_t vpdTableCount();
VPD_EXPORT const vpdTableInfo_t& vpdTableAt(std::size_t index);

// The tables in that order, for a range-for loop: for (const vpdTableInfo_t& t : vpdAllTables()).
struct vpdAllTables {
    const vpdTableInfo_t* begin() const { return &vpdTableAt(0); }
    const vpdTableInfo_t* end() const { return begin() + vpdTableCount(); }
};

// The index of a table, as vpdTableAt takes it.
inline std::size_t vpdTableIndex(const vpdTableInfo_t& table)
{
    return static_cast<std::size_t>(&table - &vpdTableAt(0));
}
// The table of a showVPD value, or of a location type (SMA, BPA, CHASSIS); null for any other.
VPD_EXPORT const vpdTableInfo_t* vpdTableOf(table_t table);
VPD_EXPORT const vpdTableInfo_t* vpdTableOfType(unsigned int type);
// The data directory compiled into the library.
VPD_EXPORT const char* vpdDataDir();

// The store keeps one record per key: frame and cage, and the chip as well in the
// SMA table. Two locations are the same record of the table when their keys are equal.
VPD_EXPORT std::uint32_t vpdRecordKey(const vpdTableInfo_t& table, loc_id_t location);

// Reads one table file (or its ".old" generation) from its first record on, never
// writing it: every whole record once, in file order.
class VPD_EXPORT vpdTableReader {
public:
    explicit vpdTableReader(const vpdTableInfo_t& table, bool old = false);
    ~vpdTableReader();
    vpdTableReader(const vpdTableReader&) = delete;
    vpdTableReader& operator=(const vpdTableReader&) = delete;

    // False when the file cannot be opened or is no regular file; error() says why.
    bool isOpen() const;
    // The next whole record (recordSize bytes), valid until the next call; null at the
    // end of the table and after a failed read (readFailed, error() says why).
    const void* next();
    bool readFailed() const;
    std::uint64_t records() const;     // whole records delivered so far
    std::uint64_t strayBytes() const;  // after the end: bytes of a trailing partial record
    const char* error() const;         // the system's reason, "" when there is none

private:
    struct state;
    state* s;
};

// Where the changes of the whole store stand, as the next replacement finds them.
// A replacement (and a fresh store's construction) holds the store's lock file,
// vpdStoreLockPath(), while it works; one that was stopped once its new tables
// were whole on the disk left its journal, vpdStoreJournalPath(), naming them.
enum vpdStoreChange_t {
    VPD_STORE_SETTLED = 0,         // no change in progress and none interrupted
    VPD_STORE_CHANGING = 1,        // a process holds the lock and is changing the store now
    VPD_STORE_INTERRUPTED = 2,     // one was stopped before its commit: the next removes what it staged
    VPD_STORE_HALF_COMMITTED = 3,  // one was stopped while it put its tables in place: the next finishes it
};
// Reads only; a change that begins or ends meanwhile may be seen either way.
VPD_EXPORT vpdStoreChange_t vpdStoreChangeState();
VPD_EXPORT const char* vpdStoreLockPath();
VPD_EXPORT const char* vpdStoreJournalPath();

// A new generation of the whole store, written beside the live tables and put in
// their place at once by commit(). Until commit() no live table and no ".old"
// copy changes; a replacement destroyed without a commit removes what it wrote.
// One replacement of the store at a time, across processes: a replacement holds
// the store's lock from its construction to its destruction, and first finishes
// or undoes a replacement that was interrupted (recovery() says which).
class VPD_EXPORT vpdStoreReplacement {
public:
    // How long a replacement waits for another one in progress to end.
    static constexpr long DEFAULT_WAIT_MILLISECONDS = 10000;
    vpdStoreReplacement();
    // Waits up to waitMilliseconds; when the other one has not ended by then, the
    // replacement fails (error() says so) and changes nothing.
    explicit vpdStoreReplacement(long waitMilliseconds);
    ~vpdStoreReplacement();
    vpdStoreReplacement(const vpdStoreReplacement&) = delete;
    vpdStoreReplacement& operator=(const vpdStoreReplacement&) = delete;

    // Adds the record (recordSize bytes) after the records added to its table before.
    // False after the first failure, which error() names with the table and the reason.
    bool append(const vpdTableInfo_t& table, const void* record);
    // Writes out and syncs the new tables and the directory, then, table by table, makes
    // each live table its ".old" generation and the new one the live table by renames,
    // so that a live name never goes missing and never names part of a table. False,
    // with error(), when it failed; before the first rename, nothing has changed.
    // A commit that fails among its renames leaves its journal: the next
    // replacement, or a fresh store, puts the remaining tables in place.
    bool commit();
    const char* error() const;
    // What the replacement did first of an interrupted one: "" when there was none,
    // else a sentence that says it was finished or undone.
    const char* recovery() const;

private:
    struct state;
    state* s;
};

#endif
