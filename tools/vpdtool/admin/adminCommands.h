// The administration of the store: load, export, check and restore. Each returns
// the tool's exit status (exitStatus.h).
#ifndef VPDTOOL_ADMINCOMMANDS_H
#define VPDTOOL_ADMINCOMMANDS_H

#include <string>

#include "netboxCsv.h"

namespace vpdtool {

// Builds the store afresh from an inventory document ("-": standard input), all
// or nothing: the live tables become the ".old" generation only once the new
// ones are whole on the disk. verbatim takes records as export writes them from
// tables that hold repeated locations, wrong types or texts the printers cannot show.
// waitSeconds bounds the wait for another load or restore in progress.
int loadInventory(const std::string& file, bool verbatim, long waitSeconds);
// Prints the three tables as one inventory document into outputFile ("-":
// standard output), written as output/atomicFile.h writes an output.
int exportInventory(const std::string& outputFile);
// Writes the fabric as the CSV files of NetBox's bulk import into directory,
// made when it does not exist, all four files or none (netboxCsv.h).
int exportNetbox(const std::string& directory, const netboxOptions_t& options);
// Checks the three table files without changing them, and tells of what an
// interrupted load left behind.
int checkTables(bool asJson);
// Puts the ".old" generation back in place of the live tables, all or nothing;
// the live tables become the ".old" generation. A ".old" table that load would
// reject as a document (or with a stray tail) is refused unless verbatim.
int restoreOldGeneration(bool verbatim, long waitSeconds);

}  // namespace vpdtool

#endif
