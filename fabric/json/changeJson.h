// The changes between two generations as JSON, for diff --json:
// {"changes": [{"change", "table", "loc_id", "slot", "before", "after", "from", "fields"}]}.
// Every member stands in every change: before and after are a FRU, a
// type-model-serial or a location as in the inventory document, a port, a
// timestamp, or null where the slot holds nothing; from is {"table", "loc_id",
// "slot"} for a move and null otherwise; fields lists the members that differ
// for a change and is null otherwise.
#ifndef VPDFABRIC_CHANGEJSON_H
#define VPDFABRIC_CHANGEJSON_H

#include <vector>

#include "fabricDiff.h"
#include "recordJson.h"

namespace vpdtool {

json toJson(const fabricChange_t& change);
json changesToJson(const std::vector<fabricChange_t>& changes);

}  // namespace vpdtool

#endif
