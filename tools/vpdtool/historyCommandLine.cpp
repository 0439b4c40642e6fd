/*
 * Adds the diff subcommand and binds its options to the caller's historyArguments_t. Parsing fills
 * those fields, and the handler passes them on to diffGenerations() when it runs.
 */
#include "historyCommandLine.h"

#include "commands.h"

#ifndef VPDTOOL_ARCHIVE_DIR
#error "VPDTOOL_ARCHIVE_DIR, the default archive of snapshots, is set by the build"
#endif

namespace vpdtool {

namespace {

void archiveOption(CLI::App* command, std::string& archive)
{
    command
        ->add_option("--archive", archive,
                     "The archive of snapshots (default " + std::string(VPDTOOL_ARCHIVE_DIR) + ")")
        ->type_name("DIR");
}

// Called inside the handler, not while the options are being added, since whether --archive was
// given is known only after parsing.
std::string archiveOf(const std::string& archive)
{
    return archive.empty() ? std::string(VPDTOOL_ARCHIVE_DIR) : archive;
}

}  // namespace

void addHistoryCommands(const addCommand_t& add, historyArguments_t& arguments)
{
    // The options and the handler share this one object; a side left out keeps the struct's
    // initial value, so a bare diff compares "old" with "live".
    historyArguments_t& a = arguments;
    CLI::App* diff =
        add("diff",
            "What changed between two generations, slot by slot: parts replaced, moved, added or "
            "removed, FRU data changed, neighbours recabled; exit 1 when anything changed",
            [&a] { return diffGenerations(a.before, a.after, archiveOf(a.archive), a.asJson, a.timestamps); });
    diff->add_option("before", a.before, "live, old (the default) or an inventory document")->type_name("BEFORE");
    diff->add_option("after", a.after, "As BEFORE; live by default")->type_name("AFTER");
    diff->add_flag("--json", a.asJson, "Print as JSON: {\"changes\": [...]}");
    diff->add_flag("--timestamps", a.timestamps, "Show the records' timestamps that differ too");
    archiveOption(diff, a.archive);
}

}  // namespace vpdtool
