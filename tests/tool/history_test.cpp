// diff, find, snapshot and history end to end: the sample and its changed copy
// (examples/changed-fabric.json) loaded one after the other, kept in an archive
// beside the scratch data directory, and that archive damaged.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "toolFixture.h"

using nlohmann::json;

namespace {

// The folder of the sample, cut at the last slash: "/a/b/fabric.json" gives "/a/b".
const std::string EXAMPLES = std::string(VPD_SAMPLE_FABRIC).substr(0, std::string(VPD_SAMPLE_FABRIC).rfind('/'));
const std::string CHANGED = EXAMPLES + "/changed-fabric.json";

// Adds an archive directory to the tool fixture. An ASSERT that fails inside load or snapshot ends
// only that helper, and the test itself runs on.
class historyTest : public vpdtoolTest {
protected:
    void SetUp() override
    {
        vpdtoolTest::SetUp();
        archive = scratch::dataDir() + "-archive";
        // The tests count on snapshot numbers that start at 1, so an archive left over from an
        // earlier run must go. With -f, rm also succeeds when there is none.
        ASSERT_EQ(std::system(("rm -rf '" + archive + "'").c_str()), 0);
    }

    void load(const std::string& file)
    {
        const toolRun_t run = runTool({"load", file});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    void snapshot()
    {
        const toolRun_t run = runTool({"snapshot", "--archive", archive});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    toolRun_t inArchive(std::vector<std::string> args)
    {
        args.push_back("--archive");
        args.push_back(archive);
        return runTool(args);
    }

    std::string snapshotFile(int number) const
    {
        // Padded with zeros to eight digits: 2 gives "/00000002.snapshot", 18 characters and the
        // terminator, which fits the buffer.
        char name[32];
        std::snprintf(name, sizeof name, "/%08d.snapshot", number);
        return archive + name;
    }

    long long fileSize(const std::string& path) const
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    }

    // The sightings of history --json, each as "FIRST-LAST chassis frame 1 cage 5 dca2_fru SERIAL".
    std::vector<std::string> sightings(const std::vector<std::string>& args)
    {
        std::vector<std::string> withJson = args;
        withJson.push_back("--json");
        const toolRun_t run = inArchive(withJson);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> out;
        // The parsed document needs a name: in a loop straight over json::parse(...)["sightings"]
        // the temporary could be destroyed before the first pass, leaving the reference dangling.
        const json document = json::parse(run.out);
        for (const json& s : document["sightings"])
            out.push_back(std::to_string(s["first"]["snapshot"].get<int>()) + "-" +
                          std::to_string(s["last"]["snapshot"].get<int>()) + " " + s["table"].get<std::string>() +
                          " frame " + std::to_string(s["loc_id"]["frame"].get<int>()) + " cage " +
                          std::to_string(s["loc_id"]["cage"].get<int>()) + " " + s["slot"].get<std::string>() + " " +
                          s["fru"]["sn"].get<std::string>());
        return out;
    }

    std::string archive;
};

}  // namespace

// Exit status 1 says that differences were found and 0 that there were none; 2 and 3 are failures.
TEST_F(historyTest, diffOfTheChangedSampleAsTextAndJson)
{
    loadSample();
    load(CHANGED);
    const toolRun_t text = runTool({"diff"});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_EQ(text.out, scratch::fileText(EXAMPLES + "/changed-fabric-diff.txt"));

    const toolRun_t asJson = runTool({"diff", "old", "live", "--json"});
    ASSERT_EQ(asJson.status, 1) << asJson.err;
    std::vector<std::string> kinds;
    const json changes = json::parse(asJson.out);
    for (const json& c : changes["changes"])
        kinds.push_back(c["change"].get<std::string>() + " " + c["table"].get<std::string>() + " " +
                        c["slot"].get<std::string>());
    // The order counts too, since whole vectors are compared. The dca2_fru move stands twice
    // because two chassis swapped their parts, and each moved part is a change of its own.
    const std::vector<std::string> expected = {
        "changed sma sma_fru",      "moved chassis dca2_fru", "replaced chassis riser[3].riser_fru",
        "recabled sma neighbor_id", "removed sma sma_fru",    "moved chassis dca2_fru",
        "changed chassis sw_mtms",  "added bpa bpc1_fru",     "added bpa bpr1_fru[0]",
    };
    EXPECT_EQ(kinds, expected);

    // Every timestamp moved on: each record found in both once, with --timestamps only.
    const toolRun_t timestamps = runTool({"diff", "--timestamps", "--json"});
    // The 9 changes above stay, and 4 + 2 + 31 = 37 records differ in their timestamp, so 46
    // entries are expected.
    EXPECT_EQ(json::parse(timestamps.out)["changes"].size(), expected.size() + 4 + 2 + 31);

    const toolRun_t same = runTool({"diff", "live", CHANGED});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "no changes\n");

    // Each row has a command line, its exit status and a piece of the error text. Status 2 goes
    // with input that does not parse or an argument too many, 3 with a source that is not there.
    // Standard output has to stay empty.
    struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } failures[] = {
        {{"diff", "old", inputFile("not-json", "{")}, 2, "not-json: "},
        {{"diff", scratch::dataDir() + "-no-such-file"}, 3, "cannot be read"},
        {{"diff", "@1"}, 3, "@1: no such snapshot"},
        {{"diff", "old", "live", "third"}, 2, "third"},
    };
    for (const auto& f : failures) {
        const toolRun_t run = runTool(f.args);
        EXPECT_EQ(run.status, f.status) << f.args.back() << ": " << run.err;
        EXPECT_NE(run.err.find(f.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The sample is archived before the changed copy is loaded, so the old generation and snapshot 1
// hold the same parts and the live tables hold the new ones.
TEST_F(historyTest, findLooksInLiveOldAndTheArchive)
{
    loadSample();
    snapshot();
    load(CHANGED);
    // The riser card replaced: its old serial in ".old" and the snapshot, its new one live.
    const toolRun_t old = inArchive({"find", "YL311034A2E", "--json"});
    ASSERT_EQ(old.status, 0) << old.err;
    std::vector<std::string> where;
    const json hits = json::parse(old.out);
    for (const json& hit : hits["hits"]) {
        where.push_back(hit["where"].get<std::string>());
        EXPECT_EQ(hit["slot"], "riser[3].riser_fru");
        EXPECT_EQ(hit["fru"]["sn"], "YL311034A2E");
    }
    EXPECT_EQ(where, (std::vector<std::string>{"old", "snapshot"}));

    // Case and trailing blanks aside, a prefix: of the new serial, of a part
    // number, of a type-model-serial.
    const toolRun_t live = inArchive({"find", "yl3100990  "});
    EXPECT_EQ(live.status, 0) << live.err;
    EXPECT_EQ(live.out,
              "live: chassis frame 1 cage 6 riser[3].riser_fru  YL3100990F1 (pn 45D5371, fn 45D5370, cc 2BD1, ec "
              "H87120): RISER CARD 12X IB DDR\n1 hit\n");
    const toolRun_t mtms = inArchive({"find", "7874-240*0ab1099", "--json"});
    ASSERT_EQ(mtms.status, 0) << mtms.err;
    // The single hit has to be the live one, as a match in the old generation would turn up in the
    // snapshot too.
    ASSERT_EQ(json::parse(mtms.out)["hits"].size(), 1u);
    EXPECT_EQ(json::parse(mtms.out)["hits"][0]["mtms"]["se"], "0AB1099");

    const toolRun_t none = inArchive({"find", "NO-SUCH-PART"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "0 hits\n");
}

// Snapshots 1 and 2 hold the sample, 3 the changed copy and 4 the sample again. The numbers in the
// expectations below rest on this order.
TEST_F(historyTest, historyAcrossSnapshotsAndPruning)
{
    loadSample();
    snapshot();
    snapshot();  // unchanged: a few hundred bytes
    EXPECT_LT(fileSize(snapshotFile(2)), 1024);
    load(CHANGED);
    snapshot();
    loadSample();
    snapshot();
    // The DCA swapped between the chassis and back.
    EXPECT_EQ(sightings({"history", "yl12104c1d09"}),
              (std::vector<std::string>{"1-2 chassis frame 1 cage 5 dca2_fru YL12104C1D09",
                                        "3-3 chassis frame 2 cage 5 dca2_fru YL12104C1D09",
                                        "4-4 chassis frame 1 cage 5 dca2_fru YL12104C1D09"}));
    EXPECT_EQ(sightings({"history", "--location", "chassis:1:6:riser[3].riser_fru"}),
              (std::vector<std::string>{"1-2 chassis frame 1 cage 6 riser[3].riser_fru YL311034A2E",
                                        "3-3 chassis frame 1 cage 6 riser[3].riser_fru YL3100990F1",
                                        "4-4 chassis frame 1 cage 6 riser[3].riser_fru YL311034A2E"}));
    // A negative number counts back from the latest: with four snapshots @-1 is 4 and @-2 is 3,
    // the changed copy, so the text is the same as for old against live.
    const toolRun_t between = inArchive({"diff", "@1", "@-2"});
    EXPECT_EQ(between.status, 1) << between.err;
    EXPECT_EQ(between.out, scratch::fileText(EXAMPLES + "/changed-fabric-diff.txt"));

    // Pruned to the two latest: the older of them now holds every record.
    const toolRun_t pruned = inArchive({"snapshot", "--keep", "2"});
    ASSERT_EQ(pruned.status, 0) << pruned.err;
    EXPECT_EQ(fileSize(snapshotFile(1)), -1);
    EXPECT_EQ(fileSize(snapshotFile(3)), -1);
    EXPECT_EQ(sightings({"history", "YL311034A2E"}),
              (std::vector<std::string>{"4-5 chassis frame 1 cage 6 riser[3].riser_fru YL311034A2E"}));
    EXPECT_EQ(inArchive({"diff", "@4", "live"}).status, 0);

    const toolRun_t unknown = inArchive({"history", "NO-SUCH-PART"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(inArchive({"history", "--location", "sma:1:2"}).status, 2);  // an SMA location needs its chip
}

TEST_F(historyTest, aDamagedOrCutSnapshotIsReportedAndSkipped)
{
    loadSample();
    snapshot();
    load(CHANGED);
    snapshot();
    snapshot();
    // A byte of a record of snapshot 2 flipped: it, and snapshot 3 that is built on
    // it, are skipped; snapshot 1 stands.
    {
        // Opening for both reading and writing keeps the contents, where writing alone would empty
        // the file. The block closes the stream, so the byte is written out before the tool runs.
        std::fstream file(snapshotFile(2), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(200);
        file.put('\x7F');
    }
    // Status 1 means not found here, not damaged: the new serial is in snapshots 2 and 3 alone,
    // both skipped. The search for the old serial below meets the same damage and exits with 0.
    const toolRun_t flipped = inArchive({"history", "YL3100990F1"});
    EXPECT_EQ(flipped.status, 1) << flipped.err;
    EXPECT_NE(flipped.err.find("00000002.snapshot: damaged: its checksum does not match"), std::string::npos)
        << flipped.err;
    EXPECT_NE(flipped.err.find("00000003.snapshot: its base, snapshot 2, is damaged"), std::string::npos)
        << flipped.err;
    EXPECT_EQ(sightings({"history", "YL311034A2E"}),
              (std::vector<std::string>{"1-1 chassis frame 1 cage 6 riser[3].riser_fru YL311034A2E"}));

    // A snapshot cut short, and one that is no snapshot at all, the same.
    const long long size = fileSize(snapshotFile(1));
    ASSERT_EQ(::truncate(snapshotFile(1).c_str(), size - 100), 0);
    std::ofstream(snapshotFile(7)) << "not a snapshot";
    const toolRun_t cut = inArchive({"snapshot", "--list"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("00000001.snapshot: damaged"), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("00000007.snapshot: damaged"), std::string::npos) << cut.err;
    // Picks the last line of the output. The search starts at size - 2 to pass over the closing
    // newline: "a\nb\n" has 4 characters, the search from 2 finds the newline at 1, and the text
    // from 2 is "b\n". With a single line rfind gives npos, and npos + 1 is 0, so the whole text
    // is taken.
    EXPECT_EQ(cut.out.substr(cut.out.find('\n') == std::string::npos ? 0 : cut.out.rfind('\n', cut.out.size() - 2) + 1),
              "0 snapshots, 0 bytes in " + archive + "\n");

    // The next snapshot holds every record again, after the highest number.
    snapshot();
    // The damaged file 7 still counts for the numbering, so the new snapshot is 8 and not 4. The
    // range starts at 8 because the damaged snapshots 2 and 3, which held the card, give no
    // sighting.
    EXPECT_EQ(sightings({"history", "YL3100990F1"}),
              (std::vector<std::string>{"8-8 chassis frame 1 cage 6 riser[3].riser_fru YL3100990F1"}));
}

TEST_F(historyTest, checkNamesAPartThatCannotBeRight)
{
    std::string document = sampleText();
    const std::string serial = "\"sn\": \"YL11107A0B31\"";
    // replace would throw on a position of npos, so a sample that no longer has this serial fails
    // here with a clear cause.
    ASSERT_NE(document.find(serial), std::string::npos);
    document.replace(document.find(serial), serial.size(), "\"sn\": \"UNKNOWN\"");
    load(inputFile("placeholder.json", document));
    const toolRun_t text = runTool({"check"});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.out.find("parts that cannot be right:\n  placeholder serial: \"UNKNOWN\": chassis frame 1 cage 5 "
                            "sw_fru\n"),
              std::string::npos)
        << text.out;
    const toolRun_t asJson = runTool({"check", "--json"});
    EXPECT_EQ(asJson.status, 1);
    const json parts = json::parse(asJson.out)["parts"];
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]["finding"], "placeholder serial");
    EXPECT_EQ(parts[0]["slots"][0]["slot"], "sw_fru");
}

// The sample becomes the previous generation and the changed copy the live one, the same pair as
// in the diff test, so the same nine changes are expected.
TEST_F(historyTest, theReportShowsTheChangesSinceThePreviousGenerationFirst)
{
    loadSample();
    load(CHANGED);
    const std::string page = scratch::dataDir() + "-report.html";
    const toolRun_t run = runTool({"report", page, "--no-picture"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = scratch::fileText(page);
    const std::size_t changes = html.find("<h2>Changes since the previous generation</h2>");
    ASSERT_NE(changes, std::string::npos);
    EXPECT_LT(changes, html.find("<h2>Cabling problems</h2>"));
    EXPECT_NE(html.find("9 changes: 1 replaced, 2 moved, 2 added, 1 removed, 2 changed, 1 recabled"),
              std::string::npos);
    EXPECT_NE(html.find("<td>moved</td><td>chassis frame 1 cage 5</td><td>dca2_fru</td>"), std::string::npos);
}
