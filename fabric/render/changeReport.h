// The report's section "Changes since the previous generation": the changes
// from the ".old" tables to the live ones, by frame and record, as diff shows them.
#ifndef VPDFABRIC_CHANGEREPORT_H
#define VPDFABRIC_CHANGEREPORT_H

#include <string>
#include <vector>

#include "fabricDiff.h"

namespace vpdtool {

// The section; changes null when there is no previous generation, and then why says why.
std::string changesSectionHtml(const std::vector<fabricChange_t>* changes, const std::string& why);

}  // namespace vpdtool

#endif
