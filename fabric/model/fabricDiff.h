// What changed between two generations of the fabric, slot by slot: which parts
// were replaced, moved, added or removed, which changed their other FRU data or
// a record its type-model-serial, and which neighbour fields were recabled.
//
// A FRU slot is the place of one FRU in a record, named by its path in the
// inventory document ("sma_fru", "riser[3].riser_fru", "bpr1_fru[1]"); a part is
// present in a slot when its serial is not empty. A record is the same record in
// both generations when its table and key (frame and cage, and chip in the SMA
// table) are the same; a key stored twice pairs its records in file order.
#ifndef VPDFABRIC_FABRICDIFF_H
#define VPDFABRIC_FABRICDIFF_H

#include <string>
#include <vector>

#include "fabric.h"
#include "recordFields.h"
#include "vpdTables.h"

namespace vpdtool {

enum changeKind_t {
    CHANGE_REPLACED,  // a slot holds another serial, one that was in no slot before
    CHANGE_MOVED,     // a slot holds a serial that was in another slot before (from)
    CHANGE_ADDED,     // a slot holds a part it did not hold, whose serial was in no slot
    CHANGE_REMOVED,   // a slot no longer holds its part, whose serial is in no slot now
    CHANGE_CHANGED,   // same slot and serial, other FRU fields differ; or a record's mtms, location or timestamp
    CHANGE_RECABLED,  // a neighbour field differs
};

// "replaced", "moved", "added", "removed", "changed", "recabled".
const char* changeKindName(changeKind_t kind);

// The value of a slot or field on one side of a change.
struct changeValue_t {
    enum kind_t { NONE, FRU, MTMS, LOCATION, PORT, TEXT };
    kind_t kind = NONE;  // NONE: the slot holds nothing on this side (added, removed)
    fru_stanza fru;
    mtms typeModelSerial;
    loc_id_t location;
    int port = 0;
    std::string text;  // a timestamp
};

struct fabricChange_t {
    changeKind_t change;
    slotPlace_t place;                // at the new place; a removed part at its old one
    changeValue_t before;             // what the slot held before
    changeValue_t after;              // what it holds now
    slotPlace_t from;                 // moved: where the part was before
    std::vector<std::string> fields;  // changed: the members that differ ("ec"; "se"; "network")
};

struct diffOptions_t {
    bool timestamps = false;  // timestamps are left out unless asked for
};

// The changes from before to after, ordered by frame, then the CECs' SMA
// records, the BPAs and the switch chassis, each by cage (and chip), and in a
// record in field order. Where one serial stands in several slots, equal serials
// at the same slot match first.
std::vector<fabricChange_t> diffFabrics(const fabric_t& before, const fabric_t& after,
                                        const diffOptions_t& options = diffOptions_t());

}  // namespace vpdtool

#endif
