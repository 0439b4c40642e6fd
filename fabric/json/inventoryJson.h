// An inventory: the records of all three tables in one JSON document,
// {"chassis": [...], "bpa": [...], "sma": [...]}, each list in file order. export
// writes it from the table files; load reads it and stores every record.
#ifndef VPDFABRIC_INVENTORYJSON_H
#define VPDFABRIC_INVENTORYJSON_H

#include <string>

#include "fabric.h"
#include "recordJson.h"

namespace vpdtool {

// Reads and checks a whole document before anything is stored: malformed JSON,
// a member given twice in one object, an unknown record kind, a member that no
// record has, a value out of range and a text longer than its field throw
// inputError naming the record and its field, and so does a kind that is left
// out: [] is an empty table. Unless verbatim, so do a text byte that the record printers cannot
// show (outside printable ASCII), a record whose location type is not its
// table's, and a location given to two records of one table (the store keeps one
// record per location); verbatim takes these as they stand, as export writes a
// table that holds them.
//
// Read with simdjson where the build has it (VPD_WITH_SIMDJSON), else with the
// parser's events; both tell every document alike.
fabric_t inventoryFromJson(const std::string& document, bool verbatim);

// The reader of the parser's events, which takes any document: the fallback of
// the simdjson reader and the whole reader of a build without it.
fabric_t inventoryFromJsonEvents(const std::string& document, bool verbatim);

}  // namespace vpdtool

#endif
