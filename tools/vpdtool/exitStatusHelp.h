// The paragraph on the exit statuses that each subcommand's --help ends with:
// what each status means for that subcommand.
#ifndef VPDTOOL_EXITSTATUSHELP_H
#define VPDTOOL_EXITSTATUSHELP_H

#include <string>

namespace vpdtool {

std::string exitStatusHelp(const std::string& subcommand);

}  // namespace vpdtool

#endif
