/*
 * Builds the exit-status paragraph for one subcommand's help by comparing its name with a chain of
 * fixed texts. Names outside the chain fall through to the query wording. Each paragraph leaves
 * its list open with a comma, and the shared ending for status 4 closes it. The texts repeat by
 * hand the numbers of exitStatus_t, so a change there has to be made here too.
 */
#include "exitStatusHelp.h"

namespace vpdtool {

namespace {

const char* const OUTPUT_CUT = "4 the output could not be written completely.";
// The leading blank separates this sentence from the full stop of OUTPUT_CUT. Just load and
// restore append it, the two that replace the store.
const char* const STOPPED = " 128+N: stopped by signal N before the store was replaced, which is as it was.";

std::string queryHelp()
{
    // The first literal is wrapped in std::string because two char pointers cannot be joined with
    // +.
    return std::string("Exit status: 0 records delivered, 1 an empty table or nothing found, 2 a usage error, "
                       "3 the store cannot be opened, ") +
           OUTPUT_CUT;
}

}  // namespace

std::string exitStatusHelp(const std::string& subcommand)
{
    if (subcommand == "load")
        return std::string("Exit status: 0 the document's records are the live tables, 2 a usage error or a "
                           "rejected document (nothing changed), 3 the store could not be replaced, or another "
                           "load or restore held it past --wait (what changed is said), ") +
               OUTPUT_CUT + STOPPED;
    if (subcommand == "restore")
        return std::string("Exit status: 0 the \".old\" generation is the live tables, 2 a usage error, 3 a "
                           "\".old\" table is missing, damaged or refused, or the store could not be replaced, or "
                           "another load or restore held it past --wait (what changed is said), ") +
               OUTPUT_CUT + STOPPED;
    if (subcommand == "export")
        return std::string("Exit status: 0 the inventory is written, 1 it is written but a table holds a finding "
                           "(see check), 2 a usage error, 3 a table cannot be read, ") +
               OUTPUT_CUT;
    if (subcommand == "check")
        return std::string("Exit status: 0 all three tables are clean, 1 a finding, 2 a usage error, 3 a table "
                           "cannot be read, ") +
               OUTPUT_CUT;
    if (subcommand == "links")
        return std::string("Exit status: 0 every link is confirmed (with --expect: the fabric matches the plan), "
                           "1 a link is not confirmed (the fabric differs from the plan), 2 a usage error or a "
                           "rejected plan, 3 a table cannot be read, ") +
               OUTPUT_CUT;
    if (subcommand == "graph" || subcommand == "report")
        return std::string("Exit status: 0 written, 2 a usage error (graph: or the SVG cannot be drawn), 3 a table "
                           "cannot be read, ") +
               OUTPUT_CUT;
    // An unknown name also ends here, so the caller gets a paragraph and no error.
    return queryHelp();
}

}  // namespace vpdtool
