// load and restore: a new generation of the whole store put in place of the live
// tables through the library's replacement, all or nothing, with the signals
// that ask the tool to stop held back until the replacement is committed or
// given up and its staged files removed.
#ifndef VPDTOOL_GUARDEDREPLACEMENT_H
#define VPDTOOL_GUARDEDREPLACEMENT_H

#include <functional>
#include <string>

#include "vpdTables.h"

namespace vpdtool {

// Appends every record of the new generation; false when an append failed (the
// replacement's error() says why), when the records cannot be had (problem says
// why) or when interrupted() turned true on the way.
typedef std::function<bool(vpdStoreReplacement&, std::string& problem)> fillStore_t;

// True once a signal asked the tool to stop: fill gives up at the next record.
bool interrupted();

// Fills and commits a replacement of the store. DELIVERED once the new tables are
// the live ones; NO_STORE, with a message that names the table, the reason and
// which tables changed (none, unless the commit itself failed half way), when
// not. A signal before the commit removes what was staged and ends the tool by
// that signal. command names the subcommand in the messages.
int replaceStore(const std::string& command, const fillStore_t& fill);

}  // namespace vpdtool

#endif
