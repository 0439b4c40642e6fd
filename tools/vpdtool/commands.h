// The subcommands of vpdtool. Each returns the tool's exit status (exitStatus.h);
// records go to standard output, the store's trace reports and the tool's own
// messages to standard error.
#ifndef VPDTOOL_COMMANDS_H
#define VPDTOOL_COMMANDS_H

#include <string>

#include "mtms.h"
#include "rtk_const.h"

namespace vpdtool {

// Queries on a read-only store; asJson prints the records as JSON instead of
// with the library's printers.
// show: the library's table dump, or the whole records of the tables as JSON.
int showTables(const std::string& which, bool asJson);  // "sma", "bpa", "chassis" or "all"
int listCECs(bool asJson);
int smaOfAdapter(uint frame, uint cage, uint adapter, bool asJson);
int bpaByNetwork(uint network, bool asJson);
int bpaByCage(uint frame, uint cage, bool asJson);
int bpaByMtms(const mtms& frame_mtms, bool asJson);
int switchByCage(uint frame, uint cage, bool asJson);
int switchByFrame(uint frame, bool asJson);
int switchByNetwork(uint network, bool asJson);
int switchByMtms(const mtms& sw_mtms, bool asJson);
int switchMtmsOfFrame(uint frame, bool asJson);
int smaTimestamp(bool asJson);

// Builds the store afresh from an inventory document ("-": standard input), all
// or nothing: the live tables become the ".old" generation only once the new
// ones are whole on the disk. verbatim takes records as export writes them from
// tables that hold repeated locations, wrong types or texts the printers cannot show.
int loadInventory(const std::string& file, bool verbatim);
// Prints the three tables as one inventory document, to standard output or, when
// outputFile is given, into that file, replaced whole or not at all.
int exportInventory(const std::string& outputFile);
// Writes the fabric as the CSV files of NetBox's bulk import into directory,
// made when it does not exist, all four or none (netboxCsv.h).
struct netboxOptions_t;
int exportNetbox(const std::string& directory, const netboxOptions_t& options);
// Checks the three table files without changing them, and tells of what an
// interrupted load left behind.
int checkTables(bool asJson);
// Puts the ".old" generation back in place of the live tables, all or nothing;
// the live tables become the ".old" generation.
int restoreOldGeneration();

// The cabling of the fabric, read from the tables without changing them. links
// lists every link, or only those that are not confirmed, as text, JSON or CSV
// (or, with a plan file, compares the fabric with it; as CSV, a punch list);
// graph writes the fabric as DOT or SVG; report writes one HTML page.
int showLinks(const std::string& format, const std::string& planFile, bool problemsOnly);
int writeGraph(const std::string& format);  // "dot" or "svg"
int writeReport(const std::string& file, bool withPicture);

}  // namespace vpdtool

#endif
