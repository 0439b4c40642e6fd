// The command line of links, graph and report, added to vpdtool's own.
#ifndef VPDTOOL_LINKCOMMANDLINE_H
#define VPDTOOL_LINKCOMMANDLINE_H

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace vpdtool {

// What the three subcommands are given; it must outlive the parse.
struct linkArguments_t {
    bool asJson = false;
    std::string linksFormat = "text";
    bool problemsOnly = false;
    std::string plan;
    std::string format = "dot";
    std::string file;
    bool noPicture = false;
};

// Adds a subcommand with its description and what runs it; returns it for its options.
typedef std::function<CLI::App*(const char*, const char*, std::function<int()>)> addCommand_t;

void addLinkCommands(const addCommand_t& add, linkArguments_t& arguments);

}  // namespace vpdtool

#endif
