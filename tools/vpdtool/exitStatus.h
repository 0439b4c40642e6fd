// Exit statuses of vpdtool, the same for every subcommand.
#ifndef VPDTOOL_EXITSTATUS_H
#define VPDTOOL_EXITSTATUS_H

namespace vpdtool {

enum exitStatus_t : int {
    DELIVERED = 0,      // something was delivered; for check: all three tables are clean
    NOTHING_FOUND = 1,  // an empty table or nothing found; for check and export: a finding
    USAGE_ERROR = 2,    // a usage error, or an input file that was rejected
    NO_STORE = 3,       // the store cannot be opened or written, or a table file cannot be read
    OUTPUT_FAILED = 4,  // standard output, or the file of export -o, could not be written completely
};

}  // namespace vpdtool

#endif
