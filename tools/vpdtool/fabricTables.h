// The whole fabric as the three tables hold it, read through the library's table
// reader (every whole record in file order); the tables are only read.
#ifndef VPDTOOL_FABRICTABLES_H
#define VPDTOOL_FABRICTABLES_H

#include "inventory.h"

namespace vpdtool {

// False, with a line "vpdtool: COMMAND: PATH: REASON" on standard error for each
// table that cannot be read. old: the ".old" generation.
bool readFabric(const char* command, inventory_t& fabric, bool old = false);

}  // namespace vpdtool

#endif
