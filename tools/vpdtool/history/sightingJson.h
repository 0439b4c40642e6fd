// Sightings of parts as JSON, for find --json ({"hits": [...]}) and history
// --json ({"sightings": [...]}): each with "where" ("live", "old", "snapshot"),
// "first" and "last" ({"snapshot": N, "time": "..."}, null outside the archive),
// "snapshots" (how many saw it), "table", "loc_id", "slot", and "fru" or "mtms"
// (the other null).
#ifndef VPDTOOL_SIGHTINGJSON_H
#define VPDTOOL_SIGHTINGJSON_H

#include <vector>

#include "partSightings.h"
#include "recordJson.h"

namespace vpdtool {

json sightingsToJson(const char* listName, const std::vector<sighting_t>& sightings, const snapshotArchive& archive);

}  // namespace vpdtool

#endif
