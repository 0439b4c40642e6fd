// The three tables as their files hold them, written down from the file format
// and not taken from the store, for the tests and the benchmarks alike.
#ifndef TABLEKINDS_H
#define TABLEKINDS_H

#include <cstddef>

#include "vpdDB.h"

// One table as its file holds it.
struct tableKind_t {
    const char* name;         // "sma", "bpa", "chassis": for test names and figures
    const char* file;         // file name in the data directory
    const char* stream;       // the stream's name in the store's reports ("smaTbl")
    std::size_t size;         // record size on file
    unsigned int type;        // dev_type_t that routes a record to the table
    bool chipInKey;           // an SMA record is one chip; a BPA or chassis record is one cage
    std::size_t mtmsAt;       // offset of the record's type-model-serial (CEC, frame, switch)
    std::size_t timestampAt;  // offset of the 28 timestamp bytes
    table_t table;            // what showVPD takes
};

inline const tableKind_t SMA_KIND = {"sma", "sma_vpd.db", "smaTbl", 160, SMA, true, 108, 132, SMA_TABLE};
inline const tableKind_t BPA_KIND = {"bpa", "bpa_vpd.db", "bpaTbl", 1508, BPA, false, 32, 4, BPA_TABLE};
inline const tableKind_t CHASSIS_KIND = {"chassis", "chassis_vpd.db", "chassisTbl", 2284, CHASSIS, false, 4,
                                         2256,      CHASSIS_TABLE};
inline const tableKind_t* const ALL_KINDS[3] = {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND};

#endif
