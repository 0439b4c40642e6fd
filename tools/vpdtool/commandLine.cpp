#include "commandLine.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "exitStatus.h"
#include "linkCommandLine.h"
#include "netboxCsv.h"
#include "recordJson.h"
#include "vpdTables.h"

#ifndef VPDTOOL_VERSION
#error "VPDTOOL_VERSION is set by the build"
#endif

namespace vpdtool {

namespace {

// A frame, cage, adapter or network: a decimal number of 32 bits, handed to the
// library as it is (a frame of 5000 matches no record, as the library has it).
// Decimal only: "010" is ten, not an octal eight.
std::string parseDecimal(const std::string& text, uint& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return "'" + text + "' is no decimal number from 0 to 4294967295";
    const unsigned long long number = std::stoull(text);
    if (number > 4294967295ULL)
        return "'" + text + "' is no decimal number from 0 to 4294967295";
    value = static_cast<uint>(number);
    return "";
}

void numberArgument(CLI::App* command, const std::string& name, uint& value, const std::string& description)
{
    command
        ->add_option_function<std::string>(
            name,
            [&value, name](const std::string& text) {
                const std::string problem = parseDecimal(text, value);
                if (!problem.empty())
                    throw CLI::ValidationError(name, problem);
            },
            description)
        ->required()
        ->type_name("NUMBER");
}

void mtmsArgument(CLI::App* command, const std::string& name, mtms& value, const std::string& description)
{
    command
        ->add_option_function<std::string>(
            name,
            [&value, name](const std::string& text) {
                try {
                    value = mtmsFromText(text);
                } catch (const inputError& e) {
                    throw CLI::ValidationError(name, "'" + text + "': " + e.what());
                }
            },
            description)
        ->required()
        ->type_name("TYPEMODL*SERIAL");
}

// An adapter of a CEC: 1 or 2; any other number names no chips and is a usage error.
void adapterArgument(CLI::App* command, uint& value)
{
    command
        ->add_option_function<std::string>(
            "adapter",
            [&value](const std::string& text) {
                if (!parseDecimal(text, value).empty() || (value != 1 && value != 2))
                    throw CLI::ValidationError("adapter", "'" + text + "' is no adapter: 1 or 2");
            },
            "Adapter: 1 (chips 0, 1, 4, 5) or 2 (chips 2, 3, 6, 7)")
        ->required()
        ->type_name("1|2");
}

int usageError(const std::string& problem)
{
    std::cerr << "vpdtool: " << problem << "\nRun 'vpdtool --help' for the subcommands." << std::endl;
    return USAGE_ERROR;
}

// What is left over after the arguments of a subcommand, or in place of one.
std::string unknownArgument(const std::string& argument, bool inPlaceOfSubcommand)
{
    if (!argument.empty() && argument[0] == '-')
        return "unknown option '" + argument + "'";
    return inPlaceOfSubcommand ? "unknown subcommand '" + argument + "'" : "unexpected argument '" + argument + "'";
}

struct command_t {
    CLI::App* app;
    std::function<int()> run;
};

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

    std::vector<command_t> commands;
    std::string table;
    uint frame = 0, cage = 0, adapter = 0, network = 0;
    mtms serial;
    bool asJson = false;
    bool verbatim = false;
    std::string file;

    const auto add = [&](const char* name, const char* description, std::function<int()> run) {
        CLI::App* command = app.add_subcommand(name, description);
        commands.push_back({command, std::move(run)});
        return command;
    };
    const auto jsonFlag = [&](CLI::App* command) {
        command->add_flag("--json", asJson, "Print as JSON, every field decoded, instead of the library's text");
    };

    CLI::App* show = add("show", "Print a table, or all three, as the store's table dump (showVPD)",
                         [&] { return showTables(table, asJson); });
    show->add_option("table", table, "sma, bpa, chassis or all")
        ->required()
        ->check(CLI::IsMember({"sma", "bpa", "chassis", "all"}));
    show->add_flag("--json", asJson, "Print every whole record of the tables as JSON, the form that load reads");

    jsonFlag(add("cecs", "List the CECs of the SMA table with their type-model-serials (getCECmtms)",
                 [&] { return listCECs(asJson); }));

    CLI::App* sma = add("sma-adapter", "The SMA records of one adapter of a CEC (getSMAvpd)",
                        [&] { return smaOfAdapter(frame, cage, adapter, asJson); });
    numberArgument(sma, "frame", frame, "Frame of the CEC");
    numberArgument(sma, "cage", cage, "Cage of the CEC");
    adapterArgument(sma, adapter);
    jsonFlag(sma);

    CLI::App* bpaNetwork = add("bpa-by-network", "The BPA records of a network (getBPAvpdNW)",
                               [&] { return bpaByNetwork(network, asJson); });
    numberArgument(bpaNetwork, "network", network, "Network number");
    jsonFlag(bpaNetwork);

    CLI::App* bpaCage = add("bpa-by-cage", "The BPA record of a frame and cage (getBPAvpd)",
                            [&] { return bpaByCage(frame, cage, asJson); });
    numberArgument(bpaCage, "frame", frame, "Frame number");
    numberArgument(bpaCage, "cage", cage, "Cage number");
    jsonFlag(bpaCage);

    CLI::App* bpaMtms = add("bpa-by-mtms", "The BPA record of a frame type-model-serial (getBPAvpd)",
                            [&] { return bpaByMtms(serial, asJson); });
    mtmsArgument(bpaMtms, "mtms", serial, "Type-model and serial of the frame");
    jsonFlag(bpaMtms);

    CLI::App* switchCage = add("switch-by-cage", "The switch chassis record of a frame and cage (getSwitchvpd)",
                               [&] { return switchByCage(frame, cage, asJson); });
    numberArgument(switchCage, "frame", frame, "Frame number");
    numberArgument(switchCage, "cage", cage, "Cage number");
    jsonFlag(switchCage);

    CLI::App* switchFrame = add("switch-by-frame", "The switch chassis records of a frame (getSwitchvpd)",
                                [&] { return switchByFrame(frame, asJson); });
    numberArgument(switchFrame, "frame", frame, "Frame number");
    jsonFlag(switchFrame);

    CLI::App* switchNetwork = add("switch-by-network", "The switch chassis records of a network (getSwitchvpdNW)",
                                  [&] { return switchByNetwork(network, asJson); });
    numberArgument(switchNetwork, "network", network, "Network number");
    jsonFlag(switchNetwork);

    CLI::App* switchMtms =
        add("switch-by-mtms", "The switch chassis record of a switch type-model-serial (getSwitchvpd)",
            [&] { return switchByMtms(serial, asJson); });
    mtmsArgument(switchMtms, "mtms", serial, "Type-model and serial of the switch");
    jsonFlag(switchMtms);

    CLI::App* switchSerials = add("switch-mtms", "The switch type-model-serials of a frame (getSwitchmtms)",
                                  [&] { return switchMtmsOfFrame(frame, asJson); });
    numberArgument(switchSerials, "frame", frame, "Frame number");
    jsonFlag(switchSerials);

    jsonFlag(add("timestamp",
                 "The time the SMA table was last written, as local time and as seconds "
                 "(getCECtimestamp)",
                 [&] { return smaTimestamp(asJson); }));

    CLI::App* load = add("load",
                         "Build the store afresh from a JSON inventory, all or nothing (the tables become the \".old\" "
                         "generation); a bad file is rejected before the store is touched",
                         [&] { return loadInventory(file, verbatim); });
    load->add_option("file", file, "The inventory, as export prints it; - for standard input")->required();
    load->add_flag("--verbatim", verbatim,
                   "Take repeated locations, location types of another table and texts that the record printers "
                   "cannot show as they stand, as export writes them from tables that hold them");

    std::string exportFormat = "json";
    std::string directory;
    netboxOptions_t netbox;
    CLI::App* exportCommand = add(
        "export",
        "Print all three tables as one JSON inventory, the form that load reads; or write the fabric as "
        "the CSV files of NetBox's bulk import",
        [&]() -> int {
            if (exportFormat == "netbox")
                return file.empty() && !directory.empty()
                           ? exportNetbox(directory, netbox)
                           : usageError("export: --format netbox writes into a DIRECTORY, and takes no -o");
            return directory.empty() ? exportInventory(file) : usageError("export: a DIRECTORY is for --format netbox");
        });
    exportCommand->add_option(
        "-o,--output", file,
        "Write the inventory into this file, replaced whole or not at all, instead of printing it");
    exportCommand
        ->add_option("--format", exportFormat,
                     "json (the default), or netbox: the CSV files of NetBox's bulk "
                     "import (devices, interfaces, inventory items, cables)")
        ->check(CLI::IsMember({"json", "netbox"}));
    exportCommand
        ->add_option("directory", directory,
                     "With --format netbox: the directory to write devices.csv, interfaces.csv, "
                     "inventory-items.csv and cables.csv into, all four or none; made if missing")
        ->type_name("DIRECTORY");
    const auto netboxName = [&](const char* option, std::string& value, const std::string& what) {
        exportCommand->add_option(option, value, what + " (default: " + value + ")")
            ->check(CLI::Validator([](const std::string& v) { return v.empty() ? "must not be empty" : ""; }, "NAME"));
    };
    netboxName("--site", netbox.site, "NetBox: the site of every device");
    netboxName("--manufacturer", netbox.manufacturer, "NetBox: the manufacturer of every device and inventory item");
    netboxName("--cec-role", netbox.cecRole, "NetBox: the device role of a CEC");
    netboxName("--switch-role", netbox.switchRole, "NetBox: the device role of a switch chassis");
    netboxName("--bpa-role", netbox.bpaRole, "NetBox: the device role of a BPA");
    exportCommand
        ->add_option("--interface-type", netbox.interfaceType,
                     "NetBox: the type of the SMA and riser interfaces (default: " + netbox.interfaceType + ")")
        ->check(CLI::IsMember(infinibandInterfaceTypes()));
    jsonFlag(add("check",
                 "Check the table files: size, whole records, stray tail bytes, location types, locations stored "
                 "more than once, texts the printers cannot show, and what an interrupted load left; reads the "
                 "files only",
                 [&] { return checkTables(asJson); }));
    add("restore",
        "Put the \".old\" generation back in place of the tables, all or nothing; the tables become the "
        "\".old\" generation",
        [] { return restoreOldGeneration(); });

    linkArguments_t linkArguments;
    addLinkCommands(add, linkArguments);

    for (const command_t& command : commands)
        command.app->allow_extras();
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? DELIVERED : USAGE_ERROR;
    }
    const std::vector<std::string> unknown = app.remaining(false);
    if (!unknown.empty())
        return usageError(unknownArgument(unknown.front(), true));
    for (const command_t& command : commands) {
        if (!command.app->parsed())
            continue;
        const std::vector<std::string> extra = command.app->remaining(false);
        if (!extra.empty())
            return usageError(command.app->get_name() + ": " + unknownArgument(extra.front(), false));
        return command.run();
    }
    return usageError("a subcommand is required");
}

}  // namespace vpdtool
