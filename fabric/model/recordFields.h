// Every field of a record under its path in the inventory document: the FRU
// slots ("sma_fru", "riser[3].riser_fru", "bpr1_fru[1]"), the type-model-serial
// ("cec_mtms", "sw_mtms", "frame_mtms"), the neighbour fields ("neighbor_id",
// "riser[3].nbr1", "riser[3].port1") and the timestamp. The comparison of two
// generations, find, history and check read records through it.
#ifndef VPDFABRIC_RECORDFIELDS_H
#define VPDFABRIC_RECORDFIELDS_H

#include <cstddef>
#include <string>
#include <vector>

#include "fabric.h"
#include "vpdTables.h"

namespace vpdtool {

// The text of a field: its bytes up to the first NUL, at most capacity.
std::string fieldText(const char* field, std::size_t capacity);

// One FRU slot of a record. A part is present in the slot when its serial is not empty.
struct fruSlot_t {
    const char* name;
    fru_stanza fru;

    std::string serial() const { return fieldText(fru.getSN(), fru_stanza::SN_CAP); }
};

// A neighbour field: a location (nbr1, neighbor_id) or a riser's port.
struct neighbourField_t {
    const char* name;
    bool isPort;
    loc_id_t location;
    int port;
};

// The seven texts of a FRU stanza by their member names ("ds", "pn", ...), and
// the names of those that differ between two stanzas, in field order.
std::vector<std::string> fruFieldsThatDiffer(const fru_stanza& a, const fru_stanza& b);

// A slot or field of one record.
struct slotPlace_t {
    const vpdTableInfo_t* table = nullptr;  // null: no place (the from of a change that is not a move)
    loc_id_t location;                      // the record's own location
    std::string slot;                       // "dca1_fru", "sw_mtms", "riser[0].nbr1", "loc_id", "timestamp"
};

struct recordFields_t {
    const vpdTableInfo_t* table;
    loc_id_t location;
    std::vector<fruSlot_t> frus;  // in field order
    const char* mtmsName;
    mtms typeModelSerial;
    std::vector<neighbourField_t> neighbours;  // in field order
    std::string timestamp;
};

recordFields_t fieldsOf(const smaVPD& record);
recordFields_t fieldsOf(const bpaVPD& record);
recordFields_t fieldsOf(const chassisVPD& record);

// Every record of the fabric, the tables in the order of the store (switch
// chassis, BPA, SMA), each in file order.
std::vector<recordFields_t> fieldsOf(const fabric_t& fabric);

}  // namespace vpdtool

#endif
