// The whole fabric as the three tables hold it, read through the store's table
// reader (every whole record in file order); the tables are only read.
#ifndef VPDFABRIC_FABRICTABLES_H
#define VPDFABRIC_FABRICTABLES_H

#include <string>
#include <vector>

#include "fabric.h"

namespace vpdtool {

// A table that could not be read: its file and the system's reason.
struct tableReadFailure_t {
    std::string path;
    std::string reason;
};

// Reads every table (old: its ".old" generation) into fabric; returns the tables
// that could not be read, in the store's order, none when all could.
std::vector<tableReadFailure_t> readFabric(fabric_t& fabric, bool old = false);

}  // namespace vpdtool

#endif
