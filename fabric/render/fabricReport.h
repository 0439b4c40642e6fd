// The fabric as one self-contained HTML page: the cabling problems first, the
// picture inline, then the inventory by frame (CECs with their SMA adapters,
// BPAs, switch chassis with their DCAs and risers, with all FRU data). The page
// loads nothing: its only style is its own, it has no script, and its content
// security policy forbids any other. Every text from the tables is escaped.
#ifndef VPDFABRIC_FABRICREPORT_H
#define VPDFABRIC_FABRICREPORT_H

#include <string>
#include <vector>

#include "fabric.h"
#include "fabricLinks.h"

namespace vpdtool {

// svg: the picture (anything before its <svg element, such as an XML prologue,
// is left out of the page); empty when there is none, and then noPicture says why.
std::string fabricReportHtml(const fabric_t& fabric, const std::vector<link_t>& links, const std::string& svg,
                             const std::string& noPicture);

}  // namespace vpdtool

#endif
