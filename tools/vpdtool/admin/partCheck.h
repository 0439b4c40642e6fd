// check's findings on the parts of the live tables: the parts that cannot be
// right (partFindings.h), each named with its slots.
#ifndef VPDTOOL_PARTCHECK_H
#define VPDTOOL_PARTCHECK_H

#include <string>
#include <vector>

#include "partFindings.h"
#include "recordJson.h"

namespace vpdtool {

// The findings of the live tables; none when a table cannot be read (check says so of its own).
std::vector<partFinding_t> checkParts();

// "serial in two slots: YL10120A81C: sma frame 1 cage 2 chip 0 sma_fru, chassis frame 1 cage 5 dca1_fru".
std::string partFindingText(const partFinding_t& finding);

// {"finding", "text", "slots": [{"table", "loc_id", "slot"}]}.
json toJson(const partFinding_t& finding);

}  // namespace vpdtool

#endif
