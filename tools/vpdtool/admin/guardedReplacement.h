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
// replacement's error() says why), when the records cannot be had or are unfit
// (problem says why; unfit is set for records that the command refuses) or when
// interrupted() turned true on the way.
typedef std::function<bool(vpdStoreReplacement&, std::string& problem, bool& unfit)> fillStore_t;

// True once a signal asked the tool to stop: fill gives up at the next record.
bool interrupted();

// Fills and commits a replacement of the store, once no other replacement is in
// progress (waiting up to waitSeconds for one, and saying so) and an interrupted
// one is finished or undone (saying which). DELIVERED once the new tables are
// the live ones; NO_STORE, with a message that names the table, the reason and
// which tables changed (none, unless the commit itself failed half way), when
// not; NO_STORE too, with problem as the whole message, when fill found the
// records unfit. A signal before the commit removes what was staged and ends the
// tool by that signal: the caller holds a deferredSignals for command, which
// holds signals back from here on. command names the subcommand in the messages; done, called
// once the new tables are in place, prints what was put there.
int replaceStore(const std::string& command, long waitSeconds, const fillStore_t& fill,
                 const std::function<void()>& done);

}  // namespace vpdtool

#endif
