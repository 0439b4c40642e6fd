// putVPD appending to and replacing in tables of 10^3 to 10^6 records, against one
// scan of the table plus one write; and the fill of a table from empty, against
// n^2/2 record scans at the per-record cost measured in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchCases.h"
#include "benchSupport.h"
#include "benchTables.h"
#include "limitScan.h"

namespace {

// One write of one record at record index at, as the store's write would be, then
// the file cut back to n records.
double oneWriteSeconds(int fd, const tableKind_t& kind, const std::vector<char>& record, std::int64_t at,
                       std::int64_t n)
{
    const off_t pos = static_cast<off_t>(at * static_cast<std::int64_t>(kind.recordSize));
    const instant_t start = now();
    const ssize_t put = pwrite(fd, record.data(), record.size(), pos);
    const double seconds = secondsSince(start);
    require(put == static_cast<ssize_t>(record.size()), "the reference write failed");
    truncateTable(kind, n);
    return seconds;
}

void runStore(benchmark::State& state, const tableKind_t& kind, std::int64_t n, bool replace)
{
    vpdDB db;  // fresh: the tables are moved aside, and the generated one is written under it
    tablesEmptied();
    writeTable(kind, n);
    const std::int64_t target = replace ? n - 1 : n;
    std::vector<char> record(kind.recordSize);
    makeRecord(kind, target, record.data());
    const loc_id_t where = locationOf(kind, target);
    const int fd = open(tablePath(kind).c_str(), O_WRONLY | O_CLOEXEC);
    require(fd >= 0, "cannot open the table for the reference write");
    limitScan limit(tablePath(kind).c_str(), kind.recordSize);

    double storeSeconds = 0;
    double scanSeconds = 0;
    double writeSeconds = 0;
    double limitSeconds = 0;
    std::vector<double> toScan;
    std::vector<double> toLimit;
    for (auto _ : state) {
        const instant_t start = now();
        const int rc = db.putVPD(where, record.data());
        const double seconds = secondsSince(start);
        require(rc == 0, "putVPD did not store the record");
        truncateTable(kind, n);
        state.SetIterationTime(seconds);
        storeSeconds += seconds;
        const double scanOnce = fullScanSeconds(db, kind);
        const double writeOnce = oneWriteSeconds(fd, kind, record, target, n);
        const double limitOnce = limit.timeScan();
        scanSeconds += scanOnce;
        writeSeconds += writeOnce;
        limitSeconds += limitOnce;
        toScan.push_back(seconds / (scanOnce + writeOnce));
        toLimit.push_back(seconds / (limitOnce + writeOnce));
    }
    close(fd);
    tableChanged(kind);
    const double calls = static_cast<double>(state.iterations());
    setCounter(state, "records", static_cast<double>(n));
    setCounter(state, "ns_per_record", storeSeconds / calls / static_cast<double>(n) * 1e9);
    setCounter(state, "scan_us", scanSeconds / calls * 1e6);
    setCounter(state, "write_us", writeSeconds / calls * 1e6);
    setCounter(state, "limit_scan_us", limitSeconds / calls * 1e6);
    setCounter(state, "ratio_to_scan_plus_write", median(toScan));
    setCounter(state, "ratio_to_limit_plus_write", median(toLimit));
}

void runFill(benchmark::State& state, const tableKind_t& kind, std::int64_t n)
{
    std::vector<char> records(static_cast<std::size_t>(n) * kind.recordSize);
    for (std::int64_t i = 0; i < n; ++i)
        makeRecord(kind, i, records.data() + static_cast<std::size_t>(i) * kind.recordSize);
    double fillSeconds = 0;
    double expectedSeconds = 0;
    double perRecordScan = 0;
    for (auto _ : state) {
        vpdDB db;
        tablesEmptied();
        const instant_t start = now();
        for (std::int64_t i = 0; i < n; ++i)
            require(db.putVPD(locationOf(kind, i), records.data() + static_cast<std::size_t>(i) * kind.recordSize) == 0,
                    "putVPD did not store a record of the fill");
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        fillSeconds += seconds;
        // The cost of the fill were it exactly n^2/2 record reads at the cost of a full scan.
        const double scanSeconds = (fullScanSeconds(db, kind) + fullScanSeconds(db, kind)) / 2;
        perRecordScan += scanSeconds / static_cast<double>(n);
        expectedSeconds += scanSeconds / static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(n) / 2;
    }
    tableChanged(kind);
    const double calls = static_cast<double>(state.iterations());
    setCounter(state, "records", static_cast<double>(n));
    setCounter(state, "scan_ns_per_record", perRecordScan / calls * 1e9);
    setCounter(state, "us_per_store", fillSeconds / calls / static_cast<double>(n) * 1e6);
    setCounter(state, "ratio_to_half_n2_scans", fillSeconds / expectedSeconds);
}

}  // namespace

void registerStoreBenchmarks()
{
    for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND}) {
        for (const std::int64_t n : tableSizes(*kind)) {
            for (const bool replace : {false, true}) {
                benchmark::RegisterBenchmark(
                    benchName("store", *kind, replace ? "putVPD_replace_last" : "putVPD_append", n).c_str(),
                    [kind, n, replace](benchmark::State& state) { runStore(state, *kind, n, replace); })
                    ->UseManualTime()
                    ->MinTime(0.2)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
        // 10^4 records of the large kinds take 20 to 50 s: run.sh leaves them out unless asked.
        for (const std::int64_t n : {1000, 10000}) {
            benchmark::RegisterBenchmark(benchName("fill", *kind, "putVPD_fill", n).c_str(),
                                         [kind, n](benchmark::State& state) { runFill(state, *kind, n); })
                ->UseManualTime()
                ->Iterations(n == 1000 ? 5 : 1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}
