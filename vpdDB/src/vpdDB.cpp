#include "vpdDB.h"

#include <cstdarg>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "cecKeys.h"
#include "recordText.h"
#include "storeChange.h"
#include "tableList.h"
#include "tableScan.h"
#include "tableStream.h"
#include "vpdTables.h"
#include "vpd_report.h"

namespace {

const loc_id_t NO_LOCATION;

// Reports print unsigned arguments as signed decimals: 4294967295 shows as -1.
int asSigned(uint value)
{
    return static_cast<int>(value);
}

// The chips of an SMA adapter: 1 has chips 0, 1, 4, 5; 2 has 2, 3, 6, 7; others none.
bool chipOfAdapter(unsigned int chip, uint adapter)
{
    if (adapter == 1)
        return chip == 0 || chip == 1 || chip == 4 || chip == 5;
    if (adapter == 2)
        return chip == 2 || chip == 3 || chip == 6 || chip == 7;
    return false;
}

bool sameFrameAndCage(loc_id_t id, uint frame, uint cage)
{
    return id.getFrame() == frame && id.getCage() == cage;
}

// The answer of a query from what its scan found, with its one report when it
// found nothing: emptyReport for an empty table, else the not-found text. The
// line is the query's own, where it calls for its answer.
int answer(lookup_t found, const char* entity, unsigned int line, const char* emptyReport, const char* notFoundFormat,
           ...) __attribute__((format(printf, 5, 6)));

int answer(lookup_t found, const char* entity, unsigned int line, const char* emptyReport, const char* notFoundFormat,
           ...)
{
    if (found == DELIVERED)
        return VPD_OK;
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, entity, NO_LOCATION, line, "%s", emptyReport);
        return VPD_NOT_FOUND;
    }
    va_list args;
    va_start(args, notFoundFormat);
    // va_start above sets args; the analyzer of clang 14 takes it for unset.
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    vtraceReport(TRACE_NOTIFY, entity, NO_LOCATION, line, notFoundFormat, args);
    va_end(args);
    return VPD_NOT_FOUND;
}

// Replaces the stored record of the location's key in place, or writes the record
// behind the last whole record (over the stray bytes of a trailing partial record).
template <typename Record>
int storeRecord(tableStream& table, const vpdTableInfo_t& info, loc_id_t loc_id, const void* vpd_data)
{
    Record scratch;
    std::int64_t match = -1;
    const std::uint32_t key = vpdRecordKey(info, loc_id);
    const heldLock held(table, STORE_LOCK);
    const scanResult_t scan = scanTable(table, scratch, [&](const scannedRecord<Record>& r, std::int64_t index) {
        if (vpdRecordKey(info, r.keys().getLocid()) != key)
            return true;
        match = index;
        return false;
    });
    // The record may stand behind the unreadable part; a second copy would break one record per location.
    if (scan.readFailed) {
        traceReport(SOFTWARE_ERR, "putVPD", loc_id, __LINE__, "Failed to read the %s", info.streamName);
        return VPD_FAILED;
    }
    const std::int64_t index = match >= 0 ? match : scan.records;
    if (!table.writeRecord(index * static_cast<std::int64_t>(sizeof(Record)), vpd_data, sizeof(Record))) {
        traceReport(SOFTWARE_ERR, "putVPD", loc_id, __LINE__, "Failed to write to the %s", info.streamName);
        return VPD_FAILED;
    }
    return VPD_OK;
}

// Prints the header line and every whole record of one table.
template <typename Record>
void dumpTable(tableStream& table, const char* header, const char* emptyReport)
{
    std::cout << header << std::endl;
    recordText text(std::cout);
    const lookup_t found = deliverEveryRecordLocked<Record>(table, [&](const Record& r) {
        text.format(r);
        text.writeTo(std::cout);
        std::cout << std::endl;
    });
    if (found == TABLE_EMPTY)
        traceReport(TRACE_NOTIFY, "showVPD", NO_LOCATION, __LINE__, "%s", emptyReport);
}

}  // namespace

// What the store adds to a table's descriptor: the member that holds its stream,
// and its record type, in the two operations that work on any table. It is the
// library's own and no part of its ABI.
struct __attribute__((visibility("hidden"))) vpdDB::storeTable {
    const vpdTableInfo_t& info;
    std::unique_ptr<tableStream> vpdDB::*stream;
    int (*store)(tableStream& table, const vpdTableInfo_t& info, loc_id_t loc_id, const void* vpd_data);
    void (*dump)(tableStream& table, const char* header, const char* emptyReport);
    const char* dumpHeader;
    const char* dumpEmptyReport;

    // The three in the order of vpdTables.
    static const storeTable tables[3];

    // The entry of a table of vpdTables; null for none.
    static const storeTable* of(const vpdTableInfo_t* info)
    {
        return info == nullptr ? nullptr : &tables[info - vpdTables];
    }
};

const vpdDB::storeTable vpdDB::storeTable::tables[3] = {
    {vpdTables[0], &vpdDB::chassisTbl, storeRecord<chassisVPD>, dumpTable<chassisVPD>,
     "show chassis table:", "The switch chassis table is empty "},
    {vpdTables[1], &vpdDB::bpaTbl, storeRecord<bpaVPD>, dumpTable<bpaVPD>,
     "show BPA table:", "The bpa table is empty "},
    {vpdTables[2], &vpdDB::smaTbl, storeRecord<smaVPD>, dumpTable<smaVPD>,
     "show SMA table:", "The sma table is empty "},
};

// ---- Lifecycle ----------------------------------------------------------------

vpdDB::vpdDB() : chassisTbl(new tableStream), bpaTbl(new tableStream), smaTbl(new tableStream)
{
    shareOneBuffer();
    const freshStoreChange change;  // no replacement of the store meanwhile, none left half done
    gethostname(vpd_hostname, sizeof vpd_hostname);
    vpd_hostname[sizeof vpd_hostname - 1] = '\0';  // a cut host name need not end in NUL
    // Every table is moved aside before the first is opened; a table that stays
    // where it is must not be opened, and the opens end at the first such table.
    const storeTable* notMovedAside = nullptr;
    for (const storeTable& table : storeTable::tables)
        if (!renameFiles(table) && notMovedAside == nullptr)
            notMovedAside = &table;
    openTables(true, notMovedAside);
}

vpdDB::vpdDB(int /*read*/) : chassisTbl(new tableStream), bpaTbl(new tableStream), smaTbl(new tableStream)
{
    shareOneBuffer();
    gethostname(vpd_hostname, sizeof vpd_hostname);
    vpd_hostname[sizeof vpd_hostname - 1] = '\0';
    openTables(false, nullptr);
}

vpdDB::~vpdDB()
{
    for (const storeTable& table : storeTable::tables)
        (this->*table.stream)->close();
}

// One operation of a store runs at a time and reads one table: its three tables
// read through one buffer, chassisTbl's, which is destroyed last.
void vpdDB::shareOneBuffer()
{
    bpaTbl->shareBufferWith(*chassisTbl);
    smaTbl->shareBufferWith(*chassisTbl);
}

// Moves one table file to its ".old" name, once no other process is in the middle
// of an operation on it. False when the table is there but was not moved: it must
// then be neither opened nor emptied, or its records are lost.
bool vpdDB::renameFiles(const storeTable& table)
{
    return moveTableAside(table.info.path, table.info.oldPath);
}

// Opens the tables in order switch chassis, BPA, SMA; the first that cannot be
// opened, or that was not moved aside, ends the construction, and the tables
// after it are not tried.
void vpdDB::openTables(bool fresh, const storeTable* notMovedAside)
{
    for (const storeTable& table : storeTable::tables) {
        tableStream& stream = *(this->*table.stream);
        const int slot = static_cast<int>(table.info.table);
        const bool opened = &table != notMovedAside && (fresh ? stream.openFresh(table.info.path, slot)
                                                              : stream.openReadOnly(table.info.path, slot));
        if (!opened) {
            traceReport(SOFTWARE_ERR, "vpdDB", NO_LOCATION, __LINE__, "Failed to open the %s", table.info.streamName);
            throw 1;
        }
    }
}

// ---- Storing a record ---------------------------------------------------------

int vpdDB::putVPD(loc_id_t loc_id, const void* vpd_data)
{
    const unsigned int type = loc_id.getType();
    const storeTable* table = storeTable::of(vpdTableOfType(type));
    if (table == nullptr) {
        traceReport(TRACE_NOTIFY, "putVPD", loc_id, __LINE__, "unknow type, %d\n", static_cast<int>(type));
        return VPD_FAILED;
    }
    if (vpd_data == nullptr) {
        traceReport(SOFTWARE_ERR, "putVPD", loc_id, __LINE__, "No VPD record given to store, type %d",
                    static_cast<int>(type));
        return VPD_FAILED;
    }
    return table->store(*(this->*table->stream), table->info, loc_id, vpd_data);
}

// ---- SMA table ----------------------------------------------------------------

int vpdDB::getCECmtms(std::list<loc_id_t>& id_list, std::list<mtms>& mtms_list)
{
    // The table's first record is listed without looking at id_list; every later one
    // only when no listed location, the caller's included, has its frame and cage.
    // The set holds exactly the frames and cages of id_list as it grows.
    cecKeys listed;
    for (const loc_id_t& id : id_list)
        listed.insert(id);
    bool first = true;
    // Each scan starts from its own copy of what was listed before the call.
    const auto newCEC = [listed = std::move(listed), first](const smaKeys& r) mutable {
        const bool unlisted = listed.insert(r.getLocid());
        if (!first)
            return unlisted;
        first = false;
        return true;
    };
    const lookup_t found = deliverEveryMatch<smaVPD>(*smaTbl, newCEC, [&](const smaVPD& r) {
        id_list.push_back(r.getLocid());
        mtms_list.push_back(r.getCECmtms());
    });
    // A table whose every CEC was listed before is no fruitless look-up.
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getCECmtms", NO_LOCATION, __LINE__, "The sma table is empty");
        return VPD_NOT_FOUND;
    }
    return VPD_OK;
}

int vpdDB::getSMAvpd(uint frame, uint cage, uint adapter, std::list<smaVPD>& vpd_list)
{
    const auto ofAdapter = [&](const smaKeys& r) {
        const loc_id_t id = r.getLocid();
        return sameFrameAndCage(id, frame, cage) && chipOfAdapter(id.getChip(), adapter);
    };
    const lookup_t found =
        deliverEveryMatch<smaVPD>(*smaTbl, ofAdapter, [&](const smaVPD& r) { vpd_list.push_back(r); });
    return answer(found, "getSMAvpd", __LINE__, "The sma table is empty",
                  "The specified frame %d, cage %d is not in the smaTbl", asSigned(frame), asSigned(cage));
}

int vpdDB::getCECtimestamp(time_t& cec_time)
{
    struct stat file_stat;
    if (stat(vpdTableOf(SMA_TABLE)->path, &file_stat) != 0) {
        traceReport(TRACE_NOTIFY, "getCECtimestamp", NO_LOCATION, __LINE__, "the file status is not available");
        return VPD_FAILED;
    }
    cec_time = file_stat.st_mtime;
    return VPD_OK;
}

// ---- BPA table ----------------------------------------------------------------

int vpdDB::getBPAvpdNW(uint network, std::list<bpaVPD>& bpa_list)
{
    const lookup_t found = deliverEveryMatch<bpaVPD>(
        *bpaTbl, [&](const bpaKeys& r) { return r.getLocid().getNetwork() == network; },
        [&](const bpaVPD& r) { bpa_list.push_back(r); });
    return answer(found, "getBPAvpdNW", __LINE__, "The bpa table is empty ",
                  "The specified network %d is not find in the bpaTbl", asSigned(network));
}

int vpdDB::getBPAvpd(uint frame, uint cage, bpaVPD& bpa_vpd)
{
    const lookup_t found = assignFirstMatch<bpaVPD>(
        *bpaTbl, [&](const bpaKeys& r) { return sameFrameAndCage(r.getLocid(), frame, cage); }, bpa_vpd);
    return answer(found, "getBPAvpd", __LINE__, "The bpa table is empty",
                  "The specified frame %d, cage %d is not find in the bpaTbl", asSigned(frame), asSigned(cage));
}

int vpdDB::getBPAvpd(mtms frame_mtms, bpaVPD& bpa_vpd)
{
    const lookup_t found = assignFirstMatch<bpaVPD>(
        *bpaTbl, [&](const bpaKeys& r) { return r.getMtms() == frame_mtms; }, bpa_vpd);
    return answer(found, "getBPAvpd", __LINE__, "The bpa table is empty",
                  "The specified mtms is not find in the bpaTbl");
}

// ---- Switch chassis table -----------------------------------------------------

int vpdDB::getSwitchvpd(uint frame, uint cage, chassisVPD& switch_vpd)
{
    const lookup_t found = assignFirstMatch<chassisVPD>(
        *chassisTbl, [&](const chassisKeys& r) { return sameFrameAndCage(r.getLocid(), frame, cage); }, switch_vpd);
    return answer(found, "getSwitchvpd", __LINE__, "The switch chassis table is empty",
                  "The specified frame %d, cage %d is not find in the chassisTable", asSigned(frame), asSigned(cage));
}

int vpdDB::getSwitchvpd(uint frame, std::list<chassisVPD>& vpd_list)
{
    const lookup_t found = deliverEveryMatch<chassisVPD>(
        *chassisTbl, [&](const chassisKeys& r) { return r.getLocid().getFrame() == frame; },
        [&](const chassisVPD& r) { vpd_list.push_back(r); });
    return answer(found, "getSwitchvpd", __LINE__, "The switch chassis table is empty",
                  "The specified frame %d is not find in the chassisTable", asSigned(frame));
}

int vpdDB::getSwitchvpdNW(uint network, std::list<chassisVPD>& vpd_list)
{
    const lookup_t found = deliverEveryMatch<chassisVPD>(
        *chassisTbl, [&](const chassisKeys& r) { return r.getLocid().getNetwork() == network; },
        [&](const chassisVPD& r) { vpd_list.push_back(r); });
    return answer(found, "getSwitchvpdNW", __LINE__, "The switch chassis table is empty",
                  "The specified network %d is not find in the chassisTable", asSigned(network));
}

int vpdDB::getSwitchvpd(mtms sw_mtms, chassisVPD& switch_vpd)
{
    const lookup_t found = assignFirstMatch<chassisVPD>(
        *chassisTbl, [&](const chassisKeys& r) { return r.getSWmtms() == sw_mtms; }, switch_vpd);
    return answer(found, "getSwitchvpd", __LINE__, "The switch chassis table is empty ",
                  "The specified switch mtms not find in the chassisTable");
}

int vpdDB::getSwitchmtms(uint frame, std::list<mtms>& switch_mtms)
{
    const lookup_t found = deliverEveryMatch<chassisVPD>(
        *chassisTbl, [&](const chassisKeys& r) { return r.getLocid().getFrame() == frame; },
        [&](const chassisVPD& r) { switch_mtms.push_back(r.getSWmtms()); });
    return answer(found, "getSwitchmtms", __LINE__, "The switch chassis table is empty",
                  "The specified frame %d is not in the chassis table", asSigned(frame));
}

// ---- Table dump ---------------------------------------------------------------

int vpdDB::showVPD(table_t table_name)
{
    if (const storeTable* table = storeTable::of(vpdTableOf(table_name))) {
        table->dump(*(this->*table->stream), table->dumpHeader, table->dumpEmptyReport);
        return VPD_OK;
    }
    traceReport(TRACE_NOTIFY, "showVPD", NO_LOCATION, __LINE__, "unknown table name %d", static_cast<int>(table_name));
    return VPD_OK;
}
