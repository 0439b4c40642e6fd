// The command line of diff, find, snapshot and history, added to vpdtool's own.
#ifndef VPDTOOL_HISTORYCOMMANDLINE_H
#define VPDTOOL_HISTORYCOMMANDLINE_H

#include <string>

#include "linkCommandLine.h"

namespace vpdtool {

// What the four subcommands are given; it must outlive the parse.
struct historyArguments_t {
    std::string before = "old";
    std::string after = "live";
    std::string text;      // find's TEXT, history's SERIAL
    std::string location;  // history --location
    std::string archive;   // --archive; empty: the default archive
    bool asJson = false;
    bool timestamps = false;
    bool list = false;
    long long keep = 0;  // snapshot --keep; 0: keep every snapshot
};

void addHistoryCommands(const addCommand_t& add, historyArguments_t& arguments);

}  // namespace vpdtool

#endif
