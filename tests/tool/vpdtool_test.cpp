// vpdtool end to end: the built tool run on the tests' scratch data directory,
// its output compared with the table files and the library's own printers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "coutCapture.h"
#include "recordLayout.h"
#include "stderrTrace.h"
#include "toolFixture.h"
#include "vpdDB.h"

using nlohmann::json;

namespace {

// Cuts a table file into records of sizeof(Record) bytes, so it relies on the record having the
// same layout in memory as on file. The division drops a tail: 560 bytes of 160-byte SMA records
// give 3 records, and the last 80 bytes are ignored.
template <typename Record>
std::vector<Record> recordsOnFile(const std::string& file)
{
    const bytes_t bytes = scratch::readFile(file);
    std::vector<Record> records(bytes.size() / sizeof(Record));
    // The cast to void* tells the compiler that overwriting the object's bytes is meant.
    for (std::size_t i = 0; i < records.size(); ++i)
        std::memcpy(static_cast<void*>(&records[i]), bytes.data() + i * sizeof(Record), sizeof(Record));
    return records;
}

// The text that the library's printer writes for a record, with the empty line the dump puts after it.
template <typename Record>
std::string printed(const Record& record)
{
    std::ostringstream text;
    text << record << std::endl;
    return text.str();
}

typedef std::array<unsigned int, 3> place_t;  // frame, cage, chip

// Builds the text expected of a query from the table file itself. The outer loop walks the places,
// so the text follows the order in which the caller lists them; the inner loop walks the file, so
// a place stored twice is printed twice. Without withChip the third number of a place is ignored.
template <typename Record>
std::string printedAt(const std::string& file, const std::vector<place_t>& places, bool withChip)
{
    std::string text;
    for (const place_t& p : places)
        for (const Record& r : recordsOnFile<Record>(file)) {
            const loc_id_t id = r.getLocid();
            if (id.getFrame() == p[0] && id.getCage() == p[1] && (!withChip || id.getChip() == p[2]))
                text += printed(r);
        }
    return text;
}

// Picks the table and its key for a kind: an SMA is matched by frame, cage and chip, the other two
// by frame and cage. A kind other than "sma" or "bpa" is taken as a chassis.
std::string printedAt(const std::string& kind, const std::vector<place_t>& places)
{
    if (kind == "sma")
        return printedAt<smaVPD>(scratch::SMA_FILE, places, true);
    if (kind == "bpa")
        return printedAt<bpaVPD>(scratch::BPA_FILE, places, false);
    return printedAt<chassisVPD>(scratch::CHASSIS_FILE, places, false);
}

// What the library's dump prints on a read-only store, captured in this process.
std::string libraryDump(table_t table)
{
    // The inner block ends the store before the text is taken, so the capture covers the store's
    // whole life, from constructor to destructor.
    coutCapture out;
    {
        vpdDB store(0);
        store.showVPD(table);
    }
    return out.text();
}

// The sizes are compared first because text.size() - end.size() is unsigned and would wrap round
// for a text shorter than the ending.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Builds the line the tool writes to standard error for a report of the library. A message that
// ends in a blank keeps it, so "The bpa table is empty " is followed by two blanks before
// "[TRACE_NOTIFY]".
std::string traceLine(const std::string& entity, const std::string& message, const char* level = "TRACE_NOTIFY")
{
    return "vpdtool: " + entity + ": " + message + " [" + level + "]\n";
}

// The names that the help test walks: a name added here must be listed in the top-level help and
// must answer --help in the common form.
std::vector<std::string> allSubcommands()
{
    return {"show",
            "cecs",
            "sma-adapter",
            "bpa-by-network",
            "bpa-by-cage",
            "bpa-by-mtms",
            "switch-by-cage",
            "switch-by-frame",
            "switch-by-network",
            "switch-by-mtms",
            "switch-mtms",
            "timestamp",
            "load",
            "export",
            "check"};
}

// ---- load and show --------------------------------------------------------------

TEST_F(vpdtoolTest, loadStoresEveryRecordOfTheSampleFabricAtItsOffsets)
{
    // The tool is run directly instead of through loadSample because the summary line and the
    // empty standard error are part of what is tested.
    const toolRun_t run = runTool({"load", VPD_SAMPLE_FABRIC});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "loaded 4 switch chassis, 2 BPA and 32 SMA records into " + scratch::dataDir() + "\n");
    EXPECT_EQ(run.err, "");

    const bytes_t sma = scratch::readFile(scratch::SMA_FILE);
    const bytes_t bpa = scratch::readFile(scratch::BPA_FILE);
    const bytes_t chassis = scratch::readFile(scratch::CHASSIS_FILE);
    namespace layout = recordLayout;
    // The sizes are 32 x 160 = 5120, 2 x 1508 = 3016 and 4 x 2284 = 9136 bytes. They are asserted,
    // not just expected, because the reads below index into these buffers and would run past the
    // end of a shorter one.
    ASSERT_EQ(sma.size(), 32u * layout::sma::SIZE);
    ASSERT_EQ(bpa.size(), 2u * layout::bpa::SIZE);
    ASSERT_EQ(chassis.size(), 4u * layout::chassis::SIZE);

    // Byte images written by the file's own offsets, not through the codec.
    const auto text = [](const bytes_t& b, std::size_t offset, std::size_t width) {
        // Takes the full width of the field and then cuts at the first NUL. In a field without a
        // NUL, find returns npos and substr keeps the whole width.
        std::string t(reinterpret_cast<const char*>(b.data()) + offset, width);
        return t.substr(0, t.find('\0'));
    };
    const auto word = [](const bytes_t& b, std::size_t offset) {
        // The lowest byte comes first, whatever the byte order of the host: the bytes 18 00 00 00
        // in hexadecimal make 24, the port checked below for riser 15.
        return static_cast<unsigned int>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | b[offset + 3] << 24);
    };
    // A text field with its terminator byte.
    const auto width = [](const layout::range_t& field) { return field.size + 1; };
    // The last SMA record: frame 2, cage 2, chip 7, plane 1, network 1.
    const std::size_t lastSma = 31 * layout::sma::SIZE;
    const std::size_t cec = lastSma + layout::sma::CEC_MTMS;
    // Record 31 is the last of 32 and starts at byte 31 x 160 = 4960. The arguments of loc_id_t
    // are network, plane, type, frame, cage and chip, in that order, and toInt gives the packed
    // word that the file holds.
    EXPECT_EQ(word(sma, lastSma + layout::sma::LOC_ID), loc_id_t(1, 1, SMA, 2, 2, 7).toInt());
    EXPECT_EQ(text(sma, lastSma + layout::sma::SMA_FRU + layout::FRU_DS.offset, width(layout::FRU_DS)),
              "SMA GX++ IB DDR 4X ADAPTER");
    EXPECT_EQ(text(sma, cec + layout::MTMS_TM.offset, width(layout::MTMS_TM)), "9125-F2A");
    EXPECT_EQ(text(sma, cec + layout::MTMS_SE.offset, width(layout::MTMS_SE)), "0282A19");
    EXPECT_EQ(word(sma, lastSma + layout::sma::NEIGHBOR_ID), loc_id_t(1, 1, RISER, 2, 6, 7).toInt());
    EXPECT_EQ(text(sma, lastSma + layout::sma::TIMESTAMP, layout::TIMESTAMP_SIZE), "2025-03-05 10:04:49");
    // The second BPA record: frame 2 on network 1, its timestamp second, the last BPD of BPA 2.
    const std::size_t secondBpa = layout::bpa::SIZE;
    EXPECT_EQ(word(bpa, secondBpa + layout::bpa::LOC_ID), loc_id_t(1, 0, BPA, 2, 1, 0).toInt());
    EXPECT_EQ(text(bpa, secondBpa + layout::bpa::TIMESTAMP, layout::TIMESTAMP_SIZE), "2025-03-05 08:55:03");
    EXPECT_EQ(text(bpa, secondBpa + layout::bpa::FRAME_MTMS + layout::MTMS_TM.offset, width(layout::MTMS_TM)),
              "9119-FHA");
    EXPECT_EQ(text(bpa, secondBpa + layout::bpa::unitAt(layout::bpa::BPD2_FRU, 2) + layout::FRU_SN.offset,
                   width(layout::FRU_SN)),
              "YL22D2283F1");
    // The first switch chassis: riser 15 with its second neighbour and port.
    const std::size_t riser15 = layout::chassis::riserAt(15);
    EXPECT_EQ(word(chassis, layout::chassis::LOC_ID), loc_id_t(0, 0, CHASSIS, 1, 5, 0).toInt());
    EXPECT_EQ(text(chassis, layout::chassis::SW_MTMS + layout::MTMS_SE.offset, width(layout::MTMS_SE)), "0AB1041");
    // Riser 15 is the last of the sixteen, so an error of one byte in the size of a riser would
    // shift these fields by fifteen bytes and show here.
    EXPECT_EQ(word(chassis, riser15 + layout::riser::NBR2), loc_id_t(0, 0, ISB, 1, 5, 7).toInt());
    EXPECT_EQ(word(chassis, riser15 + layout::riser::PORT2), 24u);
    EXPECT_EQ(text(chassis, riser15 + layout::riser::RISER_FRU + layout::FRU_DS.offset, width(layout::FRU_DS)),
              "RISER CARD 12X IB DDR");
    EXPECT_EQ(text(chassis, layout::chassis::TIMESTAMP, layout::TIMESTAMP_SIZE), "2025-03-04 09:10:42");
}

// The first load replaces an SMA file of 160 bytes of 0x5A, which cannot be mistaken for sample
// data, so finding it under ".old" proves that the previous bytes were kept. The second load
// replaces the sample by itself.
TEST_F(vpdtoolTest, loadMovesThePreviousTablesToTheOldGeneration)
{
    const bytes_t old = bytes_t(160, 0x5A);
    scratch::writeFile(scratch::SMA_FILE, old);
    loadSample();
    EXPECT_EQ(scratch::readFile(std::string(scratch::SMA_FILE) + ".old"), old);
    const snapshot_t first = scratch::dataDirSnapshot();

    loadSample();
    const snapshot_t second = scratch::dataDirSnapshot();
    // After the second load the ".old" file must equal the live file of the first load. The live
    // file must not have changed either, which shows that the same document gives the same bytes
    // on each load.
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE}) {
        EXPECT_EQ(second.at(std::string(file) + ".old"), first.at(file)) << file;
        EXPECT_EQ(second.at(file), first.at(file)) << file;
    }
}

// The expected text comes from the library in this process and the actual text from the tool in a
// child, both reading the same data directory. Any heading or separator added by the tool would
// break the equality, and "all" must be the three dumps joined in the order SMA, BPA, chassis.
TEST_F(vpdtoolTest, showPrintsTheLibrarysTableDumpUnchanged)
{
    loadSample();
    const struct {
        const char* which;
        std::string expected;
    } cases[] = {
        {"sma", libraryDump(SMA_TABLE)},
        {"bpa", libraryDump(BPA_TABLE)},
        {"chassis", libraryDump(CHASSIS_TABLE)},
        {"all", libraryDump(SMA_TABLE) + libraryDump(BPA_TABLE) + libraryDump(CHASSIS_TABLE)},
    };
    for (const auto& c : cases) {
        const toolRun_t run = runTool({"show", c.which});
        EXPECT_EQ(run.status, 0) << c.which;
        EXPECT_EQ(run.out, c.expected) << c.which;
        EXPECT_EQ(run.err, "") << c.which;
    }
    // The comparisons above would also hold if both sides printed no records, so a line known from
    // the sample is looked for in the dump.
    EXPECT_NE(libraryDump(SMA_TABLE).find("CEC_mtms:    9125-F2A*0282A19"), std::string::npos);
}

// A file too short for one record still opens, so this is status 1, nothing delivered, and not
// status 3, store not opened. The table's heading goes to standard output all the same, and the
// library's report goes to standard error.
TEST_F(vpdtoolTest, showOfEmptyTablesPrintsTheHeadersAndExitsOne)
{
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        scratch::writeFile(file, bytes_t(100, 1));  // shorter than one record: empty
    const toolRun_t bpa = runTool({"show", "bpa"});
    EXPECT_EQ(bpa.status, 1);
    EXPECT_EQ(bpa.out, "show BPA table:\n");
    EXPECT_EQ(bpa.err, traceLine("showVPD", "The bpa table is empty "));

    // The headings of the three tables follow one another with nothing between them, and the
    // status is 1 because none of the tables had a record.
    const toolRun_t all = runTool({"show", "all"});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.out, "show SMA table:\nshow BPA table:\nshow chassis table:\n");

    // One table with a record is enough for "all" to have delivered something.
    smaVPD sma;
    scratch::writeFile(scratch::SMA_FILE, scratch::bytesOf(sma));
    EXPECT_EQ(runTool({"show", "all"}).status, 0);
}

// ---- Queries ----------------------------------------------------------------------

TEST_F(vpdtoolTest, eachQueryDeliversItsRecordsAsTextAndAsJson)
{
    // Frame 1 of the sample is on network 0 and frame 2 on network 1, which is why a query for
    // network 1 expects places in frame 2. Within a cage, adapter 1 has the chips 0, 1, 4 and 5,
    // and adapter 2 the chips 2, 3, 6 and 7. One list of places serves both the text and the JSON
    // form of a query.
    loadSample();
    const struct {
        std::vector<std::string> args;
        std::string kind;
        std::vector<place_t> expected;  // in the order delivered
    } cases[] = {
        {{"sma-adapter", "1", "2", "1"}, "sma", {{1, 2, 0}, {1, 2, 1}, {1, 2, 4}, {1, 2, 5}}},
        {{"sma-adapter", "2", "1", "2"}, "sma", {{2, 1, 2}, {2, 1, 3}, {2, 1, 6}, {2, 1, 7}}},
        {{"bpa-by-network", "1"}, "bpa", {{2, 1, 0}}},
        {{"bpa-by-cage", "1", "1"}, "bpa", {{1, 1, 0}}},
        {{"bpa-by-mtms", "9119-FHA*02A7C58"}, "bpa", {{2, 1, 0}}},
        {{"switch-by-cage", "2", "6"}, "chassis", {{2, 6, 0}}},
        {{"switch-by-frame", "1"}, "chassis", {{1, 5, 0}, {1, 6, 0}}},
        {{"switch-by-network", "1"}, "chassis", {{2, 5, 0}, {2, 6, 0}}},
        {{"switch-by-mtms", "7874-240*0AB1042"}, "chassis", {{1, 6, 0}}},
    };
    for (const auto& c : cases) {
        const std::string name = c.args[0] + " " + c.args[1];
        const toolRun_t text = runTool(c.args);
        EXPECT_EQ(text.status, 0) << name << text.err;
        EXPECT_EQ(text.out, printedAt(c.kind, c.expected)) << name;
        EXPECT_EQ(text.err, "") << name;

        // The same arguments are run again with the option after the positional ones, so the two
        // runs differ in nothing but the output form.
        std::vector<std::string> jsonArgs = c.args;
        jsonArgs.push_back("--json");
        const toolRun_t asJson = runTool(jsonArgs);
        EXPECT_EQ(asJson.status, 0) << name << asJson.err;
        const json document = json::parse(asJson.out);
        // The document has a single member, named after the record kind. This and the count of
        // records are asserted because the loop below indexes both lists.
        ASSERT_EQ(document.size(), 1u) << name;
        const json& records = document.at(c.kind);
        ASSERT_EQ(records.size(), c.expected.size()) << name;
        // The chip is compared here for BPA and chassis records too, where it must be 0; the text
        // expectation does not look at it for those kinds.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const json& id = records[i].at("loc_id");
            EXPECT_EQ(id.at("frame"), c.expected[i][0]) << name << " " << i;
            EXPECT_EQ(id.at("cage"), c.expected[i][1]) << name << " " << i;
            EXPECT_EQ(id.at("chip"), c.expected[i][2]) << name << " " << i;
        }
    }
}

// Checks single fields of different shapes first (location, type-model-serial, FRU text, port
// number), so that a failure names the field, and then compares the record as a whole.
TEST_F(vpdtoolTest, jsonDecodesEveryFieldOfARecord)
{
    loadSample();
    const toolRun_t run = runTool({"switch-by-cage", "1", "5", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json sw = json::parse(run.out).at("chassis").at(0);
    // Parsed JSON objects are equal when their members are, whatever the order in which the text
    // gives them.
    EXPECT_EQ(sw.at("loc_id"), json::parse(R"({"network":0,"plane":0,"type":"CHASSIS","frame":1,"cage":5,"chip":0})"));
    EXPECT_EQ(sw.at("sw_mtms"), json::parse(R"({"tm":"7874-240","se":"0AB1041"})"));
    EXPECT_EQ(sw.at("dca2_fru").at("sn"), "YL12104C1D09");
    ASSERT_EQ(sw.at("riser").size(), 16u);
    const json& riser = sw.at("riser").at(9);
    EXPECT_EQ(riser.at("nbr1"), json::parse(R"({"network":1,"plane":0,"type":"RISER","frame":2,"cage":5,"chip":9})"));
    EXPECT_EQ(riser.at("port1"), 10);
    EXPECT_EQ(riser.at("nbr2").at("type"), "ISB");
    EXPECT_EQ(riser.at("port2"), 18);
    EXPECT_EQ(riser.at("riser_fru").at("ds"), "RISER CARD 12X IB DDR");
    EXPECT_EQ(sw.at("timestamp"), "2025-03-04 09:10:42");

    // The whole document is the sample's own record, member for member.
    EXPECT_EQ(sw, json::parse(sampleText()).at("chassis").at(0));
}

// The 32 SMA records lie in two frames of two cages with eight chips each, and cecs gives one
// entry for a cage: 32 / 8 = 4. The location shown for a cage is that of chip 0 on plane 0.
TEST_F(vpdtoolTest, cecsAndSwitchMtmsListTypeModelSerials)
{
    loadSample();
    const toolRun_t cecs = runTool({"cecs"});
    EXPECT_EQ(cecs.status, 0) << cecs.err;
    std::ostringstream expected;
    const struct {
        unsigned int network, frame, cage;
        const char* serial;
    } cec[] = {{0, 1, 1, "0281F4A"}, {0, 1, 2, "0281F5C"}, {1, 2, 1, "0282A07"}, {1, 2, 2, "0282A19"}};
    // The library's own stream operators write the location and the type-model-serial, so this
    // test fixes just the words around them and the order of the lines.
    for (const auto& c : cec)
        expected << "location id: " << loc_id_t(c.network, 0, SMA, c.frame, c.cage, 0)
                 << " CEC_mtms: " << mtms("9125-F2A", c.serial) << "\n";
    EXPECT_EQ(cecs.out, expected.str());

    const json cecJson = json::parse(runTool({"cecs", "--json"}).out).at("cecs");
    ASSERT_EQ(cecJson.size(), 4u);
    EXPECT_EQ(cecJson[3].at("loc_id").at("cage"), 2);
    EXPECT_EQ(cecJson[3].at("cec_mtms"), json::parse(R"({"tm":"9125-F2A","se":"0282A19"})"));

    // Frame 2 has two switch chassis, in cages 5 and 6, and their serials come in that order, one
    // to a line.
    const toolRun_t serials = runTool({"switch-mtms", "2"});
    EXPECT_EQ(serials.status, 0);
    EXPECT_EQ(serials.out, "7874-240*0AB1077\n7874-240*0AB1078\n");
    EXPECT_EQ(json::parse(runTool({"switch-mtms", "2", "--json"}).out),
              json::parse(R"({"switch_mtms":[{"tm":"7874-240","se":"0AB1077"},{"tm":"7874-240","se":"0AB1078"}]})"));
}

// A query without a match is no error of usage or of the store: it exits 1, and the library's
// report reaches standard error word for word, its spelling included. The number 4294967295 is
// accepted as unsigned, but the report prints the same 32 bits as a signed number, hence "network
// -1". The text "*" is a valid type-model-serial with both parts empty.
TEST_F(vpdtoolTest, aQueryThatFindsNothingExitsOneWithTheStoresReport)
{
    loadSample();
    const struct {
        std::vector<std::string> args;
        std::string report;
    } cases[] = {
        {{"sma-adapter", "9", "1", "1"}, traceLine("getSMAvpd", "The specified frame 9, cage 1 is not in the smaTbl")},
        {{"bpa-by-network", "5"}, traceLine("getBPAvpdNW", "The specified network 5 is not find in the bpaTbl")},
        // Decimal, not octal: 010 is network ten.
        {{"bpa-by-network", "010"}, traceLine("getBPAvpdNW", "The specified network 10 is not find in the bpaTbl")},
        {{"bpa-by-cage", "1", "257"},
         traceLine("getBPAvpd", "The specified frame 1, cage 257 is not find in the bpaTbl")},
        {{"bpa-by-mtms", "9119-FHA*0000000"}, traceLine("getBPAvpd", "The specified mtms is not find in the bpaTbl")},
        {{"switch-by-cage", "1", "9"},
         traceLine("getSwitchvpd", "The specified frame 1, cage 9 is not find in the chassisTable")},
        {{"switch-by-frame", "5"}, traceLine("getSwitchvpd", "The specified frame 5 is not find in the chassisTable")},
        {{"switch-by-network", "4294967295"},
         traceLine("getSwitchvpdNW", "The specified network -1 is not find in the chassisTable")},
        {{"switch-by-mtms", "*"}, traceLine("getSwitchvpd", "The specified switch mtms not find in the chassisTable")},
        {{"switch-mtms", "5", "--json"},
         traceLine("getSwitchmtms", "The specified frame 5 is not in the chassis table")},
    };
    for (const auto& c : cases) {
        const toolRun_t run = runTool(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0];
        // Without --json nothing is written to standard output. The one JSON case in this table is
        // compared as text, so the indentation and the final newline of an empty answer are tested
        // too.
        EXPECT_EQ(run.out, c.args.back() == "--json" ? "{\n  \"switch_mtms\": []\n}\n" : "") << c.args[0];
        EXPECT_EQ(run.err, c.report) << c.args[0];
    }
}

// A JSON reader gets a document even when nothing was found: the member is there with an empty
// list, and the exit status is still 1. The answers are parsed here, so their layout does not
// matter.
TEST_F(vpdtoolTest, aJsonQueryThatFindsNothingPrintsAnEmptyList)
{
    loadSample();
    const struct {
        std::vector<std::string> args;
        const char* kind;
    } cases[] = {
        {{"sma-adapter", "9", "1", "1", "--json"}, "sma"}, {{"bpa-by-network", "5", "--json"}, "bpa"},
        {{"bpa-by-cage", "1", "9", "--json"}, "bpa"},      {{"switch-by-frame", "5", "--json"}, "chassis"},
        {{"switch-by-mtms", "*", "--json"}, "chassis"},    {{"switch-mtms", "5", "--json"}, "switch_mtms"},
    };
    for (const auto& c : cases) {
        const toolRun_t run = runTool(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0];
        EXPECT_EQ(json::parse(run.out), json::parse("{\"" + std::string(c.kind) + "\": []}")) << c.args[0];
    }
    // cecs takes no key that could miss, so the tables are emptied to make it find nothing.
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        scratch::writeFile(file, bytes_t());
    const toolRun_t cecs = runTool({"cecs", "--json"});
    EXPECT_EQ(cecs.status, 1);
    EXPECT_EQ(json::parse(cecs.out), json::parse(R"({"cecs": []})"));
}

// The table files exist with no bytes in them, so the store opens and the queries exit 1. The
// library words its report differently from a key that is not found: it says that the table is
// empty.
TEST_F(vpdtoolTest, queriesOnEmptyTablesExitOne)
{
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        scratch::writeFile(file, bytes_t());
    const struct {
        std::vector<std::string> args;
        std::string report;
    } cases[] = {
        {{"cecs"}, traceLine("getCECmtms", "The sma table is empty")},
        {{"bpa-by-network", "0"}, traceLine("getBPAvpdNW", "The bpa table is empty ")},
        {{"switch-by-mtms", "7874-240*0AB1041"}, traceLine("getSwitchvpd", "The switch chassis table is empty ")},
    };
    for (const auto& c : cases) {
        const toolRun_t run = runTool(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0];
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_EQ(run.err, c.report) << c.args[0];
    }
}

// The expected time is read from the file after the load and before the queries, so the test also
// relies on a query leaving the modification time alone.
TEST_F(vpdtoolTest, timestampIsTheModificationTimeOfTheSmaTable)
{
    loadSample();
    struct stat st;
    ASSERT_EQ(stat(scratch::path(scratch::SMA_FILE).c_str(), &st), 0);
    const long long seconds = static_cast<long long>(st.st_mtime);

    const toolRun_t text = runTool({"timestamp"});
    EXPECT_EQ(text.status, 0) << text.err;
    // rfind with position 0 can match nowhere but at the start, which makes this a test of the
    // prefix.
    EXPECT_EQ(text.out.rfind("local time: ", 0), 0u) << text.out;
    // The newlines on both sides make the number a whole line, so a longer number that merely
    // begins with these digits would not match.
    EXPECT_NE(text.out.find("\nseconds:    " + std::to_string(seconds) + "\n"), std::string::npos) << text.out;

    const json document = json::parse(runTool({"timestamp", "--json"}).out);
    EXPECT_EQ(document.at("sma_timestamp").at("seconds"), seconds);
    EXPECT_TRUE(document.at("sma_timestamp").at("local_time").is_string());
}

// Covers the JSON forms of show and check, first on the sample, where check has nothing to tell,
// and then on tables written by hand with a repeated location and an empty BPA table.
TEST_F(vpdtoolTest, showAndCheckTakeJson)
{
    loadSample();
    const toolRun_t all = runTool({"show", "all", "--json"});
    EXPECT_EQ(all.status, 0) << all.err;
    const json sample = json::parse(sampleText());
    const json shown = json::parse(all.out);
    for (const char* kind : {"chassis", "bpa", "sma"})
        EXPECT_EQ(shown.at(kind), sample.at(kind)) << kind;
    // A braced pair whose first element is a string becomes an object member, so the expected
    // document holds "bpa" and nothing else. Extra kinds in the output would fail the comparison.
    EXPECT_EQ(json::parse(runTool({"show", "bpa", "--json"}).out), json({{"bpa", sample.at("bpa")}}));

    const json check = json::parse(runTool({"check", "--json"}).out);
    EXPECT_EQ(check.at("clean"), true);
    EXPECT_EQ(check.at("leftovers"), json::array());
    EXPECT_TRUE(check.at("mixed_generations").is_null());
    // The tables are listed in a fixed order with SMA at index 2; the kind is checked next, so a
    // change of order fails there first.
    const json& sma = check.at("tables").at(2);
    EXPECT_EQ(sma.at("kind"), "sma");
    EXPECT_EQ(sma.at("records"), 32);
    EXPECT_EQ(sma.at("record_size"), 160);
    EXPECT_EQ(sma.at("repeated_locations"), json::array());

    // A repeated location and an empty table, as JSON.
    smaVPD a;
    // The same record is stored twice, so both copies share frame 1, cage 2, chip 3. Records are
    // counted from 0, which is why the finding names 0 and 1.
    a.setLocid(loc_id_t(0, 0, SMA, 1, 2, 3));
    scratch::writeFile(scratch::SMA_FILE, scratch::concat({scratch::bytesOf(a), scratch::bytesOf(a)}));
    scratch::writeFile(scratch::BPA_FILE, bytes_t());
    const toolRun_t finding = runTool({"check", "--json"});
    EXPECT_EQ(finding.status, 1);
    const json found = json::parse(finding.out);
    EXPECT_EQ(found.at("clean"), false);
    EXPECT_EQ(found.at("tables").at(2).at("repeated_locations"),
              json::parse(R"([{"frame": 1, "cage": 2, "chip": 3, "records": [0, 1]}])"));
    const toolRun_t empty = runTool({"show", "bpa", "--json"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(json::parse(empty.out), json::parse(R"({"bpa": []})"));
}

// The time belongs to the file and not to a record, so it is still printed for an empty table, but
// with status 1. The message comes from the tool itself and so carries no level in brackets,
// unlike the reports of the library.
TEST_F(vpdtoolTest, timestampOfAnEmptySmaTableExitsOneWithTheTimeOfTheFile)
{
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        scratch::writeFile(file, bytes_t());
    struct stat st;
    ASSERT_EQ(stat(scratch::path(scratch::SMA_FILE).c_str(), &st), 0);
    const toolRun_t run = runTool({"timestamp", "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(json::parse(run.out).at("sma_timestamp").at("seconds"), static_cast<long long>(st.st_mtime));
    EXPECT_EQ(run.err, "vpdtool: timestamp: the SMA table holds no record\n");
}

// ---- Errors of the command line and of the store ----------------------------------------

TEST_F(vpdtoolTest, everySubcommandHasHelp)
{
    // The top-level help is fetched once, and each name is then looked up in it before its own
    // help is asked for.
    const toolRun_t top = runTool({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const std::string& name : allSubcommands()) {
        // The newline and two blanks in front and the blank behind tie the match to an entry of
        // the list, so "show" is not found inside a longer name or in running text.
        EXPECT_NE(top.out.find("\n  " + name + " "), std::string::npos) << name;
        const toolRun_t run = runTool({name, "--help"});
        EXPECT_EQ(run.status, 0) << name;
        // The usage line must begin right after the first newline, so exactly one line stands
        // above it.
        EXPECT_EQ(run.out.find("Usage: vpdtool " + name + " "), run.out.find('\n') + 1) << name << run.out;
        EXPECT_EQ(run.err, "") << name;
        // Its own exit statuses, not the paragraph of the whole tool.
        EXPECT_NE(run.out.find("Exit status: 0 "), std::string::npos) << name << run.out;
        EXPECT_EQ(run.out.find("check: all tables clean"), std::string::npos) << name << run.out;
    }
    EXPECT_NE(runTool({"load", "--help"}).out.find("128+N"), std::string::npos);
    EXPECT_NE(runTool({"check", "--help"}).out.find("0 all three tables are clean, 1 a finding"), std::string::npos);
}

// Covers wrong names, missing, surplus and malformed arguments. The numbers sit at the edges of
// what is taken: 4294967296 is one more than 32 bits hold, and "-1" is reported as a bad cage and
// not as an unknown option. The type-model "123456789" has nine characters where eight are
// allowed, and the serial "12345678" has eight where seven fit.
TEST_F(vpdtoolTest, usageErrorsExitTwoAndTouchNothing)
{
    loadSample();
    const snapshot_t before = scratch::dataDirSnapshot();
    const struct {
        std::vector<std::string> args;
        std::string message;  // the first line on standard error
    } cases[] = {
        {{}, "a subcommand is required"},
        {{"bogus"}, "unknown subcommand 'bogus'"},
        {{"bogus", "show", "all"}, "unknown subcommand 'bogus'"},
        {{"--frob"}, "unknown option '--frob'"},
        {{"show", "--frob", "all"}, "show: unknown option '--frob'"},
        {{"show"}, "table is required"},
        {{"show", "dca"}, "table: dca not in {sma,bpa,chassis,all}"},
        {{"cecs", "extra"}, "cecs: unexpected argument 'extra'"},
        {{"sma-adapter", "1", "2"}, "adapter is required"},
        {{"sma-adapter", "1", "2", "one"}, "adapter: 'one' is no adapter: 1 or 2"},
        {{"sma-adapter", "1", "2", "3"}, "adapter: '3' is no adapter: 1 or 2"},
        {{"sma-adapter", "1", "2", "0"}, "adapter: '0' is no adapter: 1 or 2"},
        {{"sma-adapter", "1", "-1", "1"}, "cage: '-1' is no decimal number from 0 to 4294967295"},
        {{"bpa-by-network", "4294967296"}, "network: '4294967296' is no decimal number from 0 to 4294967295"},
        {{"bpa-by-cage", "1", "0x2"}, "cage: '0x2' is no decimal number"},
        {{"bpa-by-mtms", "9119-FHA"}, "mtms: '9119-FHA': a type-model-serial is written TYPEMODL*SERIAL"},
        {{"switch-by-mtms", "123456789*1"}, "mtms: '123456789*1': a type-model has at most 8 characters"},
        {{"switch-by-mtms", "7874-240*12345678"}, "mtms: '7874-240*12345678': a type-model has at most 8"},
        {{"switch-mtms", "1", "--xml"}, "switch-mtms: unknown option '--xml'"},
        {{"load"}, "file is required"},
        {{"export", "file.json"}, "export: unexpected argument 'file.json'"},
    };
    for (const auto& c : cases) {
        const toolRun_t run = runTool(c.args);
        const std::string name = c.message;
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.out, "") << name;
        // The expected message is compared as a prefix, so a case may give just the start of a
        // long message.
        EXPECT_EQ(run.err.rfind("vpdtool: " + c.message, 0), 0u) << name << "\n" << run.err;
        EXPECT_TRUE(endsWith(run.err, "\nRun 'vpdtool --help' for the subcommands.\n")) << name << "\n" << run.err;
    }
    // One comparison after the loop is enough: a change made by any of the runs would still show
    // here.
    EXPECT_EQ(scratch::dataDirSnapshot(), before);
}

// Both spellings print the version and a newline and nothing more, so the output can be compared
// whole.
TEST_F(vpdtoolTest, versionIsPrintedByBothItsOptions)
{
    for (const char* option : {"--version", "-V"}) {
        const toolRun_t run = runTool({option});
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.out, std::string(VPDTOOL_VERSION) + "\n") << option;
    }
}

// A store that cannot be opened is status 3, apart from 1 for nothing found and 2 for wrong usage.
// Standard error has two lines: the library's report, which names the table, and the tool's own
// line with the path and the reason from the system. Several subcommands are tried to show that
// they share this behaviour.
TEST_F(vpdtoolTest, aStoreThatCannotBeOpenedExitsThreeAndSaysWhichTableAndWhy)
{
    const std::vector<std::vector<std::string>> queries = {
        {"show", "all"}, {"cecs"}, {"sma-adapter", "1", "1", "1"}, {"bpa-by-mtms", "a*b"}, {"timestamp"},
    };
    const struct {
        const char* name;
        std::function<void()> damage;
        std::string report;  // the library's report, then the tool's reason
        std::string why;
    } cases[] = {
        {"no data directory", [] { scratch::removeDataDir(); },
         traceLine("vpdDB", "Failed to open the chassisTbl", "SOFTWARE_ERR"),
         "the data directory: No such file or directory"},
        {"no BPA table",
         [] {
             // With the chassis and SMA files in place, the BPA table is the one left to fail. In
             // the case above, with no directory at all, the report names the chassis table.
             scratch::writeFile(scratch::CHASSIS_FILE, bytes_t());
             scratch::writeFile(scratch::SMA_FILE, bytes_t());
         },
         traceLine("vpdDB", "Failed to open the bpaTbl", "SOFTWARE_ERR"),
         scratch::path(scratch::BPA_FILE) + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh data directory, because the case before it may have
        // removed the directory or left files in it.
        scratch::resetDataDir();
        c.damage();
        for (const auto& args : queries) {
            const toolRun_t run = runTool(args);
            EXPECT_EQ(run.status, 3) << c.name << " " << args[0];
            EXPECT_EQ(run.out, "") << c.name << " " << args[0];
            EXPECT_EQ(run.err,
                      c.report + "vpdtool: the store in " + scratch::dataDir() + " cannot be opened: " + c.why + "\n")
                << c.name << " " << args[0];
        }
        // For export and check the exit status alone is compared, not the wording.
        EXPECT_EQ(runTool({"export"}).status, 3) << c.name;
        EXPECT_EQ(runTool({"check"}).status, 3) << c.name;
    }
    const toolRun_t load = runTool({"load", VPD_SAMPLE_FABRIC});
    EXPECT_EQ(load.status, 0) << load.err;  // a load makes the tables that are missing

    // A load makes missing tables but not a missing directory. It exits 3, and its message also
    // says that the old state stands, because a failed load must not leave the tables half
    // replaced.
    scratch::removeDataDir();
    const toolRun_t noDirectory = runTool({"load", VPD_SAMPLE_FABRIC});
    EXPECT_EQ(noDirectory.status, 3);
    EXPECT_EQ(noDirectory.err, "vpdtool: load: the store in " + scratch::dataDir() +
                                   " is not replaced: data directory: No such file or directory; every table and its "
                                   "\".old\" generation are as they were\n");
}

// ---- export and the round trip -------------------------------------------------------

TEST_F(vpdtoolTest, exportPrintsTheLoadedInventoryAndLoadsBackToTheSameBytes)
{
    // The export is compared with the sample byte for byte, so the sample file has to stay in the
    // form that export writes, with the same indentation and order of members.
    loadSample();
    const snapshot_t loaded = scratch::dataDirSnapshot();
    const toolRun_t exported = runTool({"export"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, sampleText());

    // The file name "-" makes load read standard input, which runTool feeds from the options.
    toolOptions_t fromStdin;
    fromStdin.input = exported.out;
    ASSERT_EQ(runTool({"load", "-"}, fromStdin).status, 0);
    // Just the live tables are compared: the second load has also made ".old" files, so the
    // complete snapshots would differ.
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        EXPECT_EQ(scratch::readFile(file), loaded.at(file)) << file;
}

// Every text as long as its field holds, each the longest of its kind (a FRU's
// description, a timestamp), is stored whole and exported as it was given.
TEST_F(vpdtoolTest, textsThatFillTheirFieldsLoadAndExportWhole)
{
    // Each string is exactly as long as its field allows, so one character more would be rejected
    // and one lost in storage would show. The timestamp is made of sevens: load limits its length
    // and characters but does not ask for a date.
    const std::string description(fru_stanza::DS_CAP, 'D'), timestamp(smaVPD::TIMESTAMP_SIZE, '7');
    const std::string serial(fru_stanza::SN_CAP, 'S'), model(mtms::TM_CAP, 'M');
    toolOptions_t document;
    document.input = "{\"chassis\": [], \"bpa\": [], \"sma\": [{\"sma_fru\": {\"ds\": \"" + description +
                     "\", \"sn\": \"" + serial + "\"}, \"cec_mtms\": {\"tm\": \"" + model + "\"}, \"timestamp\": \"" +
                     timestamp + "\"}]}";
    ASSERT_EQ(runTool({"load", "-"}, document).status, 0);
    const toolRun_t exported = runTool({"export"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const json sma = json::parse(exported.out).at("sma").at(0);
    // Comparing the whole strings catches both a cut last character and bytes of a neighbouring
    // field read along with a text that has no NUL.
    EXPECT_EQ(sma["sma_fru"]["ds"], description);
    EXPECT_EQ(sma["sma_fru"]["sn"], serial);
    EXPECT_EQ(sma["cec_mtms"]["tm"], model);
    EXPECT_EQ(sma["timestamp"], timestamp);
}

TEST_F(vpdtoolTest, exportKeepsEveryByteOfTextsWrittenByTheLibrary)
{
    // Records stored by a library client, with texts that are not plain ASCII.
    {
        // The block closes the store before the tool opens the same files.
        vpdDB store;
        smaVPD sma;
        // Network 7, frame 4095 and chip 15 are the largest values that load accepts, as the
        // rejected inventories below show with 8, 4096 and 16.
        const loc_id_t where(7, 1, SMA, 4095, 255, 15);
        sma.setLocid(where);
        // The bytes E9, 01, 09, FF and FE lie outside printable ASCII. They sit in the first and
        // the sixth text, which the export names as ds and cc.
        sma.setSmafru(fru_stanza("caf\xE9 \x01\tend", "", "", "", "", "\xFF\xFE", "x"));
        sma.setCECmtms(mtms("12345678", "1234567"));
        sma.setTimestamp("0123456789012345678901234567");  // all 28 bytes, no NUL
        ASSERT_EQ(store.putVPD(where, &sma), 0);
        chassisVPD sw;
        const loc_id_t at(0, 0, CHASSIS, 3, 1, 0);
        sw.setLocid(at);
        // The ports get -1 and the largest 32-bit signed number, at the first and the last riser,
        // to show that the sign and the full range survive the round trip.
        sw.setPort1(-1, 0);
        sw.setPort2(2147483647, 15);
        sw.setNeighbor1(loc_id_t(0, 0, 12, 1, 1, 1), 3);  // a type with no name
        ASSERT_EQ(store.putVPD(at, &sw), 0);
    }
    const snapshot_t stored = scratch::dataDirSnapshot();
    const toolRun_t exported = runTool({"export"});
    // Texts that the printers cannot show make the backup one that load takes only verbatim.
    EXPECT_EQ(exported.status, 1) << exported.err;
    const std::string prefix = "vpdtool: export: " + scratch::path(scratch::SMA_FILE) + ": ";
    // The two warnings give the path of the table and then the place in the document; the last
    // line tells how such a document can be loaded again. The document itself is still complete on
    // standard output, although the status is 1.
    EXPECT_EQ(exported.err, prefix + "sma[0].sma_fru.ds: a text that the record printers cannot show\n" + prefix +
                                "sma[0].sma_fru.cc: a text that the record printers cannot show\n"
                                "vpdtool: export: the inventory holds what load rejects; it loads back as it stands "
                                "with 'vpdtool load --verbatim'\n");
    const json document = json::parse(exported.out);
    // A byte is exported as the character with the same number: E9 becomes U+00E9, which is C3 A9
    // in UTF-8. That mapping can be reversed for any byte, so nothing is lost.
    EXPECT_EQ(document.at("sma").at(0).at("sma_fru").at("ds"), "caf\xC3\xA9 \x01\tend");
    EXPECT_EQ(document.at("chassis").at(0).at("riser").at(3).at("nbr1").at("type"), 12);

    toolOptions_t fromStdin;
    fromStdin.input = exported.out;
    const toolRun_t strict = runTool({"load", "-"}, fromStdin);
    EXPECT_EQ(strict.status, 2);
    // Characters are counted from 1, so the accented letter after "caf" is number 4. The plain
    // load stops at this first finding and does not go on to the text in cc.
    EXPECT_EQ(strict.err, "vpdtool: load: -: sma[0].sma_fru.ds: character 4 (U+00E9) is not printable ASCII, which "
                          "the record printers would not show\n");
    EXPECT_EQ(scratch::dataDirSnapshot(), stored);
    // With --verbatim the same document is taken and must give back the stored bytes exactly, in
    // all three tables.
    ASSERT_EQ(runTool({"load", "--verbatim", "-"}, fromStdin).status, 0);
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        EXPECT_EQ(scratch::readFile(file), stored.at(file)) << file;
}

// The SMA file has 160 + 80 = 240 bytes: one whole record and half of another. The record is
// exported, the 80 bytes cannot be, and status 1 tells a caller that the backup is not the whole
// file.
TEST_F(vpdtoolTest, exportLeavesOutAStrayTailAndSaysSo)
{
    smaVPD sma;
    sma.setLocid(loc_id_t(0, 0, SMA, 1, 1, 1));
    scratch::writeFile(scratch::SMA_FILE, scratch::concat({scratch::bytesOf(sma), bytes_t(80, 7)}));
    scratch::writeFile(scratch::BPA_FILE, bytes_t());
    scratch::writeFile(scratch::CHASSIS_FILE, bytes_t());
    const toolRun_t run = runTool({"export"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(json::parse(run.out).at("sma").size(), 1u);
    // Compared as a prefix: the line about the tail must come first, whatever may follow it.
    EXPECT_EQ(run.err.rfind("vpdtool: export: " + scratch::path(scratch::SMA_FILE) +
                                ": the last 80 bytes are no whole record and are left out\n",
                            0),
              0u)
        << run.err;
}

// The key of an SMA record is frame, cage and chip. Records 0 and 2 differ in network and plane
// and still share the key (1, 2, 0); record 1 has chip 1 and so is no duplicate, but its type is
// wrong.
TEST_F(vpdtoolTest, anExportOfRepeatedLocationsAndWrongTypesWarnsAndLoadsBackOnlyVerbatim)
{
    smaVPD a, b, c;
    a.setLocid(loc_id_t(0, 0, SMA, 1, 2, 0));
    b.setLocid(loc_id_t(0, 0, BPA, 1, 2, 1));  // a BPA location in the SMA table
    c.setLocid(loc_id_t(1, 1, SMA, 1, 2, 0));  // a's key on another network and plane
    scratch::writeFile(scratch::SMA_FILE,
                       scratch::concat({scratch::bytesOf(a), scratch::bytesOf(b), scratch::bytesOf(c)}));
    scratch::writeFile(scratch::BPA_FILE, bytes_t());
    scratch::writeFile(scratch::CHASSIS_FILE, bytes_t());
    const snapshot_t stored = scratch::dataDirSnapshot();

    const toolRun_t exported = runTool({"export"});
    EXPECT_EQ(exported.status, 1);
    const std::string prefix = "vpdtool: export: " + scratch::path(scratch::SMA_FILE) + ": ";
    // The two findings are told apart, the wrong type before the repeated location, both under the
    // path of the table file. The record numbers count from 0, as the indexes of the exported list
    // do.
    EXPECT_EQ(exported.err, prefix + "records whose location type is not SMA: 1 (type BPA)\n" + prefix +
                                "locations stored more than once: frame 1, cage 2, chip 0 (records 0, 2)\n"
                                "vpdtool: export: the inventory holds what load rejects; it loads back as it stands "
                                "with 'vpdtool load --verbatim'\n");
    EXPECT_EQ(json::parse(exported.out).at("sma").size(), 3u);  // every record, in file order

    toolOptions_t fromStdin;
    fromStdin.input = exported.out;
    const toolRun_t strict = runTool({"load", "-"}, fromStdin);
    EXPECT_EQ(strict.status, 2);
    // The plain load reports one fault and stops: the type of sma[1] is named, and the repeated
    // location of sma[2] is not mentioned.
    EXPECT_EQ(strict.err, "vpdtool: load: -: sma[1].loc_id.type: a record of this table has the type SMA\n");
    EXPECT_EQ(scratch::dataDirSnapshot(), stored);

    const toolRun_t verbatim = runTool({"load", "--verbatim", "-"}, fromStdin);
    EXPECT_EQ(verbatim.status, 0) << verbatim.err;
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        EXPECT_EQ(scratch::readFile(file), stored.at(file)) << file;
}

// ---- Rejected inventories ----------------------------------------------------------------

TEST_F(vpdtoolTest, aRejectedInventoryNamesTheRecordAndFieldAndLeavesTheStoreAsItWas)
{
    // The sample with one bad text in its very last record: nothing may be stored before it is found.
    json lastBad = json::parse(sampleText());
    // The part number has 13 characters for a field of 12, and it sits at index 31, behind 31 good
    // SMA records and the complete chassis and BPA lists.
    lastBad["sma"][31]["sma_fru"]["pn"] = "45D2871-00012";
    // Seventeen empty objects, one more than the sixteen risers of a chassis. They are empty so
    // that their number is the one thing wrong.
    const std::string seventeen = R"([{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}])";

    // A parsed nlohmann object holds each name once, so the cases with a repeated member or kind
    // can be told only while the text is being parsed. Positions count from 1: in the malformed
    // document nine characters are read and the error is at column 10, and in the accented
    // timestamp 19 characters and a blank come before character 21.
    const struct {
        const char* name;
        std::string document;
        std::string message;  // what follows "vpdtool: load: <file>: "
    } cases[] = {
        {"malformed", R"({"sma": [)", "parse error at line 1, column 10"},
        {"no object", "[1, 2]", "an inventory is a JSON object"},
        {"unknown kind", R"({"sma": [], "dca": []})", "dca: is no record kind; the kinds are chassis, bpa and sma"},
        {"kind no list", R"({"bpa": {}})", "bpa: must be a list of records"},
        {"record no object", R"({"sma": [{}, 3]})", "sma[1]: must be a JSON object"},
        {"unknown member", R"({"sma": [{"sma_fruu": {}}]})", "sma[0].sma_fruu: is no member of this record"},
        {"frame too large", R"({"sma": [{"loc_id": {"frame": 4096}}]})",
         "sma[0].loc_id.frame: 4096 is out of range: must be a whole number from 0 to 4095"},
        {"chip too large", R"({"sma": [{"loc_id": {"chip": 16}}]})", "sma[0].loc_id.chip: 16 is out of range"},
        {"network too large", R"({"bpa": [{"loc_id": {"network": 8}}]})", "bpa[0].loc_id.network: 8 is out of range"},
        {"negative cage", R"({"chassis": [{"loc_id": {"cage": -1}}]})", "chassis[0].loc_id.cage: -1 is out of range"},
        {"number as text", R"({"sma": [{"loc_id": {"plane": "1"}}]})", "sma[0].loc_id.plane: must be a whole number"},
        {"fraction", R"({"sma": [{"neighbor_id": {"frame": 1.5}}]})", "sma[0].neighbor_id.frame: must be a whole"},
        {"type of another table", R"({"bpa": [{"loc_id": {"type": "SMA"}}]})",
         "bpa[0].loc_id.type: a record of this table has the type BPA"},
        {"unknown type name", R"({"sma": [{"neighbor_id": {"type": "SWITCH"}}]})",
         "sma[0].neighbor_id.type: \"SWITCH\" is no device type"},
        {"text too long", lastBad.dump(),
         "sma[31].sma_fru.pn: the text \"45D2871-00012\" has 13 characters, the field holds at most 12"},
        {"timestamp too long", R"({"chassis": [{"timestamp": "2025-03-04 09:10:42.123456789"}]})",
         "chassis[0].timestamp: the text \"2025-03-04 09:10:42.123456789\" has 29 characters"},
        {"type-model too long", R"({"bpa": [{"frame_mtms": {"tm": "9119-FHA1"}}]})",
         "bpa[0].frame_mtms.tm: the text \"9119-FHA1\" has 9 characters, the field holds at most 8"},
        {"text no string", R"({"sma": [{"cec_mtms": {"se": 212345}}]})", "sma[0].cec_mtms.se: must be a text"},
        {"character of two bytes", R"({"sma": [{"sma_fru": {"ds": "\u20ac 1"}}]})",
         "sma[0].sma_fru.ds: a text holds only the characters U+0001 to U+00FF"},
        {"NUL in a text", R"({"sma": [{"sma_fru": {"yl": "a\u0000b"}}]})", "sma[0].sma_fru.yl: a text holds no NUL"},
        {"kind twice", R"({"sma": [{}, {"loc_id": {"chip": 1}}], "bpa": [], "sma": [{}]})",
         "sma: is given twice in one object; a document says each thing once"},
        {"member twice", R"({"sma": [{}, {"loc_id": {"frame": 1, "cage": 2, "frame": 3}}]})",
         "sma[1].loc_id.frame: is given twice in one object"},
        {"riser member twice", R"({"chassis": [{"riser": [{}, {}, {"port1": 1, "nbr1": {}, "port1": 2}]}]})",
         "chassis[0].riser[2].port1: is given twice in one object"},
        {"FRU member twice", R"({"bpa": [{"bpd2_fru": [{"pn": "1"}, {"pn": "2", "pn": "3"}]}]})",
         "bpa[0].bpd2_fru[1].pn: is given twice in one object"},
        {"tab in a text", R"({"sma": [{"sma_fru": {"ds": "a\tb"}}]})",
         "sma[0].sma_fru.ds: character 2 (U+0009) is not printable ASCII, which the record printers would not show"},
        {"accent in a text", R"({"chassis": [{"timestamp": "2025-03-04 09:10:42 \u00e9t\u00e9"}]})",
         "chassis[0].timestamp: character 21 (U+00E9) is not printable ASCII"},
        {"DEL in a text", R"({"bpa": [{"frame_mtms": {"se": "02A7C5\u007f"}}]})",
         "bpa[0].frame_mtms.se: character 7 (U+007F) is not printable ASCII"},
        {"seventeen risers", R"({"chassis": [{"riser": )" + seventeen + "}]}",
         "chassis[0].riser: must be a list of at most 16 elements"},
        {"port out of range", R"({"chassis": [{"riser": [{}, {"port2": 2147483648}]}]})",
         "chassis[0].riser[1].port2: 2147483648 is out of range"},
        {"riser member", R"({"chassis": [{"riser": [{"nbr3": {}}]}]})", "chassis[0].riser[0].nbr3: is no member"},
        {"four BPRs", R"({"bpa": [{"bpr2_fru": [{}, {}, {}, {}]}]})",
         "bpa[0].bpr2_fru: must be a list of at most 3 elements"},
        {"BPD text", R"({"bpa": [{"bpd1_fru": [{}, {"cc": "52A70"}]}]})",
         "bpa[0].bpd1_fru[1].cc: the text \"52A70\" has 5 characters, the field holds at most 4"},
        {"one location twice", R"({"sma": [{"loc_id": {"frame": 1, "cage": 2}}, {"loc_id": {"frame": 1, "chip": 1}},
                                            {"loc_id": {"network": 3, "plane": 1, "frame": 1, "cage": 2}}]})",
         "sma[2].loc_id: frame 1, cage 2, chip 0 is the location of sma[0] too; the store keeps one record per "
         "location"},
        {"one cage twice", R"({"chassis": [{"loc_id": {"frame": 3, "cage": 1}}, {"loc_id": {"frame": 3, "cage": 1,
                                                                                          "chip": 2}}]})",
         "chassis[1].loc_id: frame 3, cage 1 is the location of chassis[0] too"},
    };

    // Two loads fill both generations, so the snapshot compared after each case covers the live
    // tables and the ".old" files.
    loadSample();
    loadSample();  // so that the ".old" generation exists too
    const snapshot_t before = scratch::dataDirSnapshot();
    // Many of these documents leave out whole tables and are still reported for the fault inside
    // the list they do have, so faults in the records come before a missing table. The snapshot is
    // compared inside the loop to tie a change to the case that made it.
    for (const auto& c : cases) {
        const std::string file = inputFile("bad.json", c.document);
        const toolRun_t run = runTool({"load", file});
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        const std::string prefix = "vpdtool: load: " + file + ": ";
        EXPECT_EQ(run.err.rfind(prefix + c.message, 0), 0u) << c.name << "\n" << run.err;
        // Exactly one line is written, so a rejected document is described by its first fault
        // alone and without the usage hint.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << "\n" << run.err;
        EXPECT_EQ(scratch::dataDirSnapshot(), before) << c.name;
    }
    const std::pair<std::string, const char*> unreadable[] = {
        {scratch::dataDir() + "-missing.json", "No such file or directory"},
        {scratch::dataDir(), "Is a directory"},
    };
    // An input that cannot be read is status 2, like a bad document, and not 3, which stands for
    // the store. The data directory itself serves as the path that is a directory.
    for (const auto& u : unreadable) {
        const toolRun_t run = runTool({"load", u.first});
        EXPECT_EQ(run.status, 2) << u.first;
        EXPECT_EQ(run.err, "vpdtool: load: " + u.first + ": cannot be read: " + u.second + "\n");
    }
    EXPECT_EQ(scratch::dataDirSnapshot(), before);
}

// Leaving a table out could mean "keep it" or "empty it", so load refuses to choose: a missing
// name is an error, and an empty list is the explicit way to empty a table.
TEST_F(vpdtoolTest, aDocumentNamesAllThreeTablesAndAnEmptyListEmptiesOne)
{
    loadSample();
    const snapshot_t before = scratch::dataDirSnapshot();
    const struct {
        const char* document;
        const char* missing;
    } cases[] = {
        {"{}", "chassis"},
        {R"({"sma": [], "chassis": []})", "bpa"},
        {R"({"chassis": [], "bpa": []})", "sma"},
    };
    // The document "{}" lacks all three tables and is reported for the chassis, the first in the
    // order chassis, BPA, SMA; the other two documents lack one table each.
    for (const auto& c : cases) {
        const std::string file = inputFile("short.json", c.document);
        const toolRun_t run = runTool({"load", file});
        EXPECT_EQ(run.status, 2) << c.document;
        EXPECT_EQ(run.err, "vpdtool: load: " + file + ": " + c.missing +
                               ": is missing: an inventory names all three tables, [] for an empty one\n");
        EXPECT_EQ(scratch::dataDirSnapshot(), before) << c.document;
    }
    // The sample is still loaded at this point, so the empty BPA and chassis files below prove
    // that an empty list removes the records that were there.
    const std::string file = inputFile(
        "short.json", R"({"chassis": [], "bpa": [], "sma": [{"loc_id": {"frame": 2, "cage": 3, "chip": 1}}]})");
    ASSERT_EQ(runTool({"load", file}).status, 0);
    // Members that the document leaves out take the values of a newly constructed record. The
    // expected bytes are therefore a default smaVPD with its location set: network and plane 0,
    // and the type SMA although the document does not name it.
    smaVPD expected;
    expected.setLocid(loc_id_t(0, 0, SMA, 2, 3, 1));
    EXPECT_EQ(scratch::readFile(scratch::SMA_FILE), scratch::bytesOf(expected));
    EXPECT_EQ(scratch::readFile(scratch::BPA_FILE), bytes_t());
    EXPECT_EQ(scratch::readFile(scratch::CHASSIS_FILE), bytes_t());
}

// ---- check ---------------------------------------------------------------------------------

TEST_F(vpdtoolTest, checkOfTheSampleFabricIsClean)
{
    // One load into a directory without tables leaves no ".old" files. The missing previous
    // generation is mentioned in the output but does not count against the tables, so the status
    // is 0.
    loadSample();
    const toolRun_t run = runTool({"check"});
    EXPECT_EQ(run.status, 0) << run.out;
    // The block for SMA is compared whole, from its path to its previous generation: 32 records of
    // 160 bytes make the 5120 bytes. For the other two tables the line with the record count is
    // enough.
    const std::string sma = "sma table: " + scratch::path(scratch::SMA_FILE) +
                            "\n  size: 5120 bytes\n  whole records: 32 of 160 bytes\n  stray tail bytes: 0\n"
                            "  records whose location type is not SMA: none\n"
                            "  locations stored more than once: none\n"
                            "  texts the record printers cannot show: none\n  clean\n"
                            "  previous generation: " +
                            scratch::path(scratch::SMA_FILE) + ".old: No such file or directory\n";
    EXPECT_NE(run.out.find(sma), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("whole records: 4 of 2284 bytes"), std::string::npos);
    EXPECT_NE(run.out.find("whole records: 2 of 1508 bytes"), std::string::npos);
    EXPECT_TRUE(endsWith(run.out, "\nall three tables are clean\n")) << run.out;
}

// Puts three kinds of finding into one store and checks that check names them all in one run, with
// the numbers of the records concerned, and that it is a pure reader.
TEST_F(vpdtoolTest, checkFindsStrayBytesWrongTypesAndRepeatedLocationsAndChangesNothing)
{
    smaVPD a, b, c;
    a.setLocid(loc_id_t(0, 0, SMA, 1, 2, 0));
    b.setLocid(loc_id_t(0, 0, BPA, 1, 2, 1));
    c.setLocid(loc_id_t(1, 1, SMA, 1, 2, 0));  // a's location on another network and plane
    chassisVPD s, t;
    s.setLocid(loc_id_t(0, 0, CHASSIS, 3, 1, 0));
    t.setLocid(loc_id_t(0, 0, CHASSIS, 3, 1, 4));  // the same cage: chip is no part of its key
    // Three records and 80 stray bytes: 3 x 160 + 80 = 560. The tail does not hide the findings in
    // the whole records before it.
    scratch::writeFile(scratch::SMA_FILE, scratch::concat({scratch::bytesOf(a), scratch::bytesOf(b),
                                                           scratch::bytesOf(c), bytes_t(80, 1)}));
    // A chassis is keyed by frame and cage, so chip 0 and chip 4 in frame 3, cage 1 are one
    // location, and the finding names no chip.
    scratch::writeFile(scratch::CHASSIS_FILE, scratch::concat({scratch::bytesOf(s), scratch::bytesOf(t)}));
    scratch::writeFile(scratch::BPA_FILE, bytes_t());
    // The modification time is kept next to the snapshot because a rewrite with the same bytes
    // would leave the contents equal. It is compared to the nanosecond.
    struct stat before;
    ASSERT_EQ(stat(scratch::path(scratch::SMA_FILE).c_str(), &before), 0);
    const snapshot_t files = scratch::dataDirSnapshot();

    const toolRun_t run = runTool({"check"});
    EXPECT_EQ(run.status, 1) << run.out;
    // Each string is looked for on its own, so the order of the table blocks is not tested here.
    // The empty BPA table still has to appear under its heading.
    for (const char* line :
         {"  size: 560 bytes\n  whole records: 3 of 160 bytes\n  stray tail bytes: 80\n",
          "  records whose location type is not SMA: 1 (type BPA)\n",
          "  locations stored more than once: frame 1, cage 2, chip 0 (records 0, 2)\n",
          "  locations stored more than once: frame 3, cage 1 (records 0, 1)\n", "  NOT clean\n", "bpa table: "})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_TRUE(endsWith(run.out, "\nthe tables are not clean\n")) << run.out;

    struct stat after;
    ASSERT_EQ(stat(scratch::path(scratch::SMA_FILE).c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(scratch::dataDirSnapshot(), files);
}

// One table is a directory, one is missing and one is good. Status 3 outranks a finding, but the
// check goes on: both reasons are given, and the chassis table is still counted.
TEST_F(vpdtoolTest, checkOfATableThatCannotBeReadExitsThree)
{
    loadSample();
    ASSERT_EQ(std::remove(scratch::path(scratch::BPA_FILE).c_str()), 0);
    // A directory in place of the file makes the read itself fail. Unlike permission bits, this
    // works for root as well.
    ASSERT_EQ(mkdir(scratch::path(scratch::BPA_FILE).c_str(), 0755), 0);
    ASSERT_EQ(std::remove(scratch::path(scratch::SMA_FILE).c_str()), 0);
    const toolRun_t run = runTool({"check"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("bpa table: " + scratch::path(scratch::BPA_FILE) + "\n  cannot be read: Is a directory\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  cannot be read: No such file or directory\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("whole records: 4 of 2284 bytes"), std::string::npos) << run.out;
}

// A very long text must not flood standard error. The message quotes its first 40 characters and
// adds the length in bytes, followed by the length in characters and the limit.
TEST_F(vpdtoolTest, aRejectedLongTextIsQuotedShortWithItsLength)
{
    const std::string text(100000, 'A');
    const std::string file = inputFile(
        "long.json", R"({"chassis": [], "bpa": [], "sma": [{"loc_id": {"frame": 1}, "timestamp": ")" + text + "\"}]}");
    const toolRun_t run = runTool({"load", file});
    EXPECT_EQ(run.status, 2);
    // The text is plain ASCII, so both lengths are 100000. The limit of 28 is the size of the
    // timestamp field.
    EXPECT_EQ(run.err, "vpdtool: load: " + file + ": sma[0].timestamp: the text \"" + text.substr(0, 40) +
                           "... (100000 bytes)\" has 100000 characters, the field holds at most 28\n");
}

// An ".old" file that is a hard link to the live table holds the same data, so it is no earlier
// generation to go back to, and check counts this as a finding. The tables are loaded twice first
// so that real ".old" files exist for the others.
TEST_F(vpdtoolTest, checkTellsOfAnOldThatIsTheLiveTableAndNamesEveryPathRight)
{
    loadSample();
    loadSample();
    const std::string bpa = scratch::path(scratch::BPA_FILE);
    ASSERT_EQ(std::remove((bpa + ".old").c_str()), 0);
    // A hard link gives the same file a second name; a copy would have its own identity and would
    // pass for a previous generation.
    ASSERT_EQ(link(bpa.c_str(), (bpa + ".old").c_str()), 0);
    const toolRun_t run = runTool({"check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("  previous generation: " + bpa +
                           ".old: the live table itself (a second name of the same file), so there is no previous "
                           "generation\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("the tables are not clean"), std::string::npos) << run.out;

    const json document = json::parse(runTool({"check", "--json"}).out);
    // All the tables are visited, and the flag must be true for the BPA table and false for the
    // others, so a flag set for every table would fail. The old path is always the table's own
    // path with ".old" added.
    for (const json& table : document.at("tables")) {
        const std::string path = table.at("path");
        EXPECT_EQ(table.at("old").at("path"), path + ".old");
        EXPECT_EQ(table.at("old").at("is_live_table"), path == bpa) << path;
    }
    EXPECT_EQ(document.at("replacement").at("state"), "none");
    EXPECT_EQ(document.at("clean"), false);
}

// ---- The report lines ----------------------------------------------------------------------

TEST(stderrTraceTest, eachReportIsOneLineWithEntityMessageAndLevel)
{
    // This test calls reportLine in the test program itself and runs no tool, so it needs no data
    // directory and no fixture.
    char entity[] = "putVPD";
    // The cases show how a message becomes one line: a line break inside it turns into one blank,
    // line breaks at its end are dropped, and a blank at its end is kept. A level without a name
    // is given by its number, and an empty message leaves two blanks before the bracket.
    const struct {
        unsigned int level;
        const char* message;
        std::string line;
    } cases[] = {
        {TRACE_NOTIFY, "unknow type, 4\n", "vpdtool: putVPD: unknow type, 4 [TRACE_NOTIFY]"},
        {SOFTWARE_ERR, "Failed to write to the smaTbl",
         "vpdtool: putVPD: Failed to write to the smaTbl [SOFTWARE_ERR]"},
        {TRACE_NOTIFY, "The sma table is empty ", "vpdtool: putVPD: The sma table is empty  [TRACE_NOTIFY]"},
        {HARDWARE_ERR, "two\nlines\r\n", "vpdtool: putVPD: two lines [HARDWARE_ERR]"},
        {3, "", "vpdtool: putVPD:  [level 3]"},
    };
    for (const auto& c : cases) {
        // The report starts zeroed, so any member not set here has a defined value.
        traceReport_t report = {};
        report.detail_level = c.level;
        report.entity_id = entity;
        report.message = c.message;
        // The line has no newline at its end; traceLine above adds one because it describes what
        // arrives on standard error.
        EXPECT_EQ(vpdtool::reportLine(report), c.line);
    }
}

}  // namespace
