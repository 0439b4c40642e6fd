// The whole content of a file as one text: the documents vpdtool reads (load's
// inventory, the plan of links --expect).
#ifndef VPDTOOL_WHOLEFILE_H
#define VPDTOOL_WHOLEFILE_H

#include <string>

namespace vpdtool {

// The file at path, or standard input for "-". "" when it was read whole, else
// the system's reason: the file cannot be opened or read, or is a directory,
// which opens and reads as nothing and would pass for an empty document.
std::string readWholeFile(const std::string& path, std::string& content);

}  // namespace vpdtool

#endif
