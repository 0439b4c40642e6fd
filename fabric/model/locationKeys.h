// Keys by which the fabric's records and links are found: the store's own key of
// a location (frame and cage, and the chip in the SMA table), which a riser takes
// with its index in place of the chip, and a link's key made of its two ends.
#ifndef VPDFABRIC_LOCATIONKEYS_H
#define VPDFABRIC_LOCATIONKEYS_H

#include <cstdint>
#include <string>

#include "locid.h"
#include "vpdTables.h"

namespace vpdtool {

std::uint32_t smaKeyOf(const loc_id_t& sma);
// A cage holds one switch chassis: its key leaves out the chip.
std::uint32_t chassisKeyOf(const loc_id_t& chassis);
std::uint32_t riserKeyOf(const loc_id_t& chassis, unsigned int index);
// The link of an SMA and a riser, by the keys of its ends.
std::uint64_t linkKeyOf(std::uint32_t smaKey, std::uint32_t riserKey);

// The table of a record kind of the documents ("chassis", "bpa", "sma"), null for any other word.
const vpdTableInfo_t* tableOfKind(const std::string& kind);

// "frame 1, cage 2" and, in the SMA table, ", chip 0": a location by the key the store keeps it under.
std::string describeKey(const vpdTableInfo_t& table, loc_id_t location);

}  // namespace vpdtool

#endif
