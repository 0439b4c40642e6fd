// What survives a crash of the writer: a child process stores records in a loop
// (new locations and replacements, all three tables) and is killed with SIGKILL at
// a random moment, many times over. After each kill a read-only store checks the
// tables against the stores that the writer had finished. Every finished store must
// be on file with its exact bytes; only the one store in flight may be missing or
// torn; no location may appear twice; every query and the dump must agree with the
// file. The test prints its figures.
//
// Bounds: VPD_CRASH_ROUNDS kills (200, or 20 under valgrind, where every writer
// runs slowly too) or VPD_CRASH_SECONDS seconds (45), whichever comes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "scratchTables.h"
#include "tableModel.h"
#include "testEnvironment.h"

namespace {

struct plannedStore_t {
    const tableKind_t* kind;
    loc_id_t where;
    bytes_t record;
};

// The writer's n-th store, computed alike by the writer and by the checker. The
// locations come from small pools (48 SMA chips, 12 BPA and 16 chassis cages), so
// the tables fill up early and most stores then replace a record; the network and
// plane change from store to store, which a replacement must not care about.
plannedStore_t plannedStore(unsigned int n)
{
    std::mt19937 rng(n * 2654435761u + 12345u);
    const auto pick = [&rng] { return static_cast<unsigned int>(rng()); };
    const unsigned int which = pick() % 100;
    const unsigned int network = pick() % 8;
    const unsigned int plane = pick() % 2;
    const unsigned int frame = 1 + pick() % 4;
    const unsigned int cage = pick() % 4;
    const unsigned int chip = pick() % 16;
    plannedStore_t p;
    if (which < 55) {
        p.kind = &SMA_KIND;
        p.where = loc_id_t(network, plane, SMA, 1 + frame % 3, cage % 2, chip % 8);
    } else if (which < 75) {
        p.kind = &BPA_KIND;
        p.where = loc_id_t(network, plane, BPA, frame, cage % 3, chip);
    } else {
        p.kind = &CHASSIS_KIND;
        p.where = loc_id_t(network, plane, CHASSIS, frame, cage, chip);
    }
    p.record = tableModel::filledRecord(*p.kind, p.where, n);
    return p;
}

// The writer: a fresh store, then stores without end. After each store that
// returned 0 it appends the store's number to the log; a kill between the two
// leaves a store on file that the log does not name, which is allowed.
[[noreturn]] void runWriter(int readyFd, const std::string& logPath)
{
    alarm(120);  // the checker kills long before; this only ends a writer left behind
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        _exit(3);
    try {
        vpdDB db;
        if (::write(readyFd, "R", 1) != 1)
            _exit(3);
        for (std::uint32_t n = 0;; ++n) {
            const plannedStore_t p = plannedStore(n);
            if (tableModel::store(db, p.where, p.record) != 0)
                _exit(2);
            if (::write(log, &n, sizeof n) != sizeof n)
                _exit(3);
        }
    } catch (int) {
        _exit(4);
    }
}

struct figures_t {
    long kills = 0;
    long storesFinished = 0;
    long recordsChecked = 0;
    long recordsLost = 0;
    long unexpectedBytes = 0;  // whole records or tail bytes that no store explains
    long duplicates = 0;
    long inFlightOnFile = 0;  // the store in flight had reached the file whole
    long inFlightTorn = 0;    // ... in part
    long oldGenerationsChecked = 0;
    long queries = 0;
};

// True when got is new over its first k bytes and old over the rest, for some k.
bool tornBetween(const bytes_t& got, const bytes_t& oldBytes, const bytes_t& newBytes)
{
    std::size_t k = 0;
    while (k < got.size() && got[k] == newBytes[k])
        ++k;
    return std::equal(got.begin() + static_cast<long>(k), got.end(), oldBytes.begin() + static_cast<long>(k));
}

struct modelRecord_t {
    std::uint32_t key;
    bytes_t bytes;
};

// The table as the finished stores left it: one record per location, in the order
// the locations were first stored.
std::vector<modelRecord_t> finishedTable(const tableKind_t& kind, const std::vector<plannedStore_t>& finished)
{
    std::vector<modelRecord_t> table;
    for (const plannedStore_t& p : finished) {
        if (p.kind != &kind)
            continue;
        const std::uint32_t key = tableModel::keyOf(kind, p.where.toInt());
        bool replaced = false;
        for (modelRecord_t& r : table) {
            if (r.key == key) {
                r.bytes = p.record;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            table.push_back({key, p.record});
    }
    return table;
}

// Compares one table file with what the finished stores and the store in flight
// (if it went to this table) can have left, and adds to the figures.
void checkTable(const tableKind_t& kind, const bytes_t& file, const std::vector<modelRecord_t>& model,
                const plannedStore_t& inFlight, figures_t& f)
{
    const std::vector<bytes_t> records = tableModel::wholeRecords(kind, file);
    const bool toThisTable = inFlight.kind == &kind;
    const std::uint32_t inFlightKey = tableModel::keyOf(kind, inFlight.where.toInt());
    std::size_t replacedSlot = model.size();  // none
    for (std::size_t i = 0; toThisTable && i < model.size(); ++i)
        if (model[i].key == inFlightKey)
            replacedSlot = i;
    const bool appending = toThisTable && replacedSlot == model.size();

    f.recordsChecked += static_cast<long>(model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        if (i >= records.size()) {
            ++f.recordsLost;
            continue;
        }
        if (records[i] == model[i].bytes)
            continue;
        if (i == replacedSlot && tornBetween(records[i], model[i].bytes, inFlight.record)) {
            ++(records[i] == inFlight.record ? f.inFlightOnFile : f.inFlightTorn);
            continue;
        }
        ++f.recordsLost;
    }
    if (records.size() > model.size()) {
        if (appending && records.size() == model.size() + 1 && records.back() == inFlight.record)
            ++f.inFlightOnFile;
        else
            f.unexpectedBytes += static_cast<long>(records.size() - model.size());
    }
    const std::size_t tail = file.size() % kind.size;
    if (tail != 0) {
        const bool tornAppend = appending && records.size() == model.size() &&
                                std::equal(file.end() - static_cast<long>(tail), file.end(), inFlight.record.begin());
        if (tornAppend)
            ++f.inFlightTorn;
        else
            ++f.unexpectedBytes;
    }
    std::vector<std::uint32_t> keys;
    for (const bytes_t& r : records)
        keys.push_back(tableModel::keyOf(kind, tableModel::wordAt(r, 0)));
    std::sort(keys.begin(), keys.end());
    f.duplicates += static_cast<long>(keys.end() - std::unique(keys.begin(), keys.end()));
}

bytes_t fileOrNothing(const std::string& name)
{
    return scratch::exists(name) ? scratch::readFile(name) : bytes_t();
}

}  // namespace

TEST(crashTest, finishedStoresSurviveSigkillOfTheWriter)
{
    scratch::resetDataDir();
    const long rounds = envNumber("VPD_CRASH_ROUNDS", underValgrind() ? 20 : 200);
    const long seconds = envNumber("VPD_CRASH_SECONDS", 45);
    const double slowdown = underValgrind() ? 30.0 : 1.0;  // so that kills still land while it stores
    const std::string logPath = scratch::path("writer.log");
    std::mt19937 rng(20260101u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    figures_t f;
    bytes_t previous[3];  // each table as the last check saw it
    bool havePrevious = false;
    const auto start = std::chrono::steady_clock::now();

    while (f.kills < rounds && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        ::unlink(logPath.c_str());
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(ready[0]);
            runWriter(ready[1], logPath);
        }
        ::close(ready[1]);
        char readyByte = 0;
        const bool started = ::read(ready[0], &readyByte, 1) == 1;
        ::close(ready[0]);
        // From 20 microseconds to 30 milliseconds, evenly on a log scale: kills land
        // both while the tables grow and long after they are full.
        const double delay = slowdown * 20.0 * std::pow(1500.0, unit(rng));
        if (started)
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(delay)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(started) << "the writer could not open a fresh store, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself (exit " << WEXITSTATUS(status) << "): a store failed";
        ++f.kills;

        // The writer's fresh store moved the tables of the last round aside, whole.
        for (int t = 0; t < 3 && havePrevious; ++t) {
            EXPECT_EQ(fileOrNothing(std::string(ALL_KINDS[t]->file) + ".old"), previous[t])
                << ALL_KINDS[t]->file << ".old is not the table of the round before";
            ++f.oldGenerationsChecked;
        }

        const bytes_t log = fileOrNothing("writer.log");
        const std::size_t finishedCount = log.size() / sizeof(std::uint32_t);
        std::vector<plannedStore_t> finished;
        for (std::size_t n = 0; n < finishedCount; ++n) {
            EXPECT_EQ(tableModel::wordAt(log, n * 4), n) << "the writer's log is out of order";
            finished.push_back(plannedStore(static_cast<unsigned int>(n)));
        }
        f.storesFinished += static_cast<long>(finishedCount);
        const plannedStore_t inFlight = plannedStore(static_cast<unsigned int>(finishedCount));

        vpdDB reader(0);
        for (int t = 0; t < 3; ++t) {
            const tableKind_t& kind = *ALL_KINDS[t];
            previous[t] = scratch::readFile(kind.file);
            checkTable(kind, previous[t], finishedTable(kind, finished), inFlight, f);
            f.queries += tableModel::expectQueriesMatchFile(reader, kind, previous[t]);
        }
        havePrevious = true;
        if (HasFailure())
            break;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("crash test: %ld kills in %.1f s, %ld stores finished, %ld records checked, %ld records lost, "
                "%ld unexplained records or tails, %ld duplicate locations; store in flight on file %ld times, "
                "torn %ld times; %ld old generations checked, %ld queries and dumps checked\n",
                f.kills, elapsed, f.storesFinished, f.recordsChecked, f.recordsLost, f.unexpectedBytes, f.duplicates,
                f.inFlightOnFile, f.inFlightTorn, f.oldGenerationsChecked, f.queries);
    EXPECT_GT(f.kills, 0);
    EXPECT_GT(f.storesFinished, 0) << "no kill landed while the writer was storing";
    EXPECT_EQ(f.recordsLost, 0);
    EXPECT_EQ(f.unexpectedBytes, 0);
    EXPECT_EQ(f.duplicates, 0);
}
