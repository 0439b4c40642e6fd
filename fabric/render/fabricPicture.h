// The fabric drawn as SVG by vpdtool itself, one picture a frame, for the
// report's section of each frame: a fixed layout made in one pass over the
// records, so it takes as long on a large fabric as writing its text does, and
// looks the same in every build. A frame's picture stays the size of one frame
// however large the fabric.
//
// In a frame, one column holds its CECs (their SMA chips one under the other)
// and its BPAs, the other its switch chassis (their 16 risers, with any
// neighbours of other types they name). Each link is one curve between its
// ends, drawn by its state as in the graph: green confirmed, dashed orange
// one-sided, bold red conflicting, dotted purple dangling, grey for other
// neighbours, with an arrow from the end that names the other when the ends do
// not agree. An end without a record is a dashed "no record" box beside the end
// that names it, and an end in another frame a grey box that names its frame and
// place. Every text from the tables is escaped.
#ifndef VPDFABRIC_FABRICPICTURE_H
#define VPDFABRIC_FABRICPICTURE_H

#include <map>
#include <string>
#include <vector>

#include "fabric.h"
#include "fabricLinks.h"

namespace vpdtool {

// An <svg> element (no XML prologue) of each frame, by frame number, for an HTML
// page that holds pictureStyle() in its style sheet and pictureDefs() once.
std::map<unsigned int, std::string> framePictures(const fabric_t& fabric, const std::vector<link_t>& links);

// The CSS of the pictures' classes.
std::string pictureStyle();

// An <svg> element that draws nothing and defines the arrow heads the pictures refer to.
std::string pictureDefs();

}  // namespace vpdtool

#endif
