// An inventory: the records of all three tables in one JSON document,
// {"chassis": [...], "bpa": [...], "sma": [...]}, each list in file order. export
// writes it from the table files; load reads it and stores every record.
#ifndef VPDTOOL_INVENTORY_H
#define VPDTOOL_INVENTORY_H

#include <cstdint>
#include <string>
#include <vector>

#include "recordJson.h"
#include "tableFiles.h"

namespace vpdtool {

struct inventory_t {
    std::vector<chassisVPD> chassis;
    std::vector<bpaVPD> bpa;
    std::vector<smaVPD> sma;
};

// Reads and checks a whole document before anything is stored: malformed JSON,
// an unknown record kind, a member that no record has, a value out of range, a
// text longer than its field and a location given to two records of one table
// (the store keeps one record per location) throw inputError naming the record
// and its field. A kind that is left out is an empty table.
inventory_t inventoryFromJson(const std::string& document);

json inventoryToJson(const inventory_t& inventory);

// What reading one table file gave: its whole records go into the inventory.
struct tableReading_t {
    bool readable;  // false: the file could not be opened or read; error says why
    std::string error;
    std::uint64_t size;     // bytes of the file
    std::uint64_t records;  // whole records read
};

// Reads the whole records of the three table files, in file order, as the store
// would deliver them; a stray tail that is no whole record is left out.
inventory_t readTables(tableReading_t (&readings)[3]);

}  // namespace vpdtool

#endif
