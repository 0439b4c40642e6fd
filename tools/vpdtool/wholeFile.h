// The whole content of a file as one text: the documents vpdtool reads (load's
// inventory, the plan of links --plan).
#ifndef VPDTOOL_WHOLEFILE_H
#define VPDTOOL_WHOLEFILE_H

#include <string>

namespace vpdtool {

// False when the file cannot be opened or read, and for a directory, which opens
// and reads as nothing and would pass for an empty document.
bool readWholeFile(const std::string& path, std::string& content);

}  // namespace vpdtool

#endif
