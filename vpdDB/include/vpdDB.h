// The VPD store of the switch fabric: three flat files of fixed-size records, one
// per kind of record (switch chassis, BPA, SMA), with no index and no cache.
// Every operation scans its table from the first record on; a store is used from
// one thread at a time. Advisory locks on the table files keep the operations of
// several processes apart (a scan shares its table, a store holds it alone).
#ifndef VPDDB_H
#define VPDDB_H

#include <ctime>
#include <list>
#include <memory>

#include "Traceit.h"
#include "bpaVPD.h"
#include "chassisVPD.h"
#include "fru_stanza.h"
#include "locid.h"
#include "mtms.h"
#include "rtk_const.h"
#include "smaVPD.h"
#include "vpd_export.h"

class tableStream;

// The table that showVPD prints.
enum table_t : int { SMA_TABLE = 1, CHASSIS_TABLE = 2, BPA_TABLE = 3 };

// Results of the operations, the values of the int they return. Not found is not
// failure: VPD_NOT_FOUND means the table is empty or holds no matching record,
// VPD_FAILED that the store could not do what was asked. Every failure and every
// empty or fruitless result also sends one trace report.
//
// A read that fails in the middle of a table ends the scan there, as the end of
// the table would: a query answers from the records before it (VPD_OK, or
// VPD_NOT_FOUND when none of them matched), showVPD prints them, and putVPD writes
// nothing and gives VPD_FAILED, since the record may stand behind the unreadable part.
enum vpdResult_t : int { VPD_OK = 0, VPD_NOT_FOUND = 4, VPD_FAILED = -1 };

class VPD_EXPORT vpdDB {
public:
    // Fresh store: each existing table is first moved to its name with ".old"
    // appended (replacing the previous ".old"), then all three are created empty
    // for reading and writing. Throws int 1, after one "Failed to open the ..."
    // report, when a table cannot be opened or an existing one cannot be moved aside.
    vpdDB();
    // Read-only store on the tables as they are; the argument is not used. Throws
    // int 1, after one "Failed to open the ..." report, when a table cannot be opened.
    explicit vpdDB(int read);
    // Closes the three tables.
    ~vpdDB();
    vpdDB(const vpdDB&) = delete;
    vpdDB& operator=(const vpdDB&) = delete;

    // Stores the record at vpd_data (a smaVPD, bpaVPD or chassisVPD, as the type of
    // loc_id says) in its table: over the stored record of the same frame and cage
    // (and chip, for SMA), or after the last whole record. The caller's bytes are
    // written unchanged. Returns VPD_OK when the record is on file, VPD_FAILED when
    // it is not: a type with no table, a null vpd_data, a failed read or write
    // (every store on a read-only store).
    int putVPD(loc_id_t loc_id, const void* vpd_data);

    // Appends one location and one type-model-serial per CEC (frame and cage) of the
    // SMA table, each CEC by its first record, skipping CECs already in id_list.
    // Returns VPD_OK, or VPD_NOT_FOUND for an empty table.
    int getCECmtms(std::list<loc_id_t>& id_list, std::list<mtms>& mtms_list);
    // Appends a copy of each SMA record of the CEC whose chip belongs to the adapter
    // (1: chips 0, 1, 4, 5; 2: chips 2, 3, 6, 7). Returns VPD_OK, or VPD_NOT_FOUND
    // when none was appended.
    int getSMAvpd(uint frame, uint cage, uint adapter, std::list<smaVPD>& vpd_list);
    // Sets cec_time to the modification time of the SMA table file. Returns VPD_OK,
    // or VPD_FAILED (cec_time unchanged) when the file's status cannot be had.
    int getCECtimestamp(time_t& cec_time);

    // Appends a copy of every BPA record of the network. Returns VPD_OK, or
    // VPD_NOT_FOUND when none matched.
    int getBPAvpdNW(uint network, std::list<bpaVPD>& bpa_list);
    // Assigns the first BPA record of the frame and cage to bpa_vpd. Returns VPD_OK,
    // or VPD_NOT_FOUND with bpa_vpd untouched.
    int getBPAvpd(uint frame, uint cage, bpaVPD& bpa_vpd);
    // Assigns the first BPA record of the frame type-model-serial to bpa_vpd.
    // Returns VPD_OK, or VPD_NOT_FOUND with bpa_vpd untouched.
    int getBPAvpd(mtms frame_mtms, bpaVPD& bpa_vpd);

    // Assigns the first switch chassis record of the frame and cage to switch_vpd.
    // Returns VPD_OK, or VPD_NOT_FOUND with switch_vpd untouched.
    int getSwitchvpd(uint frame, uint cage, chassisVPD& switch_vpd);
    // Appends a copy of every switch chassis record of the frame. Returns VPD_OK,
    // or VPD_NOT_FOUND.
    int getSwitchvpd(uint frame, std::list<chassisVPD>& vpd_list);
    // Appends a copy of every switch chassis record of the network. Returns VPD_OK,
    // or VPD_NOT_FOUND.
    int getSwitchvpdNW(uint network, std::list<chassisVPD>& vpd_list);
    // Assigns the first switch chassis record of the switch type-model-serial.
    // Returns VPD_OK, or VPD_NOT_FOUND with switch_vpd untouched.
    int getSwitchvpd(mtms sw_mtms, chassisVPD& switch_vpd);
    // Appends the type-model-serial of every switch chassis of the frame. Returns
    // VPD_OK, or VPD_NOT_FOUND.
    int getSwitchmtms(uint frame, std::list<mtms>& switch_mtms);

    // Prints a header line and every whole record of the table to standard output.
    // Returns VPD_OK, also for an empty table or an unknown table value (both reported).
    int showVPD(table_t table_name);

    // The lists above are only ever appended to, never cleared.

private:
    // One table as the store works on it: its descriptor, its stream and its
    // record type (vpdDB.cpp).
    struct storeTable;

    VPD_PRIVATE void shareOneBuffer();
    VPD_PRIVATE bool renameFiles(const storeTable& table);
    VPD_PRIVATE void openTables(bool fresh, const storeTable* notMovedAside);

    std::unique_ptr<tableStream> chassisTbl;
    std::unique_ptr<tableStream> bpaTbl;
    std::unique_ptr<tableStream> smaTbl;
};

// Process-wide objects shared by every store: the trace object, the host name
// that each report carries, and the text of the latest report.
VPD_EXPORT extern Traceit vpd_tr;
VPD_EXPORT extern char vpd_hostname[255];
VPD_EXPORT extern char trace_msg[256];

#endif
