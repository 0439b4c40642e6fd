// The administration of the store: load, export, check and restore. Each returns
// the tool's exit status (exitStatus.h).
#ifndef VPDTOOL_ADMINCOMMANDS_H
#define VPDTOOL_ADMINCOMMANDS_H

#include <string>

namespace vpdtool {

// Builds the store afresh from an inventory document ("-": standard input), all
// or nothing: the live tables become the ".old" generation only once the new
// ones are whole on the disk. verbatim takes records as export writes them from
// tables that hold repeated locations, wrong types or texts the printers cannot show.
int loadInventory(const std::string& file, bool verbatim);
// Prints the three tables as one inventory document, to standard output or, when
// outputFile is given, into that file, replaced whole or not at all.
int exportInventory(const std::string& outputFile);
// Checks the three table files without changing them, and tells of what an
// interrupted load left behind.
int checkTables(bool asJson);
// Puts the ".old" generation back in place of the live tables, all or nothing;
// the live tables become the ".old" generation.
int restoreOldGeneration();

}  // namespace vpdtool

#endif
