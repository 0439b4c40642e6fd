/*
 * Builds the CLI11 parser from the SUBCOMMANDS table, parses the words into one shared
 * arguments_t, and runs the chosen entry with it. Unknown words are let through the parse and
 * examined afterwards, first those of the tool and then those of the subcommand, so nothing runs
 * while a word is left over.
 */
#include "commandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "exitStatus.h"
#include "exitStatusHelp.h"
#include "subcommands.h"
#include "vpdTables.h"

#ifndef VPDTOOL_VERSION
#error "VPDTOOL_VERSION is set by the build"
#endif

namespace vpdtool {

namespace {

int usageError(const std::string& problem)
{
    std::cerr << "vpdtool: " << problem << "\nRun 'vpdtool --help' for the subcommands." << std::endl;
    return USAGE_ERROR;
}

// What is left over after the arguments of a subcommand, or in place of one.
std::string unknownArgument(const std::string& argument, bool inPlaceOfSubcommand)
{
    // A leading dash decides the wording: "--foo" is an unknown option in either place, while
    // "foo" is an unknown subcommand or an unexpected argument.
    if (!argument.empty() && argument[0] == '-')
        return "unknown option '" + argument + "'";
    return inPlaceOfSubcommand ? "unknown subcommand '" + argument + "'" : "unexpected argument '" + argument + "'";
}

}  // namespace

int runCommandLine(int argc, char** argv)
{
    CLI::App app("Shows, queries, loads, exports and checks the VPD store of the switch fabric, whose tables are in " +
                     std::string(vpdDataDir()) + ".",
                 "vpdtool");
    app.set_version_flag("-V,--version", VPDTOOL_VERSION);
    // A missing, unknown or extra word is named by the checks after the parse.
    app.require_subcommand(0, 1);
    app.footer("Exit status: 0 something was delivered (check: all tables clean), 1 an empty table or nothing "
               "found (check, export: a finding), 2 a usage error or a rejected input file, 3 the store cannot be "
               "opened or written, or a table file cannot be read, 4 the output could not be written completely.\n"
               "Run 'vpdtool SUBCOMMAND --help' for the arguments of each subcommand.");
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "vpdtool: " + std::string(e.what()) + "\nRun 'vpdtool --help' for the subcommands.\n";
    });

    // The options registered below write into this object during the parse, so it has to live
    // until the subcommand has run.
    arguments_t arguments;
    std::vector<CLI::App*> commands;
    for (const subcommand_t& subcommand : SUBCOMMANDS) {
        CLI::App* command = app.add_subcommand(subcommand.name, subcommand.description);
        command->footer(exitStatusHelp(subcommand.name));
        subcommand.addArguments(*command, arguments);
        command->allow_extras();
        // The order matches SUBCOMMANDS, which lets the index of a parsed command find its run
        // function further down.
        commands.push_back(command);
    }
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also raises --help and --version as exceptions. exit() prints what belongs to each
        // and returns 0 for those two; its various other codes are all folded into USAGE_ERROR.
        const int status = app.exit(e);
        return status == 0 ? DELIVERED : USAGE_ERROR;
    }
    // false keeps the search to the words left at the top level; the leftovers of a subcommand are
    // asked for separately below.
    const std::vector<std::string> unknown = app.remaining(false);
    if (!unknown.empty())
        return usageError(unknownArgument(unknown.front(), true));
    // At most one command is parsed, by the limit set above, so the first match is the one to run.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!commands[i]->parsed())
            continue;
        const std::vector<std::string> extra = commands[i]->remaining(false);
        if (!extra.empty())
            return usageError(commands[i]->get_name() + ": " + unknownArgument(extra.front(), false));
        return SUBCOMMANDS[i].run(arguments);
    }
    // Reached when the command line names no subcommand and leaves no word over.
    return usageError("a subcommand is required");
}

}  // namespace vpdtool
