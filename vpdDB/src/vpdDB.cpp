#include "vpdDB.h"

#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "cecKeys.h"
#include "recordText.h"
#include "tableScan.h"
#include "vpdTables.h"
#include "vpd_report.h"

#ifndef VPD_DATA_DIR
#error "VPD_DATA_DIR, the directory of the three tables, is set by the build"
#endif

namespace {

const char chassisPath[] = VPD_DATA_DIR "/chassis_vpd.db";
const char bpaPath[] = VPD_DATA_DIR "/bpa_vpd.db";
const char smaPath[] = VPD_DATA_DIR "/sma_vpd.db";

// renameFiles builds "<path>.old" in buffers of this size.
const std::size_t NAME_BUFFER = 128;
static_assert(sizeof chassisPath + 4 <= NAME_BUFFER && sizeof bpaPath + 4 <= NAME_BUFFER &&
                  sizeof smaPath + 4 <= NAME_BUFFER,
              "the data directory is too long for the .old names");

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
        return -1;
    }
    const std::int64_t index = match >= 0 ? match : scan.records;
    if (!table.writeRecord(index * static_cast<std::int64_t>(sizeof(Record)), vpd_data, sizeof(Record))) {
        traceReport(SOFTWARE_ERR, "putVPD", loc_id, __LINE__, "Failed to write to the %s", info.streamName);
        return -1;
    }
    return 0;
}

// Prints the header line and every whole record of one table.
template <typename Record>
void dumpTable(tableStream& table, const char* header, const char* emptyMessage)
{
    std::cout << header << std::endl;
    recordText text(std::cout);
    const lookup_t found = deliverEveryMatch<Record>(
        table, [](const Record&) { return true; },
        [&](const Record& r) {
            text.format(r);
            text.writeTo(std::cout);
            std::cout << std::endl;
        });
    if (found == TABLE_EMPTY)
        traceReport(TRACE_NOTIFY, "showVPD", NO_LOCATION, __LINE__, "%s", emptyMessage);
}

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------

vpdDB::vpdDB()
{
    gethostname(vpd_hostname, sizeof vpd_hostname);
    vpd_hostname[sizeof vpd_hostname - 1] = '\0';  // a cut host name need not end in NUL
    // All three renames come before the first open.
    const bool may_open[3] = {renameFiles(chassisPath), renameFiles(bpaPath), renameFiles(smaPath)};
    openTables(true, may_open);
}

vpdDB::vpdDB(int /*read*/)
{
    gethostname(vpd_hostname, sizeof vpd_hostname);
    vpd_hostname[sizeof vpd_hostname - 1] = '\0';
    const bool may_open[3] = {true, true, true};
    openTables(false, may_open);
}

vpdDB::~vpdDB()
{
    chassisTbl.close();
    bpaTbl.close();
    smaTbl.close();
}

// Moves a readable table to its ".old" name, once no other process is in the middle
// of an operation on it. False when a table is there but was not moved: it must then
// be neither opened nor emptied, or its records are lost.
bool vpdDB::renameFiles(const char* table_name)
{
    char fileName[NAME_BUFFER];
    char oldfileName[NAME_BUFFER];
    std::snprintf(fileName, sizeof fileName, "%s", table_name);
    std::snprintf(oldfileName, sizeof oldfileName, "%s.old", table_name);
    return moveTableAside(fileName, oldfileName);
}

// Opens the tables in order switch chassis, BPA, SMA; the first that cannot be
// opened ends the construction, and the tables after it are not tried.
void vpdDB::openTables(bool fresh, const bool may_open[3])
{
    struct {
        tableStream& stream;
        const char* path;
        const char* name;
    } const tables[3] = {
        {chassisTbl, chassisPath, "chassisTbl"}, {bpaTbl, bpaPath, "bpaTbl"}, {smaTbl, smaPath, "smaTbl"}};
    for (int i = 0; i < 3; ++i) {
        const bool opened = may_open[i] && (fresh ? tables[i].stream.openFresh(tables[i].path)
                                                  : tables[i].stream.openReadOnly(tables[i].path));
        if (!opened) {
            traceReport(SOFTWARE_ERR, "vpdDB", NO_LOCATION, __LINE__, "Failed to open the %s", tables[i].name);
            throw 1;
        }
    }
}

// ---- Storing a record ---------------------------------------------------------

int vpdDB::putVPD(loc_id_t loc_id, const void* vpd_data)
{
    const unsigned int type = loc_id.getType();
    if (type != SMA && type != BPA && type != CHASSIS) {
        traceReport(TRACE_NOTIFY, "putVPD", loc_id, __LINE__, "unknow type, %d\n", static_cast<int>(type));
        return -1;
    }
    if (vpd_data == nullptr) {
        traceReport(SOFTWARE_ERR, "putVPD", loc_id, __LINE__, "No VPD record given to store, type %d",
                    static_cast<int>(type));
        return -1;
    }
    if (type == SMA)
        return storeRecord<smaVPD>(smaTbl, *vpdTableOf(SMA_TABLE), loc_id, vpd_data);
    if (type == BPA)
        return storeRecord<bpaVPD>(bpaTbl, *vpdTableOf(BPA_TABLE), loc_id, vpd_data);
    return storeRecord<chassisVPD>(chassisTbl, *vpdTableOf(CHASSIS_TABLE), loc_id, vpd_data);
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
    const auto newCEC = [&](const smaVPD& r) {
        const bool unlisted = listed.insert(r.getLocid());
        if (!first)
            return unlisted;
        first = false;
        return true;
    };
    const lookup_t found = deliverEveryMatch<smaVPD>(smaTbl, newCEC, [&](const smaVPD& r) {
        id_list.push_back(r.getLocid());
        mtms_list.push_back(r.getCECmtms());
    });
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getCECmtms", NO_LOCATION, __LINE__, "The sma table is empty");
        return 4;
    }
    return 0;
}

int vpdDB::getSMAvpd(uint frame, uint cage, uint adapter, std::list<smaVPD>& vpd_list)
{
    const lookup_t found = deliverEveryMatch<smaVPD>(
        smaTbl,
        [&](const smaVPD& r) {
            const loc_id_t id = r.getLocid();
            return sameFrameAndCage(id, frame, cage) && chipOfAdapter(id.getChip(), adapter);
        },
        [&](const smaVPD& r) { vpd_list.push_back(r); });
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getSMAvpd", NO_LOCATION, __LINE__, "The sma table is empty");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getSMAvpd", NO_LOCATION, __LINE__,
                    "The specified frame %d, cage %d is not in the smaTbl", asSigned(frame), asSigned(cage));
        return 4;
    }
    return 0;
}

int vpdDB::getCECtimestamp(time_t& cec_time)
{
    struct stat file_stat;
    if (stat(smaPath, &file_stat) != 0) {
        traceReport(TRACE_NOTIFY, "getCECtimestamp", NO_LOCATION, __LINE__, "the file status is not available");
        return -1;
    }
    cec_time = file_stat.st_mtime;
    return 0;
}

// ---- BPA table ----------------------------------------------------------------

int vpdDB::getBPAvpdNW(uint network, std::list<bpaVPD>& bpa_list)
{
    const lookup_t found = deliverEveryMatch<bpaVPD>(
        bpaTbl, [&](const bpaVPD& r) { return r.getLocid().getNetwork() == network; },
        [&](const bpaVPD& r) { bpa_list.push_back(r); });
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getBPAvpdNW", NO_LOCATION, __LINE__, "The bpa table is empty ");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getBPAvpdNW", NO_LOCATION, __LINE__,
                    "The specified network %d is not find in the bpaTbl", asSigned(network));
        return 4;
    }
    return 0;
}

int vpdDB::getBPAvpd(uint frame, uint cage, bpaVPD& bpa_vpd)
{
    const lookup_t found = assignFirstMatch<bpaVPD>(
        bpaTbl, [&](const bpaVPD& r) { return sameFrameAndCage(r.getLocid(), frame, cage); }, bpa_vpd);
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getBPAvpd", NO_LOCATION, __LINE__, "The bpa table is empty");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getBPAvpd", NO_LOCATION, __LINE__,
                    "The specified frame %d, cage %d is not find in the bpaTbl", asSigned(frame), asSigned(cage));
        return 4;
    }
    return 0;
}

int vpdDB::getBPAvpd(mtms frame_mtms, bpaVPD& bpa_vpd)
{
    const lookup_t found = assignFirstMatch<bpaVPD>(
        bpaTbl, [&](const bpaVPD& r) { return r.getMtms() == frame_mtms; }, bpa_vpd);
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getBPAvpd", NO_LOCATION, __LINE__, "The bpa table is empty");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getBPAvpd", NO_LOCATION, __LINE__, "The specified mtms is not find in the bpaTbl");
        return 4;
    }
    return 0;
}

// ---- Switch chassis table -----------------------------------------------------

int vpdDB::getSwitchvpd(uint frame, uint cage, chassisVPD& switch_vpd)
{
    const lookup_t found = assignFirstMatch<chassisVPD>(
        chassisTbl, [&](const chassisVPD& r) { return sameFrameAndCage(r.getLocid(), frame, cage); }, switch_vpd);
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getSwitchvpd", NO_LOCATION, __LINE__, "The switch chassis table is empty");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getSwitchvpd", NO_LOCATION, __LINE__,
                    "The specified frame %d, cage %d is not find in the chassisTable", asSigned(frame), asSigned(cage));
        return 4;
    }
    return 0;
}

int vpdDB::getSwitchvpd(uint frame, std::list<chassisVPD>& vpd_list)
{
    const lookup_t found = deliverEveryMatch<chassisVPD>(
        chassisTbl, [&](const chassisVPD& r) { return r.getLocid().getFrame() == frame; },
        [&](const chassisVPD& r) { vpd_list.push_back(r); });
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getSwitchvpd", NO_LOCATION, __LINE__, "The switch chassis table is empty");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getSwitchvpd", NO_LOCATION, __LINE__,
                    "The specified frame %d is not find in the chassisTable", asSigned(frame));
        return 4;
    }
    return 0;
}

int vpdDB::getSwitchvpdNW(uint network, std::list<chassisVPD>& vpd_list)
{
    const lookup_t found = deliverEveryMatch<chassisVPD>(
        chassisTbl, [&](const chassisVPD& r) { return r.getLocid().getNetwork() == network; },
        [&](const chassisVPD& r) { vpd_list.push_back(r); });
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getSwitchvpdNW", NO_LOCATION, __LINE__, "The switch chassis table is empty");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getSwitchvpdNW", NO_LOCATION, __LINE__,
                    "The specified network %d is not find in the chassisTable", asSigned(network));
        return 4;
    }
    return 0;
}

int vpdDB::getSwitchvpd(mtms sw_mtms, chassisVPD& switch_vpd)
{
    const lookup_t found = assignFirstMatch<chassisVPD>(
        chassisTbl, [&](const chassisVPD& r) { return r.getSWmtms() == sw_mtms; }, switch_vpd);
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getSwitchvpd", NO_LOCATION, __LINE__, "The switch chassis table is empty ");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getSwitchvpd", NO_LOCATION, __LINE__,
                    "The specified switch mtms not find in the chassisTable");
        return 4;
    }
    return 0;
}

int vpdDB::getSwitchmtms(uint frame, std::list<mtms>& switch_mtms)
{
    const lookup_t found = deliverEveryMatch<chassisVPD>(
        chassisTbl, [&](const chassisVPD& r) { return r.getLocid().getFrame() == frame; },
        [&](const chassisVPD& r) { switch_mtms.push_back(r.getSWmtms()); });
    if (found == TABLE_EMPTY) {
        traceReport(TRACE_NOTIFY, "getSwitchmtms", NO_LOCATION, __LINE__, "The switch chassis table is empty");
        return 4;
    }
    if (found == NOT_FOUND) {
        traceReport(TRACE_NOTIFY, "getSwitchmtms", NO_LOCATION, __LINE__,
                    "The specified frame %d is not in the chassis table", asSigned(frame));
        return 4;
    }
    return 0;
}

// ---- Table dump ---------------------------------------------------------------

int vpdDB::showVPD(table_t table_name)
{
    switch (table_name) {
    case SMA_TABLE:
        dumpTable<smaVPD>(smaTbl, "show SMA table:", "The sma table is empty ");
        break;
    case CHASSIS_TABLE:
        dumpTable<chassisVPD>(chassisTbl, "show chassis table:", "The switch chassis table is empty ");
        break;
    case BPA_TABLE:
        dumpTable<bpaVPD>(bpaTbl, "show BPA table:", "The bpa table is empty ");
        break;
    default:
        traceReport(TRACE_NOTIFY, "showVPD", NO_LOCATION, __LINE__, "unknown table name %d",
                    static_cast<int>(table_name));
        break;
    }
    return 0;
}
