// Exit statuses of vpdtool, the same for every subcommand. Some share a number:
// the numbers are the tool's interface, the names say which case a line means.
#ifndef VPDTOOL_EXITSTATUS_H
#define VPDTOOL_EXITSTATUS_H

namespace vpdtool {

enum exitStatus_t : int {
    DELIVERED = 0,         // something was delivered; for check: all three tables are clean
    NOTHING_FOUND = 1,     // a query found nothing, or a table is empty
    PROBLEMS_FOUND = 1,    // check and export: a finding; links: a link not confirmed or a fabric unlike its plan
    USAGE_ERROR = 2,       // the command line is wrong
    INPUT_REJECTED = 2,    // an input file (inventory, plan) cannot be read or is rejected
    RENDERING_FAILED = 2,  // Graphviz could not draw the graph, or this build has no Graphviz
    NO_STORE = 3,          // the store cannot be opened or written, or a table file cannot be read
    OUTPUT_FAILED = 4,     // standard output, or the file of export -o or report, could not be written completely
};

}  // namespace vpdtool

#endif
