// load and restore run in this process with the n-th system call of the store
// failing, for n = 1, 2, ... until they make no n-th call, in four modes: EIO,
// ENOSPC, EINTR and a short count. A call that is interrupted or moves only part
// of its bytes changes nothing: the command succeeds as without a fault. A call
// that fails leaves the store as it was (exit 3), or, once the commit has begun,
// a journal by which the next replacement puts the new generation in place; the
// store is never of two generations after that, and its ".old" never the live table.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>

#include "admin/adminCommands.h"
#include "coutCapture.h"
#include "exitStatus.h"
#include "scratchTables.h"
#include "tableFaults.h"
#include "vpdTables.h"

namespace {

// Runs the command with its lines kept off the test's output; said gets them.
int runQuietly(const std::function<int()>& command, std::string& said)
{
    const coutCapture out;
    std::streambuf* const errors = std::cerr.rdbuf(std::cout.rdbuf());
    const int status = command();
    std::cerr.rdbuf(errors);
    said = out.text();
    return status;
}

// The live tables and their ".old" generation, and nothing else in the directory.
snapshot_t storeFiles()
{
    return scratch::dataDirSnapshot();
}

// Puts in place what an interrupted replacement left, as the next one does.
void recover()
{
    vpdStoreReplacement next(0);
}

class adminFaultsTest : public scratchTest {
protected:
    void SetUp() override
    {
        scratchTest::SetUp();
        // Small generations, a record or two in each table: every table is written, and
        // the hundreds of runs stay light under valgrind.
        olderFile = smallInventory("older", "2020-01-01");
        newerFile = smallInventory("newer", "2024-06-30");
        std::string said;
        ASSERT_EQ(runQuietly([this] { return vpdtool::loadInventory(olderFile, false, 0); }, said), 0) << said;
        ASSERT_EQ(runQuietly([this] { return vpdtool::loadInventory(newerFile, false, 0); }, said), 0) << said;
        before = storeFiles();
        ASSERT_EQ(before.size(), 6u);
    }

    void putBack()
    {
        for (const std::string& name : scratch::namesIn(scratch::dataDir()))
            std::remove(scratch::path(name).c_str());
        for (const auto& file : before)
            scratch::writeFile(file.first, file.second);
    }

    // Runs the command with each call failing in turn; after runs the fault-free
    // command from before, for what a successful run leaves.
    void everyFault(const std::string& name, const std::function<int()>& command)
    {
        putBack();
        std::string said;
        ASSERT_EQ(runQuietly(command, said), 0) << name << "\n" << said;
        const snapshot_t done = storeFiles();
        for (const faultMode_t mode : {FAULT_EIO, FAULT_ENOSPC, FAULT_EINTR, FAULT_SHORT}) {
            int call = 1;
            for (; call < 200; ++call) {
                putBack();
                int status = 0;
                int calls = 0;
                {
                    const tableFaults faults(mode, call);
                    status = runQuietly(command, said);
                    calls = faults.calls();
                }
                if (calls < call)
                    break;
                const std::string moment = name + ", " + faultModeName(mode) + " at call " + std::to_string(call);
                if (mode == FAULT_EINTR || mode == FAULT_SHORT) {
                    EXPECT_EQ(status, 0) << moment << "\n" << said;
                    EXPECT_EQ(storeFiles(), done) << moment;
                    continue;
                }
                ASSERT_TRUE(status == vpdtool::DELIVERED || status == vpdtool::NO_STORE) << moment << "\n" << said;
                const snapshot_t left = storeFiles();
                if (status == vpdtool::NO_STORE && left == before)
                    continue;
                // Failed once its commit had begun, or failed to say its last word: the next one finishes it.
                recover();
                EXPECT_EQ(storeFiles(), done) << moment << "\n" << said;
            }
            EXPECT_GT(call, 10) << name << " " << faultModeName(mode);
            EXPECT_LT(call, 200) << name << " " << faultModeName(mode);
        }
    }

    // An inventory beside the data directory whose records carry the timestamp.
    static std::string smallInventory(const std::string& name, const std::string& timestamp)
    {
        const std::string stamp = "\"timestamp\": \"" + timestamp + "\"";
        const std::string file = scratch::dataDir() + "-" + name + ".json";
        std::ofstream(file) << "{\"chassis\": [{\"loc_id\": {\"frame\": 1, \"cage\": 5}, " << stamp
                            << "}], \"bpa\": [{\"loc_id\": {\"frame\": 1, \"cage\": 1}, " << stamp
                            << "}], \"sma\": [{\"loc_id\": {\"frame\": 1, \"cage\": 1, \"chip\": 0}, " << stamp
                            << "}, {\"loc_id\": {\"frame\": 1, \"cage\": 1, \"chip\": 1}, " << stamp << "}]}";
        return file;
    }

    std::string olderFile;
    std::string newerFile;
    snapshot_t before;
};

TEST_F(adminFaultsTest, aLoadWithAnyCallFailingPutsItsGenerationInPlaceOrChangesNothing)
{
    const std::string file = smallInventory("newest", "2025-01-01");
    everyFault("load", [&file] { return vpdtool::loadInventory(file, false, 0); });
}

TEST_F(adminFaultsTest, aRestoreWithAnyCallFailingSwapsTheGenerationsOrChangesNothing)
{
    everyFault("restore", [] { return vpdtool::restoreOldGeneration(false, 0); });
}

}  // namespace
