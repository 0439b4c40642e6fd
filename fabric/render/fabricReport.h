// The fabric as one self-contained HTML page: its contents with a link to each
// frame, the cabling problems grouped by frame, then the inventory by frame, each
// frame with its own picture and an anchor ("#frame-12"): CECs with their SMA
// adapters, BPAs, switch chassis with their DCAs and risers, with all FRU data.
// The browser lays out only the frames in view, so that a page of 1,000 CECs
// opens about as fast as a small one. The page
// loads nothing: its only style is its own, it has no script, and its content
// security policy forbids any other. Every text from the tables is escaped.
#ifndef VPDFABRIC_FABRICREPORT_H
#define VPDFABRIC_FABRICREPORT_H

#include <map>
#include <string>
#include <vector>

#include "fabric.h"
#include "fabricLinks.h"

namespace vpdtool {

// pictures: each frame's <svg> element by frame number (framePictures); empty
// when there are none, and then noPicture says why.
// changes: a section that stands before the cabling problems (changesSectionHtml).
std::string fabricReportHtml(const fabric_t& fabric, const std::vector<link_t>& links,
                             const std::map<unsigned int, std::string>& pictures, const std::string& noPicture,
                             const std::string& changes = std::string());

}  // namespace vpdtool

#endif
