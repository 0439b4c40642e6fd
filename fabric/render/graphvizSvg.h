// Renders DOT as SVG through Graphviz's library (layout engine dot), when the
// build found the library for its target; a build without it says so.
#ifndef VPDFABRIC_GRAPHVIZSVG_H
#define VPDFABRIC_GRAPHVIZSVG_H

#include <string>

namespace vpdtool {

// True when this build draws SVG through Graphviz.
bool svgRenderingAvailable();

// The SVG document of the graph. False, with the reason in error, when this
// build has no Graphviz or Graphviz could not lay out or render the graph.
bool renderSvg(const std::string& dot, std::string& svg, std::string& error);

}  // namespace vpdtool

#endif
