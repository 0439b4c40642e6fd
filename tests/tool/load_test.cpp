// load and restore replace the whole store or nothing: stopped at every call that
// changes a file, by SIGKILL or by SIGTERM, on a full disk and in a directory the
// user cannot write, every live table and every ".old" is one whole generation,
// and what a stopped load left is reported by check.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

#include "toolFixture.h"
#include "unprivilegedChild.h"

#ifndef VPD_STOP_AT_CALL_LIBRARY
#error "VPD_STOP_AT_CALL_LIBRARY, the preloaded library that stops the tool, is set by the build"
#endif

using nlohmann::json;

namespace {

const char* const TABLES[3] = {scratch::CHASSIS_FILE, scratch::BPA_FILE, scratch::SMA_FILE};  // in commit order

std::string old(const char* table)
{
    return std::string(table) + ".old";
}

// The sample with every timestamp set to one text: each table of it differs from the sample's.
std::string sampleStampedAt(const std::string& timestamp)
{
    json document = json::parse(sampleText());
    for (const char* kind : {"chassis", "bpa", "sma"})
        for (json& record : document.at(kind))
            record["timestamp"] = timestamp;
    return document.dump();
}

toolRun_t loadStoppedAt(long call, int signal, const std::string& file)
{
    toolOptions_t options;
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment = {
        std::string("LD_PRELOAD=") + VPD_STOP_AT_CALL_LIBRARY,
        "VPD_STOP_AT_CALL=" + std::to_string(call),
        "VPD_STOP_SIGNAL=" + std::to_string(signal),
        // The sanitizer runtime is not the first library when another one is preloaded.
        std::string("ASAN_OPTIONS=") + (asan == nullptr ? "" : std::string(asan) + ":") + "verify_asan_link_order=0",
    };
    return runTool({"load", file}, options);
}

// Three generations of the store: the oldest (the ".old" tables before the
// load), the live one before the load, and the one the load brings.
class loadGenerationsTest : public vpdtoolTest {
protected:
    void SetUp() override
    {
        vpdtoolTest::SetUp();
        newFile = inputFile("new.json", sampleText());
        ASSERT_EQ(runTool({"load", newFile}).status, 0);
        newest = scratch::dataDirSnapshot();
        ASSERT_EQ(runTool({"load", inputFile("oldest.json", sampleStampedAt("2020-01-01 00:00:00"))}).status, 0);
        ASSERT_EQ(runTool({"load", inputFile("live.json", sampleStampedAt("2024-06-30 12:00:00"))}).status, 0);
        before = scratch::dataDirSnapshot();
        ASSERT_EQ(before.size(), 6u);
    }

    void putBack()
    {
        scratch::resetDataDir();
        for (const auto& file : before)
            scratch::writeFile(file.first, file.second);
    }

    // Where each table stands: 0 as before the load, 2 put in place, 1 stopped
    // between its two renames (live as before, its ".old" a second name of it).
    // Fails the test for any other state of a table, and for any file besides the
    // tables and the files a load stages.
    std::vector<int> tableStates(const std::string& moment)
    {
        const snapshot_t now = scratch::dataDirSnapshot();
        std::vector<int> states;
        for (const char* table : TABLES) {
            const bytes_t& live = now.count(table) != 0 ? now.at(table) : bytes_t();
            const bytes_t& previous = now.count(old(table)) != 0 ? now.at(old(table)) : bytes_t();
            EXPECT_EQ(now.count(table), 1u) << moment << ": " << table << " has no live table";
            if (live == before.at(table) && previous == before.at(old(table)))
                states.push_back(0);
            else if (live == before.at(table) && previous == before.at(table))
                states.push_back(1);
            else if (live == newest.at(table) && previous == before.at(table))
                states.push_back(2);
            else
                ADD_FAILURE() << moment << ": " << table << " is of no whole generation";
        }
        for (const auto& file : now) {
            const std::string& name = file.first;
            const bool staged = name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0;
            EXPECT_TRUE(before.count(name) != 0 || staged) << moment << ": " << name;
        }
        return states;
    }

    std::string newFile;
    snapshot_t newest;
    snapshot_t before;
};

TEST_F(loadGenerationsTest, aLoadKilledAtAnyMomentLeavesEveryTableWholeAndCheckTellsWhatItLeft)
{
    long call = 1;
    for (; call < 200; ++call) {
        putBack();
        const std::string moment = "killed before call " + std::to_string(call);
        const toolRun_t run = loadStoppedAt(call, SIGKILL, newFile);
        if (run.status == 0)
            break;
        ASSERT_EQ(run.status, 128 + SIGKILL) << moment << run.err;
        const std::vector<int> states = tableStates(moment);
        ASSERT_EQ(states.size(), 3u) << moment;
        // Tables go in place in commit order: none after one that is not.
        EXPECT_TRUE(std::is_sorted(states.rbegin(), states.rend())) << moment;

        // Whatever the load staged and left is a finding of check, and so are tables of two generations.
        const toolRun_t check = runTool({"check"});
        const bool leftovers = scratch::dataDirSnapshot().size() > 6;
        EXPECT_EQ(check.status, leftovers ? 1 : 0) << moment << "\n" << check.out;
        EXPECT_EQ(check.out.find("left by an interrupted load: none\n") == std::string::npos, leftovers) << moment;
        const bool mixed = states.front() == 2 && states.back() != 2;
        EXPECT_EQ(check.out.find("the tables are of two generations") != std::string::npos, mixed) << moment << "\n"
                                                                                                   << check.out;
    }
    EXPECT_GT(call, 10);  // a load makes more than ten changes to files
    EXPECT_LT(call, 200);
    EXPECT_EQ(tableStates("not killed"), (std::vector<int>{2, 2, 2}));

    // A load after a killed one goes through, and leaves nothing of it behind.
    putBack();
    ASSERT_EQ(loadStoppedAt(call - 1, SIGKILL, newFile).status, 128 + SIGKILL);
    const toolRun_t again = runTool({"load", newFile});
    EXPECT_EQ(again.status, 0) << again.err;
    const toolRun_t check = runTool({"check"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("left by an interrupted load: none\n"), std::string::npos) << check.out;
}

TEST_F(loadGenerationsTest, aLoadAskedToStopEndsWithEveryTableAsItWasOrFinishesItsCommit)
{
    long call = 1;
    bool sawGiveUp = false;
    for (; call < 200; ++call) {
        putBack();
        const std::string moment = "SIGTERM before call " + std::to_string(call);
        const toolRun_t run = loadStoppedAt(call, SIGTERM, newFile);
        const std::vector<int> states = tableStates(moment);
        if (run.status == 128 + SIGTERM) {
            sawGiveUp = true;
            EXPECT_EQ(scratch::dataDirSnapshot(), before) << moment;  // nothing staged is left either
            EXPECT_EQ(run.err, "vpdtool: load: interrupted by a signal (Terminated) before the store was replaced; "
                               "every table and its \".old\" generation are as they were\n")
                << moment;
            continue;
        }
        ASSERT_EQ(run.status, 0) << moment << run.err;
        EXPECT_EQ(states, (std::vector<int>{2, 2, 2})) << moment;
        EXPECT_EQ(scratch::dataDirSnapshot().size(), 6u) << moment;
        if (run.out.empty())  // the signal came at the last write, that of the tool's message
            continue;
        break;
    }
    EXPECT_TRUE(sawGiveUp);
    EXPECT_LT(call, 200);
}

TEST_F(loadGenerationsTest, aLoadOnAFullDiskSaysWhichTableAndLeavesEveryFileAsItWas)
{
    // 1,000 SMA records are written out in the middle of the load, the other tables at its end.
    json many = json::parse(sampleText());
    json sma = json::array();
    for (unsigned int i = 0; i < 1000; ++i)
        sma.push_back({{"loc_id", {{"frame", i / 16}, {"cage", i % 16}, {"chip", 0}}}, {"timestamp", "now"}});
    many["sma"] = sma;
    const std::string manyFile = inputFile("many.json", many.dump());

    const struct {
        std::string file;
        long long limit;  // of each file the tool writes
        const char* table;
    } cases[] = {
        {newFile, 0, "chassis"},
        {newFile, 2284 * 3 - 1, "chassis"},
        {manyFile, 100000, "sma"},
    };
    for (const auto& c : cases) {
        putBack();
        toolOptions_t options;
        options.fileSizeLimit = c.limit;
        const toolRun_t run = runTool({"load", c.file}, options);
        const std::string name = "limit " + std::to_string(c.limit);
        EXPECT_EQ(run.status, 3) << name;
        EXPECT_EQ(run.err, "vpdtool: load: the store in " + scratch::dataDir() + " is not replaced: " + c.table +
                               " table: File too large; every table and its \".old\" generation are as they were\n")
            << name;
        EXPECT_EQ(scratch::dataDirSnapshot(), before) << name;
    }
}

TEST_F(loadGenerationsTest, aLoadIntoADirectoryTheUserCannotWriteLeavesEveryFileAsItWas)
{
    const std::string result = asNobody([this] {
        const toolRun_t run = runTool({"load", newFile});
        return std::to_string(run.status) + " " + run.err;
    });
    if (unprivilegedRunImpossible(result))
        GTEST_SKIP() << result;
    EXPECT_EQ(result, "3 vpdtool: load: the store in " + scratch::dataDir() +
                          " is not replaced: chassis table: Permission denied; every table and its \".old\" "
                          "generation are as they were\n");
    EXPECT_EQ(scratch::dataDirSnapshot(), before);
}

TEST_F(loadGenerationsTest, aLoadWithATableTheUserCannotReadReplacesItWholeOrNotAtAll)
{
    // The user may write the directory but not read the SMA table.
    ASSERT_EQ(chmod(scratch::dataDir().c_str(), 0777), 0);
    ASSERT_EQ(chmod(scratch::path(scratch::SMA_FILE).c_str(), 0600), 0);
    const std::string result = asNobody([this] { return std::to_string(runTool({"load", newFile}).status); });
    chmod(scratch::dataDir().c_str(), 0755);
    if (unprivilegedRunImpossible(result))
        GTEST_SKIP() << result;
    // Whether a user may link a file it cannot read is the system's choice: either way no table is lost.
    if (result == "0") {
        EXPECT_EQ(tableStates("loaded"), (std::vector<int>{2, 2, 2}));
    } else {
        EXPECT_EQ(result, "3");
        EXPECT_EQ(scratch::dataDirSnapshot(), before);
    }
}

TEST_F(loadGenerationsTest, restoreSwapsTheOldGenerationBackInAndRefusesAMissingOrDamagedOne)
{
    const toolRun_t run = runTool({"restore"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "restored 4 switch chassis, 2 BPA and 32 SMA records from the \".old\" generation in " +
                           scratch::dataDir() + "; the tables they replace are the \".old\" generation now\n");
    const snapshot_t swapped = scratch::dataDirSnapshot();
    ASSERT_EQ(swapped.size(), 6u);
    for (const char* table : TABLES) {
        EXPECT_EQ(swapped.at(table), before.at(old(table))) << table;
        EXPECT_EQ(swapped.at(old(table)), before.at(table)) << table;
    }
    // A second restore is the undo of the first.
    EXPECT_EQ(runTool({"restore"}).status, 0);
    EXPECT_EQ(scratch::dataDirSnapshot(), before);

    const struct {
        const char* name;
        bytes_t oldBpa;  // empty: no ".old" BPA table
        std::string reason;
    } refused[] = {
        {"missing", bytes_t(), "No such file or directory"},
        {"stray tail", bytes_t(1508 + 7, 0), "the last 7 bytes are no whole record"},
    };
    for (const auto& c : refused) {
        putBack();
        if (c.oldBpa.empty())
            ASSERT_EQ(std::remove(scratch::path(old(scratch::BPA_FILE)).c_str()), 0);
        else
            scratch::writeFile(old(scratch::BPA_FILE), c.oldBpa);
        const snapshot_t damaged = scratch::dataDirSnapshot();
        const toolRun_t refusal = runTool({"restore"});
        EXPECT_EQ(refusal.status, 3) << c.name;
        EXPECT_EQ(refusal.err, "vpdtool: restore: " + scratch::path(old(scratch::BPA_FILE)) + ": " + c.reason +
                                   "; nothing is restored, every table is as it was\n")
            << c.name;
        EXPECT_EQ(scratch::dataDirSnapshot(), damaged) << c.name;
    }
}

}  // namespace
