// export --format netbox end to end: the built tool run on the sample fabric,
// its four files held against the field lists of NetBox's import forms and
// against the store's own FRUs and links, and the safety of the directory.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "csvText.h"
#include "scratchTables.h"
#include "toolRunner.h"

namespace {

using vpdtool::csvRecord_t;

std::string example(const std::string& name)
{
    // The macro is wrapped in a std::string first, so that + joins text instead of adding to a
    // pointer.
    return std::string(VPD_EXAMPLES_DIR) + "/" + name;
}

// A directory of the build tree outside the data directory, made anew.
std::string freshDirectory(const std::string& name)
{
    // The name is appended to the data directory's own path, so the result is a sibling of it: a
    // data directory x and the name netbox give x-netbox.
    const std::string dir = scratch::dataDir() + "-" + name;
    // unlink removes a symbolic link itself and not what it points to, so a cables.csv link left
    // by an earlier run goes without touching its target. rmdir takes only an empty directory,
    // hence the files go first.
    for (const std::string& file : scratch::namesIn(dir))
        ::unlink((dir + "/" + file).c_str());
    ::rmdir(dir.c_str());
    // Only the path is returned. The directory does not exist then, so a caller either lets the
    // export make it or calls mkdir itself.
    return dir;
}

// A file of NetBox's import: the header's fields, and each row by field.
struct importFile_t {
    // Kept apart from the rows because the maps below sort by field name and lose the column
    // order, which the tests compare exactly.
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
};

// Takes the first record as the header and keys each later one by it, so the checks name a column
// and do not depend on its position.
importFile_t importFile(const std::string& path)
{
    const std::vector<csvRecord_t> records = vpdtool::parseCsv(scratch::fileText(path));
    importFile_t file;
    // An empty file gives an empty header and no rows. It then fails the header comparison, and
    // front() is not called on an empty vector.
    if (records.empty())
        return file;
    file.header = records.front().fields;
    for (std::size_t i = 1; i < records.size(); ++i) {
        // This check does not stop the function, so the loop below is bounded by both sizes. A row
        // that is too short lacks its last keys, and a later at() on one of them throws.
        EXPECT_EQ(records[i].fields.size(), file.header.size()) << path << " line " << records[i].line;
        std::map<std::string, std::string> row;
        for (std::size_t f = 0; f < file.header.size() && f < records[i].fields.size(); ++f)
            row[file.header[f]] = records[i].fields[f];
        file.rows.push_back(row);
    }
    return file;
}

// Holds that each required field has a value in each row. The failure message identifies the row
// by its first map entry, which is the alphabetically first column: description for interfaces,
// not device.
void expectFilled(const importFile_t& file, const std::vector<std::string>& required, const std::string& name)
{
    for (const auto& row : file.rows)
        for (const std::string& field : required)
            EXPECT_FALSE(row.at(field).empty()) << name << ": " << field << " of " << row.begin()->second;
}

class netboxToolTest : public scratchTest {
protected:
    void load(const std::string& fabric)
    {
        // A failed ASSERT returns from load alone, not from the test that called it; the exit
        // status and the tool's error text are then in the report.
        const toolRun_t run = runTool({"load", fabric});
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

TEST_F(netboxToolTest, theSampleFabricAsNetBoxImportFilesHoldsEveryDeviceFruAndConfirmedLink)
{
    load(example("sample-fabric.json"));
    const std::string dir = freshDirectory("netbox");
    // The directory stands between the options, so this also holds that a positional argument may
    // be followed by further options.
    const toolRun_t run = runTool({"export", "--format", "netbox", dir, "--site", "hall 2", "--manufacturer", "maker",
                                   "--cec-role", "server", "--interface-type", "infiniband-qdr"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The counts leave out the header line: the 10 devices are the 4 servers, 4 switch chassis and
    // 2 BPAs counted by role below.
    EXPECT_EQ(run.out,
              "wrote " + dir +
                  ": 10 in devices.csv, 128 in interfaces.csv, 136 in inventory-items.csv, 32 in cables.csv\n");
    // The exact list also shows that no temporary file stays behind in the directory.
    EXPECT_EQ(scratch::namesIn(dir),
              (std::vector<std::string>{"cables.csv", "devices.csv", "interfaces.csv", "inventory-items.csv"}));

    const importFile_t devices = importFile(dir + "/devices.csv");
    const importFile_t interfaces = importFile(dir + "/interfaces.csv");
    const importFile_t items = importFile(dir + "/inventory-items.csv");
    const importFile_t cables = importFile(dir + "/cables.csv");
    EXPECT_EQ(devices.header,
              (std::vector<std::string>{"name", "role", "tenant", "manufacturer", "device_type", "platform", "serial",
                                        "asset_tag", "status", "site", "location", "rack", "position", "face",
                                        "description", "comments", "tags"}));
    EXPECT_EQ(interfaces.header,
              (std::vector<std::string>{"device", "name", "label", "type", "enabled", "description"}));
    EXPECT_EQ(items.header, (std::vector<std::string>{"device", "name", "label", "status", "role", "manufacturer",
                                                      "parent", "part_id", "serial", "asset_tag", "discovered",
                                                      "description", "tags", "component_type", "component_name"}));
    EXPECT_EQ(cables.header,
              (std::vector<std::string>{"side_a_device", "side_a_type", "side_a_name", "side_b_device", "side_b_type",
                                        "side_b_name", "type", "status", "tenant", "label", "color", "length",
                                        "length_unit", "description", "comments", "tags"}));
    expectFilled(devices, {"name", "role", "manufacturer", "device_type", "status", "site"}, "devices");
    expectFilled(interfaces, {"device", "name", "type"}, "interfaces");
    expectFilled(items, {"device", "name", "status"}, "inventory items");

    // Devices: unique names, the options where they belong.
    std::set<std::string> deviceNames;
    std::map<std::string, int> roles;
    for (const auto& d : devices.rows) {
        // insert gives false for a name already in the set, so a duplicate fails here. The set
        // then serves as the list of known devices for the interfaces and inventory items.
        EXPECT_TRUE(deviceNames.insert(d.at("name")).second) << d.at("name");
        EXPECT_EQ(d.at("site"), "hall 2");
        EXPECT_EQ(d.at("manufacturer"), "maker");
        ++roles[d.at("role")];
    }
    // Comparing the whole map also rules out any further role. Of the three, only server was given
    // on the command line.
    EXPECT_EQ(roles, (std::map<std::string, int>{{"server", 4}, {"switch chassis", 4}, {"BPA", 2}}));

    // Interfaces: each on a listed device, unique there, of the chosen type.
    std::set<std::pair<std::string, std::string>> listed;
    for (const auto& i : interfaces.rows) {
        EXPECT_EQ(deviceNames.count(i.at("device")), 1u) << i.at("device");
        // The key is device and name together, as the same interface name may occur on two
        // devices. The cables and the component names are looked up in this set later, so it must
        // be filled first.
        EXPECT_TRUE(listed.insert({i.at("device"), i.at("name")}).second) << i.at("device") << " " << i.at("name");
        EXPECT_EQ(i.at("type"), "infiniband-qdr");
    }

    // Cables: one a confirmed link of the store, between two listed interfaces.
    const nlohmann::json links = nlohmann::json::parse(runTool({"links", "--json"}).out);
    std::size_t confirmed = 0;
    // A link in another state adds nothing, so a cable written for an unconfirmed link would make
    // the row count too high.
    for (const auto& link : links["links"])
        confirmed += link["state"] == "confirmed" ? 1 : 0;
    EXPECT_EQ(cables.rows.size(), confirmed);
    std::set<std::string> cabled;
    for (const auto& c : cables.rows) {
        EXPECT_EQ(c.at("side_a_type"), "dcim.interface");
        EXPECT_EQ(c.at("side_b_type"), "dcim.interface");
        EXPECT_EQ(c.at("status"), "connected");
        EXPECT_EQ(listed.count({c.at("side_a_device"), c.at("side_a_name")}), 1u) << c.at("description");
        EXPECT_EQ(listed.count({c.at("side_b_device"), c.at("side_b_name")}), 1u) << c.at("description");
        // Keyed by side A: no interface may be the first end of two cables.
        EXPECT_TRUE(cabled.insert(c.at("side_a_device") + "/" + c.at("side_a_name")).second) << c.at("description");
    }
    // Pins the first row, and with it the order of the cables as well as the wording of both ends.
    EXPECT_EQ(cables.rows.front().at("description"),
              "sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 0 port 1");

    // Inventory items: exactly the serials of the store's FRUs, each once.
    const nlohmann::json inventory = nlohmann::json::parse(runTool({"export"}).out);
    // A multiset, because two FRUs with the same serial must give two rows; a set would hide the
    // loss of one.
    std::multiset<std::string> fruSerials;
    // Walks the exported JSON to any depth and takes each object with a non-empty sn as a FRU. It
    // goes on into the members of such an object too: {"sn": "A", "x": {"sn": "B"}} yields A and
    // B. The std::function is what lets the lambda call itself by name.
    const std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& value) {
        if (value.is_object() && value.contains("sn") && !value["sn"].get<std::string>().empty())
            fruSerials.insert(value["sn"].get<std::string>());
        if (value.is_structured())
            for (const auto& member : value)
                collect(member);
    };
    collect(inventory);
    std::multiset<std::string> itemSerials;
    for (const auto& i : items.rows) {
        EXPECT_EQ(deviceNames.count(i.at("device")), 1u);
        // Empty serials are inserted here but skipped by collect, so an item row without a serial
        // would break the equality below.
        itemSerials.insert(i.at("serial"));
        // An item need not belong to an interface, but one that names a component must name an
        // interface of its own device.
        if (!i.at("component_name").empty()) {
            EXPECT_EQ(listed.count({i.at("device"), i.at("component_name")}), 1u) << i.at("component_name");
        }
    }
    EXPECT_EQ(itemSerials, fruSerials);
    EXPECT_EQ(items.rows.front().at("description"),
              "SMA GX++ IB DDR 4X ADAPTER; fn 45D2872, ec H86451, cc 28C5, yl YL1025081D110");
}

TEST_F(netboxToolTest, aTextThatASpreadsheetWouldRunIsToldOfAndWrittenAsItIs)
{
    const std::string fabric = scratch::dataDir() + "-formula.json";
    // The ofstream is a temporary, closed at the end of this statement, so the file is complete
    // before load reads it. The description begins with = and the serial with -, which gives the
    // two warnings expected below.
    std::ofstream(fabric) << "{\"chassis\": [], \"bpa\": [], \"sma\": [{\"loc_id\": {\"frame\": 1, \"cage\": 1}, "
                             "\"sma_fru\": {\"ds\": "
                             "\"=HYPERLINK(1,2)\", \"sn\": \"-1\"}, \"cec_mtms\": {\"tm\": \"9125-F2A\"}}]}";
    load(fabric);
    const std::string dir = freshDirectory("netbox-formula");
    const toolRun_t run = runTool({"export", "--format", "netbox", dir});
    // The warnings go to standard error only; the export still succeeds.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "vpdtool: export: inventory-items.csv line 2, serial: begins like a spreadsheet formula; "
                       "written as it is, which NetBox takes as text, but a spreadsheet that opens the file would "
                       "run it\n"
                       "vpdtool: export: inventory-items.csv line 2, description: begins like a spreadsheet formula; "
                       "written as it is, which NetBox takes as text, but a spreadsheet that opens the file would "
                       "run it\n");
    // Read by column: serial -1, empty asset_tag, discovered true, description, empty tags. The
    // description is quoted only for its comma, and neither text gets a prefix to disarm it.
    EXPECT_NE(scratch::fileText(dir + "/inventory-items.csv").find(",-1,,true,\"=HYPERLINK(1,2)\",,"),
              std::string::npos);
}

TEST_F(netboxToolTest, theDirectoryIsWrittenAllOrNothingAndNeverThroughALink)
{
    load(example("sample-fabric.json"));
    const std::string dir = freshDirectory("netbox-safe");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const std::string target = scratch::dataDir() + "-netbox-target";
    std::ofstream(target) << "not to be replaced";
    // A regular file that could be replaced, beside a link that may not be: it shows whether one
    // refused name holds back the others.
    std::ofstream(dir + "/devices.csv") << "an old export";
    ASSERT_EQ(::symlink(target.c_str(), (dir + "/cables.csv").c_str()), 0);

    toolRun_t run = runTool({"export", "--format", "netbox", dir});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err,
              "vpdtool: export: " + dir + ": cables.csv is a symbolic link, not written through; no file is written\n");
    EXPECT_EQ(scratch::fileText(target), "not to be replaced");
    EXPECT_EQ(scratch::fileText(dir + "/devices.csv"), "an old export");
    // Neither interfaces.csv nor inventory-items.csv was begun, although nothing stood in their
    // way.
    EXPECT_EQ(scratch::namesIn(dir), (std::vector<std::string>{"cables.csv", "devices.csv"}));

    ASSERT_EQ(::unlink((dir + "/cables.csv").c_str()), 0);
    // Now a directory holds the name, the second kind of entry that the export must refuse.
    ASSERT_EQ(::mkdir((dir + "/cables.csv").c_str(), 0755), 0);
    run = runTool({"export", "--format", "netbox", dir});
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("cables.csv is no regular file; no file is written"), std::string::npos) << run.err;
    EXPECT_EQ(scratch::fileText(dir + "/devices.csv"), "an old export");

    ASSERT_EQ(::rmdir((dir + "/cables.csv").c_str()), 0);
    run = runTool({"export", "--format", "netbox", dir});
    EXPECT_EQ(run.status, 0) << run.err;
    // rfind from position 0 matches only at the start, so the old text is gone and the new header
    // leads the file.
    EXPECT_EQ(scratch::fileText(dir + "/devices.csv").rfind("name,role,", 0), 0u);
    EXPECT_EQ(scratch::namesIn(dir).size(), 4u);  // no temporary left

    // A full disk: nothing replaced, no temporary left.
    toolOptions_t full;
    full.fileSizeLimit = 4096;
    run = runTool({"export", "--format", "netbox", dir, "--site", "elsewhere"}, full);
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("; no file is replaced"), std::string::npos) << run.err;
    // The site elsewhere occurs only in this run, so its absence shows that devices.csv is still
    // the one from the run before.
    EXPECT_EQ(scratch::fileText(dir + "/devices.csv").find("elsewhere"), std::string::npos);
    EXPECT_EQ(scratch::namesIn(dir).size(), 4u);

    // Usage errors, with status 2 and not 4: no directory, a directory together with -o, a
    // directory without the netbox format, and an empty site.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"export", "--format", "netbox"},
                                               {"export", "--format", "netbox", dir, "-o", target},
                                               {"export", dir},
                                               {"export", "--format", "netbox", dir, "--site", ""}}) {
        run = runTool(args);
        EXPECT_EQ(run.status, 2) << args.size();
    }
    // The parent is a regular file, so no directory can be made there. The arguments are well
    // formed, hence status 4.
    run = runTool({"export", "--format", "netbox", target + "/inside"});
    EXPECT_EQ(run.status, 4);
    // Covers the -o target in the loop above as well: the refused command did not write to it.
    EXPECT_EQ(scratch::fileText(target), "not to be replaced");
}

}  // namespace
