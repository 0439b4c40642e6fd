// What one table file holds, read through the library's table reader and never
// changed: its whole records, a stray tail, records whose location type is not
// the table's, locations stored more than once, and texts the record printers
// cannot show. check prints these findings; export warns of them, since a
// backup of such a table does not load back as it is.
#ifndef VPDTOOL_TABLEFINDINGS_H
#define VPDTOOL_TABLEFINDINGS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recordJson.h"
#include "vpdTables.h"

namespace vpdtool {

struct wrongType_t {
    std::uint64_t record;
    unsigned int type;
};

struct repeatedLocation_t {
    loc_id_t location;                   // that of the first record of the key
    std::vector<std::uint64_t> records;  // in file order
};

struct tableFindings_t {
    const vpdTableInfo_t* table;
    bool readable;  // false: the file could not be opened or read; error says why
    std::string error;
    std::uint64_t records;
    std::uint64_t strayBytes;
    std::vector<wrongType_t> wrongTypes;
    std::vector<repeatedLocation_t> repeated;
    std::vector<std::string> unprintable;  // "sma[3].sma_fru.ds"

    bool clean() const;
    // Each finding as one line of text, "" when the table is clean.
    std::string wrongTypesText() const;
    std::string repeatedText() const;
};

// Reads every whole record of the table (or of its ".old" generation) in file
// order and hands each record's JSON to onRecord, which may keep it.
tableFindings_t readTable(const vpdTableInfo_t& table, bool old, const std::function<void(json&&)>& onRecord);

// The items in their order, separator between each two: a finding's list in one line.
std::string joined(const std::vector<std::string>& items, const char* separator);

// The record kinds of the inventory, as JSON from the record's bytes.
json recordToJson(const vpdTableInfo_t& table, const void* record);

}  // namespace vpdtool

#endif
