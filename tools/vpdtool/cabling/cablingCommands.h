// The cabling of the fabric, read from the tables without changing them. Each
// returns the tool's exit status (exitStatus.h).
#ifndef VPDTOOL_CABLINGCOMMANDS_H
#define VPDTOOL_CABLINGCOMMANDS_H

#include <string>

namespace vpdtool {

// links lists every link, or only those that are not confirmed, as text, JSON
// or CSV ("text", "json", "csv"), or, with a plan file (JSON or CSV), compares
// the fabric with it, as CSV in a punch list; graph writes the fabric as DOT or
// SVG; report writes one HTML page.
int showLinks(const std::string& format, const std::string& planFile, bool problemsOnly);
int writeGraph(const std::string& format);  // "dot" or "svg"
int writeReport(const std::string& file, bool withPicture);

}  // namespace vpdtool

#endif
