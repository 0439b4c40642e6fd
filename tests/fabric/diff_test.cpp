// The comparison of two generations of the fabric: the sample against its copy
// with one change of each kind (examples/changed-fabric.json), and the matching
// of parts where one serial stands in several slots.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "changeJson.h"
#include "changeText.h"
#include "fabricDiff.h"
#include "inventoryJson.h"

using namespace vpdtool;

namespace {

// Reads the bytes unchanged, since one caller compares the whole file with generated text. A file
// that does not open is recorded as a failure, but the function still returns, with an empty
// string, so a parse fault may follow it.
std::string exampleText(const std::string& name)
{
    std::ifstream in(std::string(VPD_EXAMPLES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fabric_t example(const std::string& name)
{
    return inventoryFromJson(exampleText(name), false);
}

// A change as one short line: "moved chassis frame 1 cage 5 dca2_fru".
std::vector<std::string> lines(const std::vector<fabricChange_t>& changes)
{
    // Each line names only the place where a change is told; for a move that is the destination,
    // so tests that care about the origin look at the from member themselves.
    std::vector<std::string> out;
    for (const fabricChange_t& c : changes)
        out.push_back(std::string(changeKindName(c.change)) + " " + describeRecord(*c.place.table, c.place.location) +
                      " " + c.place.slot);
    return out;
}

// Everything but serial and EC is fixed, so the serial alone decides whether two parts are the
// same one, and the EC can vary without making another part.
fru_stanza part(const char* serial, const char* ec = "H1")
{
    return fru_stanza("PART", "11P1111", ec, "11P1112", serial, "2A2A", "YL");
}

chassisVPD chassisAt(unsigned int frame, unsigned int cage)
{
    chassisVPD c;
    c.setLocid(loc_id_t(0, 0, CHASSIS, frame, cage, 0));
    return c;
}

}  // namespace

TEST(FabricDiff, TheChangedSampleGivesOneEntryForEachChange)
{
    const std::vector<fabricChange_t> changes =
        diffFabrics(example("sample-fabric.json"), example("changed-fabric.json"));
    // The order is part of the result: by frame, then cage, across the tables. Two DCAs exchanged
    // between frames 1 and 2 are two moves, one told at each destination.
    const std::vector<std::string> expected = {
        "changed sma frame 1 cage 2 chip 3 sma_fru",
        "moved chassis frame 1 cage 5 dca2_fru",
        "replaced chassis frame 1 cage 6 riser[3].riser_fru",
        "recabled sma frame 2 cage 1 chip 5 neighbor_id",
        "removed sma frame 2 cage 2 chip 7 sma_fru",
        "moved chassis frame 2 cage 5 dca2_fru",
        "changed chassis frame 2 cage 6 sw_mtms",
        "added bpa frame 3 cage 1 bpc1_fru",
        "added bpa frame 3 cage 1 bpr1_fru[0]",
    };
    EXPECT_EQ(lines(changes), expected);

    // The text form must equal the example file byte for byte, so a change in wording or spacing
    // needs the example renewed too.
    EXPECT_EQ(changesText(changes), exampleText("changed-fabric-diff.txt"));

    const json document = changesToJson(changes);
    ASSERT_EQ(document["changes"].size(), expected.size());
    const json& swap = document["changes"][1];
    EXPECT_EQ(swap["table"], "chassis");
    EXPECT_EQ(swap["loc_id"]["frame"], 1);
    EXPECT_EQ(swap["from"]["loc_id"]["frame"], 2);
    EXPECT_EQ(swap["from"]["slot"], "dca2_fru");
    // The serial now in frame 1 is the one frame 2's slot held before, which ties entries 1 and 5
    // together as the exchange.
    EXPECT_EQ(swap["after"]["sn"], document["changes"][5]["before"]["sn"]);
    EXPECT_TRUE(swap["fields"].is_null());
    const json& ec = document["changes"][0];
    EXPECT_EQ(ec["fields"], json::array({"ec"}));
    EXPECT_EQ(ec["before"]["ec"], "H86451");
    EXPECT_EQ(ec["after"]["ec"], "H86455");
    EXPECT_TRUE(document["changes"][4]["after"].is_null());   // removed
    EXPECT_TRUE(document["changes"][7]["before"].is_null());  // added
    // A value that does not apply is written as null and not left out, so an entry has eight
    // members whatever its kind.
    for (const json& c : document["changes"])
        EXPECT_EQ(c.size(), 8u) << c.dump();
}

TEST(FabricDiff, TimestampsOnlyWhenAskedFor)
{
    const fabric_t before = example("sample-fabric.json");
    fabric_t after = before;
    // The timestamp is the sole difference, so the default comparison must find nothing and the
    // one with the option exactly one entry.
    after.sma[0].setTimestamp("2025-03-05 10:04:00");
    EXPECT_TRUE(diffFabrics(before, after).empty());
    diffOptions_t options;
    options.timestamps = true;
    const std::vector<fabricChange_t> changes = diffFabrics(before, after, options);
    ASSERT_EQ(lines(changes), std::vector<std::string>{"changed sma frame 1 cage 1 chip 0 timestamp"});
    EXPECT_EQ(changes[0].after.text, "2025-03-05 10:04:00");
    EXPECT_TRUE(diffFabrics(before, before, options).empty());
}

TEST(FabricDiff, EqualSerialsAtTheSameSlotMatchFirst)
{
    // Two chassis whose DCAs all carry one placeholder serial: a DCA replaced in
    // the second is a replacement there, not a move from the first.
    fabric_t before;
    before.chassis = {chassisAt(1, 5), chassisAt(1, 6)};
    for (chassisVPD& c : before.chassis) {
        c.setDca1(part("0000000"));
        c.setDca2(part("0000000"));
    }
    fabric_t after = before;
    // Four equal serials stand before and three after. Matching slot by slot first uses up three
    // pairs and leaves the old and the new part of one slot, a replacement. Matching across
    // records first could pair them otherwise and tell of a move.
    after.chassis[1].setDca2(part("YL12NEW"));
    EXPECT_EQ(lines(diffFabrics(before, after)), std::vector<std::string>{"replaced chassis frame 1 cage 6 dca2_fru"});

    // The part taken out and put into the empty slot of another record: one move.
    fabric_t emptied = before;
    emptied.chassis[0].setDca1(part("YL12MOVE"));
    fabric_t moved = emptied;
    moved.chassis[0].setDca1(fru_stanza());
    // The EC changes from H1 to H2 on the way, yet the serial makes it the same part: one move,
    // with no removal at the emptied slot and no separate change of EC.
    moved.chassis[1].setSWfru(part("YL12MOVE", "H2"));
    const std::vector<fabricChange_t> changes = diffFabrics(emptied, moved);
    ASSERT_EQ(lines(changes), std::vector<std::string>{"moved chassis frame 1 cage 6 sw_fru"});
    EXPECT_EQ(describeRecord(*changes[0].from.table, changes[0].from.location) + " " + changes[0].from.slot,
              "chassis frame 1 cage 5 dca1_fru");
}

TEST(FabricDiff, RecordsAddedOrRemovedGiveTheirPartsOnly)
{
    fabric_t before;
    fabric_t after;
    chassisVPD c = chassisAt(2, 5);
    // The machine serial and the neighbour are filled in so that the test shows they give no
    // entries of their own when the whole record comes or goes.
    c.setSWmtms(mtms("7874-240", "0AB1041"));
    c.setDca1(part("YL12A"));
    c.setNeighbor1(loc_id_t(0, 0, SMA, 2, 1, 0), 0);
    after.chassis = {c};
    EXPECT_EQ(lines(diffFabrics(before, after)), std::vector<std::string>{"added chassis frame 2 cage 5 dca1_fru"});
    EXPECT_EQ(lines(diffFabrics(after, before)), std::vector<std::string>{"removed chassis frame 2 cage 5 dca1_fru"});

    // One end recabled, and its port: one entry a field.
    fabric_t recabled = after;
    recabled.chassis[0].setNeighbor1(loc_id_t(0, 0, SMA, 2, 1, 4), 0);
    recabled.chassis[0].setPort1(7, 0);
    EXPECT_EQ(lines(diffFabrics(after, recabled)),
              (std::vector<std::string>{"recabled chassis frame 2 cage 5 riser[0].nbr1",
                                        "recabled chassis frame 2 cage 5 riser[0].port1"}));
}
