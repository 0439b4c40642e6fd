// The generations of the store: what changed between two, where a part is and
// was, and the archive of snapshots that keeps them. Each returns the tool's exit
// status (exitStatus.h). Only snapshot writes, and only into the archive.
#ifndef VPDTOOL_HISTORYCOMMANDS_H
#define VPDTOOL_HISTORYCOMMANDS_H

#include <string>

namespace vpdtool {

// What changed between two generations of the fabric; each side is "live",
// "old", an inventory document, or a snapshot of the archive ("@N", "@-K").
int diffGenerations(const std::string& before, const std::string& after, const std::string& archive, bool asJson,
                    bool timestamps);
// Every slot whose serial, part number, FRU number or CCIN, and every record
// whose type-model-serial, starts with text (case and trailing blanks aside), in
// the live tables, their ".old" generation and the archive.
int findParts(const std::string& text, const std::string& archive, bool asJson);
// Keeps the live generation in the archive; keep > 0 prunes it to the keep latest.
// list: prints the archive's snapshots instead.
int takeSnapshot(const std::string& archive, long long keep, bool list);
// Every place and time the archive saw a serial, or (location not empty) every
// part that a slot or record held.
int showHistory(const std::string& serial, const std::string& location, const std::string& archive, bool asJson);

}  // namespace vpdtool

#endif
