// What the table locks cost an operation: the two fcntl calls (take and release
// a lock on the whole file) that every operation without a competitor adds, set
// beside a look-up on the same table that reads it to the end and one that stops at
// its first record, measured in the same iterations.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <list>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchCases.h"
#include "benchSupport.h"
#include "benchTables.h"

namespace {

// A look-up of the table in seconds: the whole table (a frame that no record has)
// or its first record only.
double timeLookup(vpdDB& db, const tableKind_t& kind, bool wholeTable)
{
    const loc_id_t first = locationOf(kind, 0);
    const uint frame = wholeTable ? MISSING_FRAME : first.getFrame();
    const instant_t start = now();
    int rc;
    if (kind.type == SMA) {
        std::list<smaVPD> found;
        rc = db.getSMAvpd(frame, first.getCage(), 1, found);
    } else if (kind.type == BPA) {
        bpaVPD found;
        rc = db.getBPAvpd(frame, first.getCage(), found);
    } else {
        chassisVPD found;
        rc = db.getSwitchvpd(frame, first.getCage(), found);
    }
    const double seconds = secondsSince(start);
    require(rc == (wholeTable ? 4 : 0), "the look-up did not give what the generated table holds");
    return seconds;
}

// The lock of an operation, taken and released as the store does when no other
// process holds one: a shared lock for a scan, an exclusive one for a store.
double timeLockPair(int fd, short type)
{
    struct flock lock = {};
    lock.l_whence = SEEK_SET;
    const instant_t start = now();
    lock.l_type = type;
    const int taken = fcntl(fd, F_SETLK, &lock);
    lock.l_type = F_UNLCK;
    const int released = fcntl(fd, F_SETLK, &lock);
    const double seconds = secondsSince(start);
    require(taken == 0 && released == 0, "the table file takes no lock");
    return seconds;
}

void runLockCost(benchmark::State& state, const tableKind_t& kind, std::int64_t n, bool exclusive)
{
    ensureTable(kind, n);
    vpdDB db(0);
    const int fd = open(tablePath(kind).c_str(), O_RDWR | O_CLOEXEC);
    require(fd >= 0, "cannot open a table file for the lock benchmark");
    timeLookup(db, kind, true);  // a first call outside the figures: the file in the page cache
    std::vector<double> lockSeconds, wholeSeconds, firstSeconds, toWhole, toFirst;
    for (auto _ : state) {
        const double lockOnce = timeLockPair(fd, exclusive ? F_WRLCK : F_RDLCK);
        const double wholeOnce = timeLookup(db, kind, true);
        const double firstOnce = timeLookup(db, kind, false);
        state.SetIterationTime(lockOnce);
        lockSeconds.push_back(lockOnce);
        wholeSeconds.push_back(wholeOnce);
        firstSeconds.push_back(firstOnce);
        toWhole.push_back(lockOnce / wholeOnce);
        toFirst.push_back(lockOnce / firstOnce);
    }
    close(fd);
    setCounter(state, "records", static_cast<double>(n));
    setCounter(state, "lock_ns", median(lockSeconds) * 1e9);
    setCounter(state, "lookup_us", median(wholeSeconds) * 1e6);
    setCounter(state, "first_record_us", median(firstSeconds) * 1e6);
    setCounter(state, "share_of_lookup_pct", median(toWhole) * 100);
    setCounter(state, "share_of_first_record_pct", median(toFirst) * 100);
}

}  // namespace

void registerLockBenchmarks()
{
    for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND}) {
        const std::int64_t n = 1000;
        for (const bool exclusive : {false, true}) {
            benchmark::RegisterBenchmark(
                benchName("lock", *kind, exclusive ? "exclusive_pair" : "shared_pair", n).c_str(),
                [kind, n, exclusive](benchmark::State& state) { runLockCost(state, *kind, n, exclusive); })
                ->UseManualTime()
                ->MinTime(0.2)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}
