// The subcommands of vpdtool, one row each: its name and description as --help
// shows them, the arguments it takes, and what runs it. A new subcommand is a
// row here and its function in its room.
#ifndef VPDTOOL_SUBCOMMANDS_H
#define VPDTOOL_SUBCOMMANDS_H

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "mtms.h"
#include "netboxCsv.h"
#include "rtk_const.h"
#include "vpdTables.h"

namespace vpdtool {

// What the subcommands are given; each takes the members it names.
struct arguments_t {
    std::string table;
    uint frame = 0;
    uint cage = 0;
    uint adapter = 0;
    uint network = 0;
    mtms serial;
    bool asJson = false;
    bool verbatim = false;
    std::string file;
    std::string output = "-";                                                  // export -o
    long waitSeconds = vpdStoreReplacement::DEFAULT_WAIT_MILLISECONDS / 1000;  // load, restore --wait
    std::string plan;
    std::string format = "dot";
    bool noPicture = false;
    std::string linksFormat = "text";
    bool problemsOnly = false;
    std::string exportFormat = "json";
    std::string directory;
    netboxOptions_t netbox;
    std::string before = "old";  // diff
    std::string after = "live";
    std::string text;      // find's TEXT, history's SERIAL
    std::string location;  // history --location
    std::string archive;   // --archive; empty: the default archive
    bool timestamps = false;
    bool list = false;
    long long keep = 0;  // snapshot --keep; 0: keep every snapshot
};

struct subcommand_t {
    const char* name;
    const char* description;
    // Adds the subcommand's arguments and options, bound to arguments, which
    // must outlive the parse.
    void (*addArguments)(CLI::App& command, arguments_t& arguments);
    int (*run)(const arguments_t& arguments);
};

// In the order --help lists them.
extern const std::vector<subcommand_t> SUBCOMMANDS;

}  // namespace vpdtool

#endif
