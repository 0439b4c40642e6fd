// A program that preloads a trace library of its own gets the store's reports
// there, in place of the trace library the store was linked with. ctest runs
// this program with LD_PRELOAD set to support/preload_trace.cpp's library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "scratchTables.h"
#include "vpdDB.h"

TEST(preloadedTraceTest, preloadedTraceitReceivesTheReports)
{
    const char* log = std::getenv("VPD_PRELOAD_TRACE_LOG");
    ASSERT_NE(log, nullptr) << "runs under ctest, with the preloaded trace library";
    traceRecorder linkedLibrary;  // the sink of the trace library the store was linked with
    scratch::removeDataDir();

    int thrown = 0;
    try {
        vpdDB store;
    } catch (int value) {
        thrown = value;
    }
    EXPECT_EQ(thrown, 1);

    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "Traceit\n64 vpdDB Failed to open the chassisTbl\n");
    EXPECT_TRUE(linkedLibrary.reports().empty());
    std::remove(log);  // the next run must find only what its own Traceit wrote
}
