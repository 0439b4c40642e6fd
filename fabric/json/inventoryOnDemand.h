// The plain inventory read in one forward pass with simdjson's On-Demand API,
// without building the parsed document: no tape and no copy of the names, so
// a large load touches about half the memory of a whole parse.
#ifndef VPDFABRIC_INVENTORYONDEMAND_H
#define VPDFABRIC_INVENTORYONDEMAND_H

#include <string>

#include "fabric.h"

namespace vpdtool {

// True with the inventory when the document is valid JSON and a valid inventory
// written plainly: every member known and given once, every text printable ASCII
// that fits its field. False on anything else, a fault or an unusual form, which
// the whole reader then reads and tells; whatever this takes, it takes exactly
// as the whole reader would.
bool plainInventoryFromJson(const std::string& document, bool verbatim, fabric_t& inventory);

}  // namespace vpdtool

#endif
