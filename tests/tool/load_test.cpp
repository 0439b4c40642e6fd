// load and restore replace the whole store or nothing: stopped at every call that
// changes a file, by SIGKILL or by SIGTERM, on a full disk and in a directory the
// user cannot write, every live table and every ".old" is one whole generation,
// and what a stopped load left is reported by check.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

toolRun_t stoppedAt(long call, int signal, const std::vector<std::string>& args)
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
    return runTool(args, options);
}

toolRun_t loadStoppedAt(long call, int signal, const std::string& file)
{
    return stoppedAt(call, signal, {"load", file});
}

// What a change of the store may leave beside the tables when it is stopped.
bool leftByAChange(const std::string& name)
{
    const bool staged = name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0;
    return staged || name == "vpd_store.lock" || name == "vpd_store.journal";
}

// The state of the replacement that check reports in its JSON.
std::string replacementState()
{
    const toolRun_t check = runTool({"check", "--json"});
    return json::parse(check.out).at("replacement").at("state").get<std::string>();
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
        for (const auto& file : now)
            EXPECT_TRUE(before.count(file.first) != 0 || leftByAChange(file.first)) << moment << ": " << file.first;
        return states;
    }

    // The six files, each table's live and ".old" one generation of all three
    // tables alike: one of the pairs given, and nothing else in the directory.
    void expectSettledAs(const std::vector<std::pair<const snapshot_t*, const snapshot_t*>>& pairs,
                         const std::string& moment)
    {
        const snapshot_t now = scratch::dataDirSnapshot();
        EXPECT_EQ(now.size(), 6u) << moment;
        bool matched = false;
        for (const auto& pair : pairs) {
            bool all = true;
            for (const char* table : TABLES)
                all = all && now.count(table) != 0 && now.count(old(table)) != 0 &&
                      now.at(table) == pair.first->at(table) && now.at(old(table)) == pair.second->at(table);
            matched = matched || all;
        }
        EXPECT_TRUE(matched) << moment << ": the tables are of no whole generation";
    }

    // The generation of ".old" before the load, under the live names.
    snapshot_t previousOld() const
    {
        snapshot_t tables;
        for (const char* table : TABLES)
            tables[table] = before.at(old(table));
        return tables;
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
        // Once any table is in place the journal says what is left to do, and the
        // next change finishes it; before, it undoes what was staged.
        const std::string state = replacementState();
        const bool finishes = state == "half_committed";
        const bool placed = states == std::vector<int>{2, 2, 2};  // stopped as it removed its journal or lock
        if (states.front() != 0 && !placed) {
            EXPECT_TRUE(finishes) << moment << ": " << state;
        }
        EXPECT_EQ(state == "none", !leftovers) << moment << ": " << state;

        // restore first settles the store, then swaps the generations.
        const toolRun_t restore = runTool({"restore"});
        EXPECT_EQ(restore.status, 0) << moment << "\n" << restore.err;
        if (finishes || placed) {
            const std::string finished = "vpdtool: restore: an interrupted replacement of the store was finished: "
                                         "its new tables are in place\n";
            EXPECT_EQ(restore.err, finishes ? finished : "") << moment;
            expectSettledAs({{&before, &newest}}, moment + ", then restored");
        } else {
            const snapshot_t oldest = previousOld();
            expectSettledAs({{&oldest, &before}}, moment + ", then restored");
        }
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

TEST_F(loadGenerationsTest, aRestoreKilledAtAnyMomentIsFinishedOrUndoneByTheNextLoad)
{
    const snapshot_t oldest = previousOld();
    long call = 1;
    for (; call < 200; ++call) {
        putBack();
        const std::string moment = "restore killed before call " + std::to_string(call);
        const toolRun_t run = stoppedAt(call, SIGKILL, {"restore"});
        if (run.status == 0)
            break;
        ASSERT_EQ(run.status, 128 + SIGKILL) << moment << run.err;
        const toolRun_t load = runTool({"load", newFile});
        ASSERT_EQ(load.status, 0) << moment << "\n" << load.err;
        // The restore undone, the load's ".old" is the live generation before it; finished, the one before that.
        expectSettledAs({{&newest, &before}, {&newest, &oldest}}, moment + ", then loaded");
    }
    EXPECT_GT(call, 10);
    EXPECT_LT(call, 200);
}

TEST_F(loadGenerationsTest, aRecoveryKilledAtAnyMomentIsFinishedByTheNext)
{
    // The first call at which a stopped load has put a table in place.
    long halfDone = 1;
    for (; halfDone < 200; ++halfDone) {
        putBack();
        ASSERT_EQ(loadStoppedAt(halfDone, SIGKILL, newFile).status, 128 + SIGKILL);
        if (replacementState() == "half_committed" && scratch::dataDirSnapshot().at(TABLES[0]) == newest.at(TABLES[0]))
            break;
    }
    ASSERT_LT(halfDone, 200);
    long call = 1;
    for (; call < 200; ++call) {
        putBack();
        ASSERT_EQ(loadStoppedAt(halfDone, SIGKILL, newFile).status, 128 + SIGKILL);
        const std::string moment = "recovery killed before call " + std::to_string(call);
        const toolRun_t stopped = stoppedAt(call, SIGKILL, {"restore"});
        const toolRun_t restore = runTool({"restore"});
        ASSERT_EQ(restore.status, 0) << moment << "\n" << restore.err;
        // Finished by either restore; then swapped back by one of them or by both.
        expectSettledAs({{&before, &newest}, {&newest, &before}}, moment);
        if (stopped.status == 0)
            break;
        ASSERT_EQ(stopped.status, 128 + SIGKILL) << moment << stopped.err;
    }
    EXPECT_GT(call, 3);
    EXPECT_LT(call, 200);
}

// A ".old" generation that load would refuse as a document is refused by restore
// too, with the finding and nothing changed, unless --verbatim.
TEST_F(vpdtoolTest, restoreRefusesAnOldGenerationThatLoadWouldRejectUnlessVerbatim)
{
    const std::string bpaPath = scratch::path(std::string(scratch::BPA_FILE) + ".old");
    const std::string bpaOf = R"({"chassis": [], "sma": [], "bpa": [)";
    const struct {
        const char* name;
        std::string document;  // loaded with --verbatim, then made the ".old" generation
        std::string finding;
    } cases[] = {
        {"wrong type", bpaOf + R"({"loc_id": {"type": "SMA", "frame": 1, "cage": 2}}]})",
         "records whose location type is not BPA: 0 (type SMA)"},
        {"a location twice", bpaOf + R"({"loc_id": {"frame": 1, "cage": 2}}, {"loc_id": {"frame": 1, "cage": 2}}]})",
         "locations stored more than once: frame 1, cage 2 (records 0, 1)"},
        {"0xFF in a text", bpaOf + R"({"loc_id": {"frame": 1, "cage": 2}, "timestamp": "ÿ"}]})",
         "bpa[0].timestamp: a text that the record printers cannot show"},
    };
    for (const auto& c : cases) {
        scratch::resetDataDir();
        ASSERT_EQ(runTool({"load", "--verbatim", inputFile("bad.json", c.document)}).status, 0) << c.name;
        loadSample();
        const snapshot_t before = scratch::dataDirSnapshot();
        const toolRun_t refused = runTool({"restore"});
        EXPECT_EQ(refused.status, 3) << c.name;
        EXPECT_EQ(refused.err, "vpdtool: restore: " + bpaPath + ": " + c.finding +
                                   " (restore --verbatim takes it as it stands); nothing is restored, every table is "
                                   "as it was\n")
            << c.name;
        EXPECT_EQ(scratch::dataDirSnapshot(), before) << c.name;
        const toolRun_t verbatim = runTool({"restore", "--verbatim"});
        EXPECT_EQ(verbatim.status, 0) << c.name << verbatim.err;
        EXPECT_EQ(scratch::readFile(scratch::BPA_FILE), before.at(std::string(scratch::BPA_FILE) + ".old")) << c.name;
    }

    // Garbage behind a symlink is read as the table it stands for: a stray tail.
    scratch::resetDataDir();
    loadSample();
    loadSample();
    scratch::writeFile("garbage", bytes_t(1000, 'x'));
    ASSERT_EQ(std::remove(bpaPath.c_str()), 0);
    ASSERT_EQ(symlink("garbage", bpaPath.c_str()), 0);
    const toolRun_t run = runTool({"restore"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("the last 1000 bytes are no whole record"), std::string::npos) << run.err;
}

// True once the process runs vpdtool and has its handler of the signal, within 10
// seconds. The forked child counts only after its exec: before it, the child is a
// copy of this test, which under valgrind catches every signal itself.
bool catches(pid_t pid, int signal)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int tries = 0; tries < 1000; ++tries) {
        std::ifstream cmdline(proc + "/cmdline");
        std::string program;
        std::getline(cmdline, program, '\0');
        std::ifstream status(proc + "/status");
        std::string line;
        while (program == VPDTOOL_PATH && std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0)
                return true;
        usleep(10 * 1000);
    }
    return false;
}

// The child's status once it ends, within 60 seconds; a child that has not ended
// by then is killed, so that a lost signal fails the test instead of hanging it.
int endOf(pid_t pid)
{
    int status = 0;
    for (int tries = 0; tries < 6000; ++tries) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// A load stopped while it still reads its document says so and ends by the signal.
TEST_F(loadGenerationsTest, aLoadStoppedWhileItReadsItsDocumentSaysSoAndChangesNothing)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        int input[2], err[2];
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(err), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(input[0], 0);
            dup2(err[1], 2);
            close(input[1]);
            close(err[0]);
            execl(VPDTOOL_PATH, VPDTOOL_PATH, "load", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(err[1]);
        // The document never ends: the load waits for the rest of it.
        ASSERT_EQ(write(input[1], "{\"chassis\": [", 13), 13);
        ASSERT_TRUE(catches(child, signal));
        kill(child, signal);
        const int status = endOf(child);
        close(input[1]);
        std::string message;
        char buffer[512];
        for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(got));
        close(err[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(message, std::string("vpdtool: load: interrupted by a signal (") + strsignal(signal) +
                               ") before the store was replaced; every table and its \".old\" generation are as "
                               "they were\n");
        EXPECT_EQ(scratch::dataDirSnapshot(), before);
    }
}

TEST_F(loadGenerationsTest, twoLoadsAtOnceTakeTurnsAndEachPutsItsWholeGenerationInPlace)
{
    const std::string otherFile = inputFile("other.json", sampleStampedAt("2025-01-01 00:00:00"));
    ASSERT_EQ(runTool({"load", otherFile}).status, 0);
    const snapshot_t other = scratch::dataDirSnapshot();
    for (int round = 0; round < 30; ++round) {
        putBack();
        const std::string moment = "round " + std::to_string(round);
        auto first = std::async(std::launch::async, [&] { return runTool({"load", newFile}); });
        auto second = std::async(std::launch::async, [&] { return runTool({"load", otherFile}); });
        const toolRun_t a = first.get();
        const toolRun_t b = second.get();
        EXPECT_EQ(a.status, 0) << moment << a.err;
        EXPECT_EQ(b.status, 0) << moment << b.err;
        // The one that went second made the other's generation its ".old".
        expectSettledAs({{&newest, &other}, {&other, &newest}}, moment);
        EXPECT_EQ(runTool({"check"}).status, 0) << moment;
    }
}

TEST_F(loadGenerationsTest, aLoadOrRestoreWhileAnotherChangeHoldsTheStoreWaitsThenGivesUp)
{
    // Another change of the store in progress: its lock held.
    const std::string lockPath = scratch::path("vpd_store.lock");
    const int lock = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const snapshot_t held = scratch::dataDirSnapshot();
    for (const char* command : {"load", "restore"}) {
        std::vector<std::string> args = {command, "--wait", "1"};
        if (std::string(command) == "load")
            args.insert(args.begin() + 1, newFile);
        const toolRun_t run = runTool(args);
        const std::string prefix = std::string("vpdtool: ") + command + ": ";
        EXPECT_EQ(run.status, 3) << command;
        EXPECT_EQ(run.err, prefix + "another load or restore is replacing the store in " + scratch::dataDir() +
                               "; waiting up to 1 seconds for it to end\n" + prefix + "the store in " +
                               scratch::dataDir() +
                               " is not replaced: data directory: another process is replacing the store; every "
                               "table and its \".old\" generation are as they were\n")
            << command;
        EXPECT_EQ(scratch::dataDirSnapshot(), held) << command;
    }
    const toolRun_t check = runTool({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("replacement of the store: a load or restore is replacing the store now"),
              std::string::npos)
        << check.out;
    close(lock);
    std::remove(lockPath.c_str());
    EXPECT_EQ(runTool({"load", newFile, "--wait", "0"}).status, 0);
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
                          " is not replaced: data directory: Permission denied; every table and its \".old\" "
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
        {"stray tail", bytes_t(1508 + 7, 0),
         "the last 7 bytes are no whole record (restore --verbatim takes it as it stands)"},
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
