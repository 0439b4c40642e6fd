// The cabling of the fabric, read from the tables without changing them. Each
// returns the tool's exit status (exitStatus.h).
#ifndef VPDTOOL_CABLINGCOMMANDS_H
#define VPDTOOL_CABLINGCOMMANDS_H

#include <string>

namespace vpdtool {

// links lists every link (or, with a plan file, compares the fabric with it);
// graph writes the fabric as DOT or SVG; report writes one HTML page.
int showLinks(bool asJson, const std::string& planFile);
int writeGraph(const std::string& format);  // "dot" or "svg"
int writeReport(const std::string& file, bool withPicture);

}  // namespace vpdtool

#endif
