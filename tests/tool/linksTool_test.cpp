// links, graph and report end to end: the built tool run on the sample fabrics
// in the tests' scratch data directory, which it must leave as it found it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "occurrences.h"
#include "scratchTables.h"
#include "toolRunner.h"

namespace {

// Runs the built tool on sample fabrics and compares its exit status, standard output and standard
// error with exact text, golden files or counts. A test first loads a fabric into the scratch data
// directory, then calls links, graph or report, which read the tables that load stored. Plans and
// pages are written beside that directory, so a snapshot of it shows just what the tool did to the
// tables. The miswired fabric has 34 links, 27 of them confirmed and 7 not (2 one-sided, 4
// conflicting, 1 dangling), and these numbers return in the text, JSON, CSV, DOT and HTML checks.
std::string example(const std::string& name)
{
    return std::string(VPD_EXAMPLES_DIR) + "/" + name;
}

// A file of the build tree outside the data directory.
std::string outsideFile(const std::string& name)
{
    // The name is appended to the directory's own name, not put under it: with a data directory
    // /x/data, "plan.json" gives the sibling /x/data-plan.json, which a snapshot of the directory
    // does not include.
    return scratch::dataDir() + "-" + name;
}

class linksToolTest : public scratchTest {
protected:
    // ASSERT_EQ returns from the function it stands in, so this must return void, and a failed
    // load marks the test as failed but does not end the calling test's body.
    void load(const std::string& fabric)
    {
        const toolRun_t run = runTool({"load", example(fabric)});
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

TEST_F(linksToolTest, theSampleFabricIsFullyCabledAndItsJsonIsItsPlan)
{
    load("sample-fabric.json");
    const toolRun_t text = runTool({"links"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(occurrences(text.out, "\nconfirmed    sma "), 31u);  // the first line has no line feed before it
    EXPECT_NE(text.out.find("\n32 links: 32 confirmed, 0 one-sided, 0 conflicting, 0 dangling; 64 neighbours of "
                            "other types\n"),
              std::string::npos)
        << text.out;

    const toolRun_t asJson = runTool({"links", "--json"});
    ASSERT_EQ(asJson.status, 0) << asJson.err;
    const nlohmann::json document = nlohmann::json::parse(asJson.out);
    // The JSON list also holds the neighbours that the text only counts: 32 links and 64
    // neighbours of other types make 96.
    ASSERT_EQ(document["links"].size(), 96u);
    const std::string plan = outsideFile("plan.json");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool opens it as a plan.
    std::ofstream(plan) << asJson.out;
    const toolRun_t asCsv = runTool({"links", "--format", "csv"});
    ASSERT_EQ(asCsv.status, 0) << asCsv.err;
    // All 32 rows have a line feed before them here, unlike in the text above, because the CSV
    // starts with a header row.
    EXPECT_EQ(occurrences(asCsv.out, "\nconfirmed,"), 32u);
    const std::string csvPlan = outsideFile("plan.csv");
    std::ofstream(csvPlan) << asCsv.out;
    // The tool's own output must serve as a plan unchanged, in both formats, and agree with the
    // stored sample plans. The 64 other neighbours in the output count neither as planned links
    // nor as extra ones.
    for (const std::string& file : {plan, example("sample-plan.json"), csvPlan, example("sample-plan.csv")}) {
        const toolRun_t compared = runTool({"links", "--expect", file});
        EXPECT_EQ(compared.status, 0) << file << "\n" << compared.out << compared.err;
        EXPECT_EQ(compared.out, "plan: 32 links, 32 as planned, 0 missing, 0 miswired; 0 extra\n");
    }
}

TEST_F(linksToolTest, theMiswiredFabricGivesItsGoldenListAndDiffersFromThePlan)
{
    load("miswired-fabric.json");
    const toolRun_t text = runTool({"links"});
    // Status 1 means that the command worked and found problems, which is why standard error must
    // be empty.
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, scratch::fileText(example("miswired-fabric-links.txt")));
    EXPECT_EQ(text.err, "");

    const toolRun_t compared = runTool({"links", "--expect", example("sample-plan.json")});
    EXPECT_EQ(compared.status, 1);
    // Each line is searched for on its own, so their order is not checked. The totals add up to
    // the plan: 26 as planned, 5 missing and 1 miswired are 32. A confirmed link can still differ
    // from the plan, as 27 links of this fabric are confirmed but only 26 are as planned.
    for (const char* line :
         {"missing   sma frame 1 cage 2 chip 6 -- chassis frame 1 cage 5 riser 7 port 8 (in the fabric: one-sided)\n",
          "missing   sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 0 port 1 (in the fabric: conflicting)\n",
          "missing   sma frame 2 cage 2 chip 6 -- chassis frame 2 cage 5 riser 7 port 8\n",
          "miswired  sma frame 2 cage 2 chip 2 -- chassis frame 2 cage 5 riser 5 port 6: cabled sma frame 2 cage 2 "
          "chip 2 -- chassis frame 2 cage 5 riser 5 port 12\n",
          "plan: 32 links, 26 as planned, 5 missing, 1 miswired; 0 extra\n"})
        EXPECT_NE(compared.out.find(line), std::string::npos) << line << compared.out;

    const toolRun_t asJson = runTool({"links", "--expect", example("sample-plan.json"), "--json"});
    EXPECT_EQ(asJson.status, 1);
    const nlohmann::json findings = nlohmann::json::parse(asJson.out);
    EXPECT_EQ(findings["missing"].size(), 5u);
    // "found" holds the cabling as it is, port 12, where the plan has port 6.
    EXPECT_EQ(findings["miswired"][0]["found"]["riser"]["port"], 12);
    EXPECT_EQ(findings["extra"].size(), 0u);
}

TEST_F(linksToolTest, thePlanAsASpreadsheetFindsWhatItsJsonFindsAndGivesThePunchList)
{
    load("miswired-fabric.json");
    // The format of the plan must not show in the findings, so the two outputs are compared byte
    // for byte in each output format.
    for (const char* format : {"text", "json", "csv"}) {
        const toolRun_t json = runTool({"links", "--expect", example("sample-plan.json"), "--format", format});
        const toolRun_t csv = runTool({"links", "--expect", example("sample-plan.csv"), "--format", format});
        EXPECT_EQ(json.status, 1) << format << json.err;
        EXPECT_EQ(csv.status, 1) << format << csv.err;
        EXPECT_EQ(csv.out, json.out) << format;
    }
    // The swapped pair of risers 0 and 1 is one row of the punch list.
    const toolRun_t punch = runTool({"links", "--expect", example("sample-plan.csv"), "--format", "csv"});
    EXPECT_EQ(punch.out, scratch::fileText(example("miswired-fabric-punch-list.csv")));
    // In the column order of the plan, the row pairs SMA frame 1 cage 1 chip 0 and its riser 0
    // port 1 with chip 2 and its riser 1 port 2. A count of one shows that the swap is not listed
    // again from its other end.
    EXPECT_EQ(occurrences(punch.out, "\nswapped,1,1,0,1,5,0,1,1,1,2,1,5,1,2,"), 1u);

    const std::string bad = outsideFile("bad-plan.csv");
    std::ofstream(bad) << "sma_frame,sma_cage,sma_chip,chassis_frame,chassis_cage,riser,port\r\n1,1,0,1,5,0,1\r\n"
                          "1,1,2,1,5,0,1\r\n";
    const toolRun_t rejected = runTool({"links", "--expect", bad, "--format", "csv"});
    EXPECT_EQ(rejected.status, 2);
    EXPECT_EQ(rejected.out, "");
    EXPECT_EQ(rejected.err, "vpdtool: links: " + bad +
                                ": line 3, riser: chassis frame 1 cage 5 riser 0 port 1 is planned in line 2 too\n");
}

TEST_F(linksToolTest, problemsLeaveOutTheConfirmedLinksInEveryFormat)
{
    load("miswired-fabric.json");
    const toolRun_t text = runTool({"links", "--problems"});
    EXPECT_EQ(text.status, 1);
    const std::string golden = scratch::fileText(example("miswired-fabric-links.txt"));
    const std::size_t problems = golden.find("confirmed ");
    ASSERT_NE(problems, std::string::npos);
    // The golden list has its problems first, so the text before the first "confirmed " is the
    // whole problem part. The space in the search text matters: the summary has "confirmed," with
    // a comma. The summary is kept as it is and still counts all 34 links.
    EXPECT_EQ(text.out, golden.substr(0, problems) + golden.substr(golden.rfind("34 links:")));

    const toolRun_t asJson = runTool({"links", "--problems", "--json"});
    EXPECT_EQ(asJson.status, 1);
    const nlohmann::json document = nlohmann::json::parse(asJson.out);
    // 2 one-sided, 4 conflicting and 1 dangling make 7, so --problems drops the 64 other
    // neighbours as well as the confirmed links.
    ASSERT_EQ(document["links"].size(), 7u);
    for (const nlohmann::json& link : document["links"])
        EXPECT_NE(link["state"], "confirmed");

    const toolRun_t csv = runTool({"links", "--problems", "--format", "csv"});
    // One header row and seven problem rows.
    EXPECT_EQ(occurrences(csv.out, "\n"), 8u);
    EXPECT_EQ(occurrences(csv.out, "confirmed"), 0u);
    // --json and --format csv ask for two formats at once, which is refused as a usage error.
    EXPECT_EQ(runTool({"links", "--json", "--format", "csv"}).status, 2);
}

TEST_F(linksToolTest, linksGraphAndReportLeaveTheTablesAsTheyWere)
{
    load("miswired-fabric.json");
    // Taken after the load, so that only changes made by the commands below can make a difference.
    const auto before = scratch::dataDirSnapshot();
    const std::string page = outsideFile("report.html");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"links"},
                                               {"links", "--json"},
                                               {"links", "--expect", example("sample-plan.json")},
                                               {"graph"},
                                               {"graph", "--format", "svg"},
                                               {"report", page}}) {
        const toolRun_t run = runTool(args);
        // Status 1 is normal for links on this fabric, and graph --format svg gives 2 in a build
        // without Graphviz. From 3 up, a table could not be read or the page could not be written,
        // and the comparison below would prove little.
        EXPECT_LT(run.status, 3) << args[0] << "\n" << run.err;
    }
    EXPECT_EQ(scratch::dataDirSnapshot(), before);
}

TEST_F(linksToolTest, aTableThatCannotBeReadOrABadPlanIsAnError)
{
    load("sample-fabric.json");
    const std::string plan = outsideFile("bad-plan.json");
    // The index 99 is outside 0 to 15, and the message gives the path to it within the document.
    // It is the finding reported even though the sma and chassis objects are empty.
    std::ofstream(plan) << "{\"links\": [{\"sma\": {}, \"riser\": {\"chassis\": {}, \"index\": 99, \"port\": 1}}]}";
    toolRun_t run = runTool({"links", "--expect", plan});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vpdtool: links: " + plan + ": links[0].riser.index: must be a whole number from 0 to 15\n");
    run = runTool({"links", "--expect", scratch::dataDir()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vpdtool: links: " + scratch::dataDir() + ": cannot be read: Is a directory\n");
    // "-" is standard input, as wherever a file is read.
    toolOptions_t fromInput;
    // A plan without links is a valid plan: nothing may be written to standard error.
    fromInput.input = "{\"links\": []}";
    run = runTool({"links", "--expect", "-"}, fromInput);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("extra"), std::string::npos) << run.out;

    // A directory in place of the table makes reading fail even for root, whom permission bits
    // would not stop. The file has to go first, since mkdir fails on a name that exists.
    ASSERT_EQ(std::remove(scratch::path(scratch::SMA_FILE).c_str()), 0);
    ASSERT_EQ(mkdir(scratch::path(scratch::SMA_FILE).c_str(), 0755), 0);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"links"}, {"graph"}, {"report", outsideFile("unread.html")}}) {
        run = runTool(args);
        EXPECT_EQ(run.status, 3) << args[0];
        EXPECT_NE(run.err.find(scratch::path(scratch::SMA_FILE)), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The failed report must not have created its page, so the tables have to be read before the
    // output file is opened.
    EXPECT_FALSE(std::ifstream(outsideFile("unread.html")).good());
}

TEST_F(linksToolTest, graphDrawsEveryRecordAndEveryLinkByItsState)
{
    load("miswired-fabric.json");
    const toolRun_t dot = runTool({"graph"});
    // Unlike links, graph ends with 0 although this fabric has problems.
    ASSERT_EQ(dot.status, 0) << dot.err;
    // With start position 0, rfind can match only at the beginning, so this tests a prefix.
    EXPECT_EQ(dot.out.rfind("graph fabric {\n", 0), 0u);
    EXPECT_EQ(occurrences(dot.out, "subgraph cluster_frame_"), 2u);
    EXPECT_EQ(occurrences(dot.out, "subgraph cluster_cec_"), 4u);
    EXPECT_EQ(occurrences(dot.out, "subgraph cluster_chassis_"), 4u);
    EXPECT_EQ(occurrences(dot.out, " [label=\"SMA chip "), 32u);
    // Four chassis with 16 risers each. The placeholder node checked below is not among them, as
    // its label starts with "no record:".
    EXPECT_EQ(occurrences(dot.out, " [label=\"riser "), 64u);
    EXPECT_EQ(occurrences(dot.out, " [label=\"BPA cage "), 2u);
    // The four states together give 27 + 2 + 4 + 1 = 34 edges, one for each link.
    EXPECT_EQ(occurrences(dot.out, "[class=\"confirmed\""), 27u);
    EXPECT_EQ(occurrences(dot.out, "[class=\"one-sided\""), 2u);
    EXPECT_EQ(occurrences(dot.out, "[class=\"conflicting\""), 4u);
    EXPECT_EQ(occurrences(dot.out, "[class=\"dangling\""), 1u);
    // A cable end without a record still gets a node, so that its edge has somewhere to go. The
    // label holds a backslash and an n, which DOT reads as a line break.
    EXPECT_NE(dot.out.find("riser_2_7_7 [label=\"no record:\\nchassis frame 2 cage 7 riser 7\""), std::string::npos);
    // Two risers cabled to each other are one edge.
    EXPECT_EQ(occurrences(dot.out, "riser_1_5_8 -- riser_2_5_8"), 1u);
    EXPECT_EQ(occurrences(dot.out, "riser_2_5_8 -- riser_1_5_8"), 0u);

    const toolRun_t svg = runTool({"graph", "--format", "svg"});
#ifdef VPDTOOL_GRAPHVIZ
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_NE(svg.out.find("<svg"), std::string::npos);
    // Graphviz writes each hyphen as &#45; in a title, so this is the edge sma_1_1_0--riser_1_5_0.
    EXPECT_NE(svg.out.find("<title>sma_1_1_0&#45;&#45;riser_1_5_0</title>"), std::string::npos);
    // The closing tag and its line feed are seven characters; a picture cut short fails here.
    EXPECT_TRUE(svg.out.size() > 2 && svg.out.compare(svg.out.size() - 7, 7, "</svg>\n") == 0);
#else
    EXPECT_EQ(svg.status, 2);
    EXPECT_EQ(svg.out, "");
    EXPECT_NE(svg.err.find("built without Graphviz's library"), std::string::npos) << svg.err;
#endif
}

// 501 switch chassis are 8,016 risers: more than Graphviz lays out in seconds.
TEST_F(linksToolTest, graphRefusesSvgOfAFabricTooLargeForGraphvizAndSaysWhatDrawsIt)
{
    std::string document = "{\"chassis\": [";
    // Every chassis needs its own location: 32 cages fill a frame, so i = 31 is frame 1 cage 31, i
    // = 32 is frame 2 cage 0 and i = 500 is frame 16 cage 20. At 16 risers each, 500 chassis would
    // make exactly 8000, so 501 is the smallest number above the limit.
    for (int i = 0; i < 501; ++i)
        document += std::string(i == 0 ? "" : ", ") + "{\"loc_id\": {\"frame\": " + std::to_string(1 + i / 32) +
                    ", \"cage\": " + std::to_string(i % 32) + "}}";
    const std::string file = outsideFile("large.json");
    std::ofstream(file) << document << "], \"bpa\": [], \"sma\": []}";
    ASSERT_EQ(runTool({"load", file}).status, 0);
    const toolRun_t svg = runTool({"graph", "--format", "svg"});
    // Both builds refuse with the same status, and only the reason differs, so just the message is
    // checked by build.
    EXPECT_EQ(svg.status, 2);
    EXPECT_EQ(svg.out, "");
#ifdef VPDTOOL_GRAPHVIZ
    EXPECT_NE(svg.err.find("the fabric has 8016 SMA chips and risers, more than the 8000"), std::string::npos)
        << svg.err;
    EXPECT_NE(svg.err.find("'vpdtool report FILE.html'"), std::string::npos);
#endif
    EXPECT_EQ(runTool({"graph"}).status, 0);  // the DOT is written whatever the size
}

TEST_F(linksToolTest, reportWritesOnePageWithEveryRecordAndReplacesAnOldOne)
{
    load("miswired-fabric.json");
    const std::string page = outsideFile("fabric.html");
    std::ofstream(page) << "an old page";
    const toolRun_t run = runTool({"report", page});
    // Report succeeds once the page is written, whatever the fabric's state: its seven problems do
    // not change the status.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote " + page +
                           ": 34 links: 27 confirmed, 2 one-sided, 4 conflicting, 1 dangling; 64 neighbours of other "
                           "types\n");
    const std::string html = scratch::fileText(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_EQ(occurrences(html, "class=\"record sma\""), 32u);
    EXPECT_EQ(occurrences(html, "class=\"unit record bpa\""), 2u);
    EXPECT_EQ(occurrences(html, "class=\"unit record chassis\""), 4u);
    EXPECT_EQ(occurrences(html, "<tr class=\"problem\">"), 7u);
    // The problems come before the inventory.
    EXPECT_LT(html.find("id=\"problems\""), html.find("id=\"inventory\""));
    // The picture, drawn by the tool in every build: each link one curve by its state.
    EXPECT_NE(html.find("<div class=\"picture\">\n<svg"), std::string::npos);
    // An XML declaration may stand only at the very start of a document, so a picture placed
    // inside the HTML must come without one.
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    EXPECT_EQ(occurrences(html, ">SMA chip "), 32u);
    EXPECT_EQ(occurrences(html, ">riser "), 64u);
    EXPECT_EQ(occurrences(html, "<path class=\"vpd-link vpd-confirmed\""), 27u);
    EXPECT_EQ(occurrences(html, "<path class=\"vpd-link vpd-one-sided\""), 2u);
    EXPECT_EQ(occurrences(html, "<path class=\"vpd-link vpd-conflicting\""), 4u);
    EXPECT_EQ(occurrences(html, "<path class=\"vpd-link vpd-dangling\""), 1u);
    // Risers cabled to risers of the other frame: named beside each, as each frame is drawn alone.
    EXPECT_EQ(occurrences(html, "<path class=\"vpd-link vpd-other\""), 0u);
    EXPECT_EQ(occurrences(html, "class=\"vpd-aside\">chassis frame 1 "), 16u);
    EXPECT_EQ(occurrences(html, "class=\"vpd-aside\">chassis frame 2 "), 16u);
    // Seven again, the number of links that are not confirmed.
    EXPECT_EQ(occurrences(html, "marker-end="), 7u);
    // SVG text does not break at a line feed, so the label that is one string in DOT is two text
    // elements here.
    EXPECT_NE(html.find(">no record:</text>\n<text x=\""), std::string::npos);
    EXPECT_NE(html.find(">chassis frame 2 cage 7 riser 7</text>"), std::string::npos);

    // Writes over the same page, which was already read into html, so a picture left from the
    // first run would be found.
    const toolRun_t bare = runTool({"report", "--no-picture", page});
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.err, "");
    const std::string without = scratch::fileText(page);
    EXPECT_EQ(without.find("<svg"), std::string::npos);
    EXPECT_NE(without.find("<p class=\"no-picture\">No picture: left out by --no-picture.</p>"), std::string::npos);

    // The folder is not created for the user. A page that cannot be written has its own status, 4,
    // apart from 3 for a table that cannot be read.
    const toolRun_t nowhere = runTool({"report", scratch::dataDir() + "-no-such-folder/fabric.html"});
    EXPECT_EQ(nowhere.status, 4);
    EXPECT_NE(nowhere.err.find("No such file or directory"), std::string::npos) << nowhere.err;
}

}  // namespace
