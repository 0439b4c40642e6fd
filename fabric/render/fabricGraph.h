// The fabric as a Graphviz graph (DOT): each frame a cluster holding its CECs
// (clusters of their SMA chips), its BPAs and its switch chassis (clusters of
// their 16 risers); one edge a link, coloured and drawn by its state. Ends that
// have no record are drawn apart, dashed. Every text from the tables is escaped.
#ifndef VPDFABRIC_FABRICGRAPH_H
#define VPDFABRIC_FABRICGRAPH_H

#include <string>
#include <vector>

#include "fabric.h"
#include "fabricLinks.h"

namespace vpdtool {

std::string fabricDot(const fabric_t& fabric, const std::vector<link_t>& links);

}  // namespace vpdtool

#endif
