// Where parts were seen: the FRU slots and type-model-serials that a query takes,
// in the live tables, their ".old" generation or the archive. In the archive, a
// slot that held the same thing through consecutive snapshots is one sighting
// with its first and last snapshot, so that a year of daily snapshots of an
// unchanged part is one line.
#ifndef VPDTOOL_PARTSIGHTINGS_H
#define VPDTOOL_PARTSIGHTINGS_H

#include <functional>
#include <string>
#include <vector>

#include "recordFields.h"
#include "snapshotArchive.h"

namespace vpdtool {

struct slotQuery_t {
    std::function<bool(const recordFields_t&, const fruSlot_t&)> fru;  // the FRU slots it takes
    std::function<bool(const recordFields_t&)> mtms;                   // the type-model-serials; may be empty
};

struct sighting_t {
    const char* where;  // "live", "old" or "snapshot"
    const vpdTableInfo_t* table;
    loc_id_t location;
    std::string slot;
    bool isMtms;
    fru_stanza fru;
    mtms typeModelSerial;
    std::size_t first, last;  // in the archive: the first and last snapshot (indexes of snapshots())
    std::size_t snapshots;    // in the archive: how many snapshots saw it
};

std::vector<sighting_t> sightingsIn(const fabric_t& fabric, const char* where, const slotQuery_t& query);
// Ordered by the first snapshot, then by place.
std::vector<sighting_t> sightingsIn(const snapshotArchive& archive, const slotQuery_t& query);

// TEXT as find compares it: trailing blanks dropped, letters in upper case.
std::string comparable(const std::string& text);

}  // namespace vpdtool

#endif
