// The three tables as their files hold them, written down from the file format
// and not taken from the store, for the tests and the benchmarks alike.
#ifndef TABLEKINDS_H
#define TABLEKINDS_H

#include <cstddef>

#include "recordLayout.h"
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

    // Where each field of the record lies.
    const recordLayout::layout_t& (*layout)();
};

inline const tableKind_t SMA_KIND = {"sma",
                                     "sma_vpd.db",
                                     "smaTbl",
                                     recordLayout::sma::SIZE,
                                     SMA,
                                     true,
                                     recordLayout::sma::CEC_MTMS,
                                     recordLayout::sma::TIMESTAMP,
                                     SMA_TABLE,
                                     recordLayout::smaLayout};
inline const tableKind_t BPA_KIND = {"bpa",
                                     "bpa_vpd.db",
                                     "bpaTbl",
                                     recordLayout::bpa::SIZE,
                                     BPA,
                                     false,
                                     recordLayout::bpa::FRAME_MTMS,
                                     recordLayout::bpa::TIMESTAMP,
                                     BPA_TABLE,
                                     recordLayout::bpaLayout};
inline const tableKind_t CHASSIS_KIND = {"chassis",
                                         "chassis_vpd.db",
                                         "chassisTbl",
                                         recordLayout::chassis::SIZE,
                                         CHASSIS,
                                         false,
                                         recordLayout::chassis::SW_MTMS,
                                         recordLayout::chassis::TIMESTAMP,
                                         CHASSIS_TABLE,
                                         recordLayout::chassisLayout};
inline const tableKind_t* const ALL_KINDS[3] = {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND};

#endif
