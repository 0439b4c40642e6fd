// The fabric drawn as SVG by vpdtool itself, for the report's inline picture: a
// fixed layout made in one pass over the records, so it takes as long on a
// large fabric as writing its text does, and looks the same in every build.
//
// Each frame is a box, side by side in rows of four; every second frame is
// mirrored, so that the switch chassis of neighbouring frames face each other.
// In a frame, one column holds its CECs (their SMA chips one under the other)
// and its BPAs, the other its switch chassis (their 16 risers, with any
// neighbours of other types they name). Each link is one curve between its
// ends, drawn by its state as in the graph: green confirmed, dashed orange
// one-sided, bold red conflicting, dotted purple dangling, grey for other
// neighbours, with an arrow from the end that names the other when the ends do
// not agree. An end without a record is a dashed "no record" box beside the end
// that names it. Every text from the tables is escaped.
#ifndef VPDFABRIC_FABRICPICTURE_H
#define VPDFABRIC_FABRICPICTURE_H

#include <string>
#include <vector>

#include "fabric.h"
#include "fabricLinks.h"

namespace vpdtool {

// An <svg> element (no XML prologue), for an HTML page or a file of its own.
std::string fabricSvg(const fabric_t& fabric, const std::vector<link_t>& links);

}  // namespace vpdtool

#endif
