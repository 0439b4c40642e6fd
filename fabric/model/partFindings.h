// Parts that cannot be right, whatever the hardware: one serial in two slots, a
// placeholder for a serial, a serial without a part number, and a type-model
// whose type is not four characters, a dash and three ("9125-F2A").
#ifndef VPDFABRIC_PARTFINDINGS_H
#define VPDFABRIC_PARTFINDINGS_H

#include <string>
#include <vector>

#include "fabric.h"
#include "recordFields.h"

namespace vpdtool {

enum partProblem_t {
    SERIAL_IN_TWO_SLOTS,         // one serial in two or more slots (placeholders aside)
    PLACEHOLDER_SERIAL,          // isPlaceholderSerial
    SERIAL_WITHOUT_PART_NUMBER,  // a slot with a serial and an empty part number
    MALFORMED_TYPE_MODEL,        // a type-model that is set but not "TTTT-MMM"
};

// "serial in two slots", "placeholder serial", "serial without part number", "malformed type-model".
const char* partProblemName(partProblem_t problem);

struct partFinding_t {
    partProblem_t problem;
    std::string text;                // the serial, or the type-model-serial "9125F2A*0281F5C"
    std::vector<slotPlace_t> slots;  // in the order of the tables and their records
};

// A serial that stands for none: blanks only, one character repeated ("0000000",
// "XXXXXXX", a single character), the digits counted up from 1 ("1234567"), or
// a word such as "UNKNOWN", "NONE", "N/A", "TBD"; case and trailing blanks aside.
bool isPlaceholderSerial(const std::string& serial);

// The findings of the fabric, each slot in at most one of them.
std::vector<partFinding_t> findImpossibleParts(const fabric_t& fabric);

}  // namespace vpdtool

#endif
