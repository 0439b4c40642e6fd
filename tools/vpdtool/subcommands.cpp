/*
 * Holds the command line of the tool as one table: each entry joins a name and a help text with a
 * function that declares the arguments and another that runs the command. The first binds options
 * to the fields of an arguments_t, which parsing fills; the second reads these fields and returns
 * the result of the command's function. Entries with equal arguments share the small helpers at
 * the top. Checks on single values sit with their options, while export checks combinations in a
 * callback, so the run functions can pass the values on without testing them again.
 */
#include "subcommands.h"

#include "admin/adminCommands.h"
#include "cabling/cablingCommands.h"
#include "commandArguments.h"
#include "history/historyCommands.h"
#include "queries/queryCommands.h"

#ifndef VPDTOOL_ARCHIVE_DIR
#error "VPDTOOL_ARCHIVE_DIR, the default archive of snapshots, is set by the build"
#endif

namespace vpdtool {

namespace {

// These helpers have the signature of an entry's declaring function, so the table can name them
// directly where a command needs nothing more.
void jsonOnly(CLI::App& c, arguments_t& a)
{
    jsonFlag(c, a.asJson);
}

void frameAndCage(CLI::App& c, arguments_t& a)
{
    // Positional arguments are filled in the order they are declared: "bpa-by-cage 3 7" means
    // frame 3 and cage 7. With these two lines exchanged, the numbers would change places without
    // an error.
    numberArgument(c, "frame", a.frame, "Frame number");
    numberArgument(c, "cage", a.cage, "Cage number");
    jsonFlag(c, a.asJson);
}

void frameOnly(CLI::App& c, arguments_t& a)
{
    numberArgument(c, "frame", a.frame, "Frame number");
    jsonFlag(c, a.asJson);
}

// The archive of snapshots, and the path the commands are given for it.
void archiveOption(CLI::App& c, arguments_t& a)
{
    // The default appears only in the help text here. The field is left as it is when the option
    // is not given, and archiveOf puts the default in when the command runs.
    c.add_option("--archive", a.archive, "The archive of snapshots (default " + std::string(VPDTOOL_ARCHIVE_DIR) + ")")
        ->type_name("DIR");
}

// Each command that declares archiveOption must fetch the path through this function, because
// a.archive itself is empty when the user named no archive. An explicitly empty --archive also
// ends up at the default.
std::string archiveOf(const arguments_t& a)
{
    return a.archive.empty() ? std::string(VPDTOOL_ARCHIVE_DIR) : a.archive;
}

void networkOnly(CLI::App& c, arguments_t& a)
{
    numberArgument(c, "network", a.network, "Network number");
    jsonFlag(c, a.asJson);
}

// The names that NetBox must already hold, for export --format netbox.
void addNetboxOptions(CLI::App& c, netboxOptions_t& netbox)
{
    // The help text takes the default from the value that the field holds at this moment, so
    // netbox must carry its defaults before the options are declared. The option keeps a reference
    // to the field, which therefore has to outlive the parsing.
    const auto name = [&c](const char* option, std::string& value, const std::string& what) {
        // For a CLI::Validator an empty result means that the value is accepted, and any other
        // text is the error shown. An empty name is thus refused while parsing, before export
        // writes anything.
        c.add_option(option, value, what + " (default: " + value + ")")
            ->check(CLI::Validator([](std::string& v) { return v.empty() ? "must not be empty" : ""; }, "NAME"));
    };
    name("--site", netbox.site, "NetBox: the site of every device");
    name("--manufacturer", netbox.manufacturer, "NetBox: the manufacturer of every device and inventory item");
    name("--cec-role", netbox.cecRole, "NetBox: the device role of a CEC");
    name("--switch-role", netbox.switchRole, "NetBox: the device role of a switch chassis");
    name("--bpa-role", netbox.bpaRole, "NetBox: the device role of a BPA");
    // Declared apart from the names above because its value must be one of a fixed list, and the
    // check takes that list from infinibandInterfaceTypes().
    c.add_option("--interface-type", netbox.interfaceType,
                 "NetBox: the type of the SMA and riser interfaces (default: " + netbox.interfaceType + ")")
        ->check(CLI::IsMember(infinibandInterfaceTypes()));
}

}  // namespace

// The functions of an entry capture nothing and meet only in the arguments_t: a field read by the
// second must be one that the first has bound, or it still holds its initial value. Several
// commands use the same field for different things, such as file, which is the input of load and
// the output of report.
const std::vector<subcommand_t> SUBCOMMANDS = {
    // The queries.
    {"show", "Print a table, or all three, as the store's table dump (showVPD)",
     [](CLI::App& c, arguments_t& a) {
         // The check matters to showTables, which compares this word with the kind of each table.
         // A word that matched none would select no table and look like an empty store.
         c.add_option("table", a.table, "sma, bpa, chassis or all")
             ->required()
             ->check(CLI::IsMember({"sma", "bpa", "chassis", "all"}));
         // More than a change of format: with this flag showTables reads the records through
         // readTable, and does not open a vpdDB store and call its showVPD.
         c.add_flag("--json", a.asJson, "Print every whole record of the tables as JSON, the form that load reads");
     },
     [](const arguments_t& a) { return showTables(a.table, a.asJson); }},
    {"cecs", "List the CECs of the SMA table with their type-model-serials (getCECmtms)", jsonOnly,
     [](const arguments_t& a) { return listCECs(a.asJson); }},
    {"sma-adapter", "The SMA records of one adapter of a CEC (getSMAvpd)",
     [](CLI::App& c, arguments_t& a) {
         // Declared here and not through frameAndCage because the help texts speak of the CEC, and
         // because the adapter has to follow as the third positional argument, before the common
         // --json flag.
         numberArgument(c, "frame", a.frame, "Frame of the CEC");
         numberArgument(c, "cage", a.cage, "Cage of the CEC");
         adapterArgument(c, a.adapter);
         jsonFlag(c, a.asJson);
     },
     [](const arguments_t& a) { return smaOfAdapter(a.frame, a.cage, a.adapter, a.asJson); }},
    {"bpa-by-network", "The BPA records of a network (getBPAvpdNW)", networkOnly,
     [](const arguments_t& a) { return bpaByNetwork(a.network, a.asJson); }},
    {"bpa-by-cage", "The BPA record of a frame and cage (getBPAvpd)", frameAndCage,
     [](const arguments_t& a) { return bpaByCage(a.frame, a.cage, a.asJson); }},
    {"bpa-by-mtms", "The BPA record of a frame type-model-serial (getBPAvpd)",
     [](CLI::App& c, arguments_t& a) {
         // The text is turned into an mtms while parsing, so bpaByMtms gets a finished value and a
         // malformed one does not reach the store.
         mtmsArgument(c, "mtms", a.serial, "Type-model and serial of the frame");
         jsonFlag(c, a.asJson);
     },
     [](const arguments_t& a) { return bpaByMtms(a.serial, a.asJson); }},
    {"switch-by-cage", "The switch chassis record of a frame and cage (getSwitchvpd)", frameAndCage,
     [](const arguments_t& a) { return switchByCage(a.frame, a.cage, a.asJson); }},
    {"switch-by-frame", "The switch chassis records of a frame (getSwitchvpd)", frameOnly,
     [](const arguments_t& a) { return switchByFrame(a.frame, a.asJson); }},
    {"switch-by-network", "The switch chassis records of a network (getSwitchvpdNW)", networkOnly,
     [](const arguments_t& a) { return switchByNetwork(a.network, a.asJson); }},
    {"switch-by-mtms", "The switch chassis record of a switch type-model-serial (getSwitchvpd)",
     [](CLI::App& c, arguments_t& a) {
         mtmsArgument(c, "mtms", a.serial, "Type-model and serial of the switch");
         jsonFlag(c, a.asJson);
     },
     [](const arguments_t& a) { return switchByMtms(a.serial, a.asJson); }},
    {"switch-mtms", "The switch type-model-serials of a frame (getSwitchmtms)", frameOnly,
     [](const arguments_t& a) { return switchMtmsOfFrame(a.frame, a.asJson); }},
    {"timestamp", "The time the SMA table was last written, as local time and as seconds (getCECtimestamp)", jsonOnly,
     [](const arguments_t& a) { return smaTimestamp(a.asJson); }},

    // The administration of the store.
    {"load",
     "Build the store afresh from a JSON inventory, all or nothing (the tables become the \".old\" generation); a "
     "bad file is rejected before the store is touched",
     [](CLI::App& c, arguments_t& a) {
         // Required, so that a bare "load" is an error and does not sit waiting on standard input;
         // reading from there has to be asked for with "-".
         c.add_option("file", a.file, "The inventory, as export prints it; - for standard input")->required();
         c.add_flag("--verbatim", a.verbatim,
                    "Take repeated locations, location types of another table and texts that the record printers "
                    "cannot show as they stand, as export writes them from tables that hold them");
         waitOption(c, a.waitSeconds);
     },
     [](const arguments_t& a) { return loadInventory(a.file, a.verbatim, a.waitSeconds); }},
    {"export",
     "Print all three tables as one JSON inventory, the form that load reads; or write the fabric as the CSV files "
     "of NetBox's bulk import",
     [](CLI::App& c, arguments_t& a) {
         // The check looks at the name alone, while parsing. Whether -o may be used at all depends
         // on --format and is decided in the callback below.
         c.add_option("-o,--output", a.output,
                      "Write the inventory into this file instead of printing it (- standard output): a regular "
                      "file is replaced whole or not at all, keeping its mode and owner; a symlink's target is "
                      "written; a device or FIFO is written into")
             ->check(outputFileName());
         c.add_option("--format", a.exportFormat,
                      "json (the default), or netbox: the CSV files of NetBox's bulk import (devices, interfaces, "
                      "inventory items, cables)")
             ->check(CLI::IsMember({"json", "netbox"}));
         // Not marked as required, since only one of the two formats takes a directory. The
         // callback below asks for it with netbox and refuses it with json.
         c.add_option("directory", a.directory,
                      "With --format netbox: the directory to write devices.csv, interfaces.csv, "
                      "inventory-items.csv and cables.csv into, all four or none; made if missing")
             ->type_name("DIRECTORY");
         addNetboxOptions(c, a.netbox);
         // The callback runs once the whole command line is parsed, so the order in which the user
         // gave --format, -o and the directory does not matter. It keeps references to a and c,
         // which must both still exist then. The exception it throws leaves the parser like any
         // other error in the arguments.
         c.callback([&a, &c] {
             // count tells whether the option was given at all, under its short or its long name.
             // Looking at a.output instead would not tell an explicit "-o -" from a default of the
             // same value.
             if (a.exportFormat == "netbox" && (a.directory.empty() || c.count("--output") != 0))
                 throw CLI::ValidationError("export", "--format netbox writes into a DIRECTORY and takes no -o");
             // Without this test "export --format json out" would print to standard output and
             // silently ignore the directory.
             if (a.exportFormat == "json" && !a.directory.empty())
                 throw CLI::ValidationError("export", "unexpected argument '" + a.directory +
                                                          "': a DIRECTORY is for --format netbox; an inventory goes "
                                                          "to -o FILE");
         });
     },
     [](const arguments_t& a) {
         // Each format uses only its own target: the callback has already made sure that a
         // directory is there for netbox and that no -o was given with it.
         return a.exportFormat == "netbox" ? exportNetbox(a.directory, a.netbox) : exportInventory(a.output);
     }},
    {"check",
     "Check the table files: size, whole records, stray tail bytes, location types, locations stored more than "
     "once, texts the printers cannot show, and what an interrupted load left; reads the files only",
     jsonOnly, [](const arguments_t& a) { return checkTables(a.asJson); }},
    {"restore",
     "Put the \".old\" generation back in place of the tables, all or nothing; the tables become the \".old\" "
     "generation. A \".old\" table that load would reject is refused",
     [](CLI::App& c, arguments_t& a) {
         // The same field as for load, with a wider meaning: here it also admits tables with a
         // stray tail.
         c.add_flag("--verbatim", a.verbatim,
                    "Restore repeated locations, location types of another table, texts that the record printers "
                    "cannot show and tables with a stray tail (left out) as they stand");
         waitOption(c, a.waitSeconds);
     },
     [](const arguments_t& a) { return restoreOldGeneration(a.verbatim, a.waitSeconds); }},

    // The cabling.
    {"links",
     "List the fabric's links between SMAs and switch risers as both ends record them, problems first; exit 1 "
     "when any is not confirmed",
     [](CLI::App& c, arguments_t& a) {
         // The option is kept in a variable because --format below has to name it in excludes.
         // When the command runs, the flag is translated into the format "json", so showLinks
         // knows only one way to choose its output.
         CLI::Option* json =
             c.add_flag("--json", a.asJson, "Print as JSON: {\"links\": [...]}, which for a good fabric is a plan");
         // excludes works in both directions, so "links --json --format csv" is refused in either
         // order and neither choice silently wins.
         c.add_option("--format", a.linksFormat,
                      "text (the default); json, as --json; or csv, one row a link, which for a good fabric is a "
                      "plan as a spreadsheet, and with --expect the punch list: one row a problem and what mends it")
             ->check(CLI::IsMember({"text", "json", "csv"}))
             ->excludes(json);
         c.add_flag("--problems", a.problemsOnly,
                    "List only the links that are not confirmed (one-sided, conflicting, dangling), leaving out the "
                    "confirmed ones and the neighbours of other types");
         c.add_option("--expect", a.plan,
                      "Compare the fabric's confirmed links with a cabling plan (JSON, or CSV as --format csv "
                      "writes it; - for standard input) and list the links missing, miswired and extra; exit 1 "
                      "when the fabric differs")
             ->type_name("PLAN");
     },
     [](const arguments_t& a) { return showLinks(a.asJson ? "json" : a.linksFormat, a.plan, a.problemsOnly); }},
    {"graph",
     "Write the fabric as a Graphviz graph: frames, CECs with their SMAs, BPAs, switch chassis with their risers, "
     "one edge a link",
     [](CLI::App& c, arguments_t& a) {
         // graph, links and export each keep their format in a field of its own, because the
         // defaults differ (dot, text and json) and one shared field could hold only one of them.
         c.add_option("--format", a.format, "dot (the default), or svg, drawn by Graphviz's library")
             ->check(CLI::IsMember({"dot", "svg"}));
     },
     [](const arguments_t& a) { return writeGraph(a.format); }},
    {"report", "Write one self-contained HTML page: the cabling problems, the picture and the inventory by frame",
     [](CLI::App& c, arguments_t& a) {
         // Unlike the output of export, the file is required: a page goes to standard output only
         // when "-" is given.
         c.add_option("file", a.file,
                      "The page to write: a regular file is replaced whole, keeping its mode and owner; - standard "
                      "output")
             ->required()
             ->check(outputFileName())
             ->type_name("FILE.html");
         // The flag is stored in the negative, so that its unset state means a page with the
         // picture; the call below turns it round for writeReport.
         c.add_flag("--no-picture", a.noPicture, "Leave the picture out (a smaller page)");
     },
     [](const arguments_t& a) { return writeReport(a.file, !a.noPicture); }},

    // The generations of the store.
    {"diff",
     "What changed between two generations, slot by slot: parts replaced, moved, added or removed, FRU data "
     "changed, neighbours recabled; exit 1 when anything changed",
     [](CLI::App& c, arguments_t& a) {
         // Neither generation is required, and the words fill before first: "diff @3" compares
         // snapshot 3 with the live tables, and "diff old @-1" the old generation with the latest
         // snapshot. To choose only the second one, the first must be written out as well.
         c.add_option("before", a.before,
                      "live, old (the default), an inventory document, or a snapshot of the archive: @N (its number) "
                      "or @-K (the K-th latest)")
             ->type_name("BEFORE");
         c.add_option("after", a.after, "As BEFORE; live by default")->type_name("AFTER");
         c.add_flag("--json", a.asJson, "Print as JSON: {\"changes\": [...]}");
         c.add_flag("--timestamps", a.timestamps, "Show the records' timestamps that differ too");
         // The archive is always passed on, although it matters only where one of the two
         // generations is written with an @.
         archiveOption(c, a);
     },
     [](const arguments_t& a) { return diffGenerations(a.before, a.after, archiveOf(a), a.asJson, a.timestamps); }},
    {"find",
     "Every slot whose serial, part number, FRU number or CCIN, and every record whose type-model-serial, starts "
     "with TEXT (case and trailing blanks aside), in the live tables, the \".old\" generation and the archive; "
     "exit 1 when there is none",
     [](CLI::App& c, arguments_t& a) {
         // The text must be given here, whereas history, which binds its serial to the same field,
         // can do without it.
         c.add_option("text", a.text, "The start of a serial, part number, FRU number, CCIN or type-model-serial")
             ->required()
             ->type_name("TEXT");
         c.add_flag("--json", a.asJson, "Print as JSON: {\"hits\": [...]}");
         archiveOption(c, a);
     },
     [](const arguments_t& a) { return findParts(a.text, archiveOf(a), a.asJson); }},
    {"snapshot",
     "Keep the live generation of the store in the archive: the changes since the latest snapshot (a few hundred "
     "bytes when there are none)",
     [](CLI::App& c, arguments_t& a) {
         // The range begins at 1, so "--keep 0", which would ask for an archive without any
         // snapshot, is refused while parsing.
         c.add_option("--keep", a.keep, "Then keep only the N latest snapshots")
             ->type_name("N")
             ->check(CLI::Range(1LL, 1000000000LL));
         c.add_flag("--list", a.list, "List the archive's snapshots instead of taking one");
         archiveOption(c, a);
     },
     [](const arguments_t& a) { return takeSnapshot(archiveOf(a), a.keep, a.list); }},
    {"history",
     "Every place and time the archive saw a part of this serial, or with --location every part that a slot held; "
     "exit 1 when there is none",
     [](CLI::App& c, arguments_t& a) {
         // Not required, because --location can take its place. Both fields go to showHistory as
         // they stand, and nothing here checks which of them was given.
         c.add_option("serial", a.text, "The serial (case and trailing blanks aside)")->type_name("SERIAL");
         // The text is stored unparsed. For example, chassis:2:5 means the whole record of frame 2
         // and cage 5, and chassis:2:5:riser[3].riser_fru a single slot of it.
         c.add_option("--location", a.location,
                      "A record or one of its slots: chassis:FRAME:CAGE, bpa:FRAME:CAGE or sma:FRAME:CAGE:CHIP, with "
                      ":SLOT (dca1_fru, riser[3].riser_fru, ...) for one slot")
             ->type_name("LOC");
         c.add_flag("--json", a.asJson, "Print as JSON: {\"sightings\": [...]}");
         archiveOption(c, a);
     },
     [](const arguments_t& a) { return showHistory(a.text, a.location, archiveOf(a), a.asJson); }},
};

}  // namespace vpdtool
