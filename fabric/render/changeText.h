// The changes between two generations as text for people: grouped by frame, then
// by record, one line a change, and a summary line:
//
//   frame 1
//     chassis frame 1 cage 6
//       replaced  riser[3].riser_fru  YL311034A2E (pn 45D5371) -> YL3100990F1 (pn 45D5371)
//   1 change: 1 replaced
#ifndef VPDFABRIC_CHANGETEXT_H
#define VPDFABRIC_CHANGETEXT_H

#include <string>
#include <vector>

#include "fabricDiff.h"

namespace vpdtool {

// "sma frame 1 cage 2 chip 3", "chassis frame 1 cage 5": a record by its table and key.
std::string describeRecord(const vpdTableInfo_t& table, const loc_id_t& location);

// What a change says after its kind and slot: "YL311034A2E (pn 45D5371) -> YL3100990F1 (pn 45D5371)".
std::string changeDetail(const fabricChange_t& change);

// The lines of the changes and the summary line ("no changes" when there are none).
std::string changesText(const std::vector<fabricChange_t>& changes);
// "9 changes: 1 replaced, 2 moved, 2 added, 1 removed, 2 changed, 1 recabled".
std::string changesSummary(const std::vector<fabricChange_t>& changes);

}  // namespace vpdtool

#endif
