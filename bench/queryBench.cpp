// Every query and the dump of the three tables, each on tables of 10^3 to 10^6
// records, as ns per record scanned beside the read(2) limit measured on the same
// file in the same iterations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "allocationCounter.h"
#include "benchCases.h"
#include "benchSupport.h"
#include "benchTables.h"
#include "limitScan.h"

namespace {

// One query: the seconds of the call alone (lists are made and freed outside it),
// after checking that it delivered what the generated table holds.
typedef double (*queryCall_t)(vpdDB& db, std::int64_t n);

// A row ties a name, a table and an adapter together. kind is compared by address when benchmarks
// are registered, so it has to point at one of the three global kind objects and not at a copy.
// Setting stopsAtFirst also leaves the limit scan out of each iteration.
struct queryCase_t {
    const char* name;
    const tableKind_t* kind;
    queryCall_t call;
    bool stopsAtFirst;  // reads one record only; no per-record figures
};

// ---- SMA table ----

double getSMAvpdAdapter(vpdDB& db, std::int64_t n)
{
    // The key comes from the last record, so the matches lie at the end of the table. With n =
    // 1000 that is index 999, in the last group of eight records (992 to 999).
    const loc_id_t key = locationOf(SMA_KIND, n - 1);
    std::list<smaVPD> found;
    const instant_t start = now();
    const int rc = db.getSMAvpd(key.getFrame(), key.getCage(), 1, found);
    const double seconds = secondsSince(start);
    require(rc == 0 && found.size() == 4, "getSMAvpd did not deliver the four chips of adapter 1");
    return seconds;
}

// A miss is return code 4 with an empty list. Both are checked, so a call that wrongly matched
// something cannot pass as a full scan.
double getSMAvpdMissing(vpdDB& db, std::int64_t)
{
    std::list<smaVPD> found;
    const instant_t start = now();
    const int rc = db.getSMAvpd(MISSING_FRAME, 0, 1, found);
    const double seconds = secondsSince(start);
    require(rc == 4 && found.empty(), "getSMAvpd found a frame that is not there");
    return seconds;
}

double getCECmtmsAll(vpdDB& db, std::int64_t n)
{
    std::list<loc_id_t> ids;
    std::list<mtms> serials;
    const instant_t start = now();
    const int rc = db.getCECmtms(ids, serials);
    const double seconds = secondsSince(start);
    // Eight records share a CEC, and the division rounds up so that a part-filled last group
    // counts too: 1000 records give 125, 1001 would give 126. The two lists must also be equally
    // long.
    require(rc == 0 && static_cast<std::int64_t>(ids.size()) == (n + 7) / 8 && serials.size() == ids.size(),
            "getCECmtms did not list every CEC once");
    return seconds;
}

// ---- BPA table ----

double getBPAvpdNWMissing(vpdDB& db, std::int64_t)
{
    std::list<bpaVPD> found;
    const instant_t start = now();
    const int rc = db.getBPAvpdNW(MISSING_NETWORK, found);
    const double seconds = secondsSince(start);
    require(rc == 4 && found.empty(), "getBPAvpdNW found a network that is not there");
    return seconds;
}

double getBPAvpdNWOne(vpdDB& db, std::int64_t)
{
    std::list<bpaVPD> found;
    const instant_t start = now();
    const int rc = db.getBPAvpdNW(1, found);
    const double seconds = secondsSince(start);
    require(rc == 0 && !found.empty(), "getBPAvpdNW delivered nothing of network 1");
    return seconds;
}

// Takes a record index, unlike the adapters in QUERIES, which take the table size. The signature
// is the same, so the compiler would accept it as a row, but n would then point one past the last
// record.
double getBPAvpdAt(vpdDB& db, std::int64_t i)
{
    const loc_id_t key = locationOf(BPA_KIND, i);
    bpaVPD found;
    const instant_t start = now();
    const int rc = db.getBPAvpd(key.getFrame(), key.getCage(), found);
    const double seconds = secondsSince(start);
    // The return code alone would not show which record was delivered, so the location is compared
    // with the key as well.
    require(rc == 0 && found.getLocid() == key, "getBPAvpd did not find the record by frame and cage");
    return seconds;
}

double getBPAvpdLast(vpdDB& db, std::int64_t n)
{
    return getBPAvpdAt(db, n - 1);
}

double getBPAvpdFirst(vpdDB& db, std::int64_t)
{
    return getBPAvpdAt(db, 0);
}

double getBPAvpdMtmsLast(vpdDB& db, std::int64_t n)
{
    // The wanted record is generated again from its index, before the clock starts, to get an mtms
    // that the table holds. The check then compares locations, which the query was not given.
    const bpaVPD wanted = bpaRecord(n - 1);
    bpaVPD found;
    const instant_t start = now();
    const int rc = db.getBPAvpd(wanted.getMtms(), found);
    const double seconds = secondsSince(start);
    require(rc == 0 && found.getLocid() == wanted.getLocid(), "getBPAvpd did not find the frame mtms");
    return seconds;
}

// ---- Switch chassis table ----

double getSwitchvpdAt(vpdDB& db, std::int64_t i)
{
    const loc_id_t key = locationOf(CHASSIS_KIND, i);
    chassisVPD found;
    const instant_t start = now();
    const int rc = db.getSwitchvpd(key.getFrame(), key.getCage(), found);
    const double seconds = secondsSince(start);
    require(rc == 0 && found.getLocid() == key, "getSwitchvpd did not find the record by frame and cage");
    return seconds;
}

double getSwitchvpdLast(vpdDB& db, std::int64_t n)
{
    return getSwitchvpdAt(db, n - 1);
}

double getSwitchvpdFirst(vpdDB& db, std::int64_t)
{
    return getSwitchvpdAt(db, 0);
}

// This overload takes the frame alone and fills a list. Only a non-empty result is required,
// without a check of how many chassis came back.
double getSwitchvpdFrame(vpdDB& db, std::int64_t n)
{
    const loc_id_t key = locationOf(CHASSIS_KIND, n - 1);
    std::list<chassisVPD> found;
    const instant_t start = now();
    const int rc = db.getSwitchvpd(key.getFrame(), found);
    const double seconds = secondsSince(start);
    require(rc == 0 && !found.empty(), "getSwitchvpd delivered nothing of the last frame");
    return seconds;
}

double getSwitchvpdNWMissing(vpdDB& db, std::int64_t)
{
    std::list<chassisVPD> found;
    const instant_t start = now();
    const int rc = db.getSwitchvpdNW(MISSING_NETWORK, found);
    const double seconds = secondsSince(start);
    require(rc == 4 && found.empty(), "getSwitchvpdNW found a network that is not there");
    return seconds;
}

double getSwitchvpdNWOne(vpdDB& db, std::int64_t)
{
    std::list<chassisVPD> found;
    const instant_t start = now();
    const int rc = db.getSwitchvpdNW(1, found);
    const double seconds = secondsSince(start);
    require(rc == 0 && !found.empty(), "getSwitchvpdNW delivered nothing of network 1");
    return seconds;
}

double getSwitchvpdMtmsLast(vpdDB& db, std::int64_t n)
{
    const chassisVPD wanted = chassisRecord(n - 1);
    chassisVPD found;
    const instant_t start = now();
    const int rc = db.getSwitchvpd(wanted.getSWmtms(), found);
    const double seconds = secondsSince(start);
    require(rc == 0 && found.getLocid() == wanted.getLocid(), "getSwitchvpd did not find the switch mtms");
    return seconds;
}

double getSwitchmtmsFrame(vpdDB& db, std::int64_t n)
{
    const loc_id_t key = locationOf(CHASSIS_KIND, n - 1);
    std::list<mtms> found;
    const instant_t start = now();
    const int rc = db.getSwitchmtms(key.getFrame(), found);
    const double seconds = secondsSince(start);
    require(rc == 0 && !found.empty(), "getSwitchmtms delivered nothing of the last frame");
    return seconds;
}

// The registered lambdas keep references to these rows and run after registration has returned, so
// the array needs static storage. A new query needs only its adapter and a row here.
const queryCase_t QUERIES[] = {
    {"getSMAvpd", &SMA_KIND, getSMAvpdAdapter, false},
    {"getSMAvpd_missing", &SMA_KIND, getSMAvpdMissing, false},
    {"getCECmtms", &SMA_KIND, getCECmtmsAll, false},
    {"getBPAvpdNW_missing", &BPA_KIND, getBPAvpdNWMissing, false},
    {"getBPAvpdNW_network1", &BPA_KIND, getBPAvpdNWOne, false},
    {"getBPAvpd_last", &BPA_KIND, getBPAvpdLast, false},
    {"getBPAvpd_first", &BPA_KIND, getBPAvpdFirst, true},
    {"getBPAvpd_mtms_last", &BPA_KIND, getBPAvpdMtmsLast, false},
    {"getSwitchvpd_last", &CHASSIS_KIND, getSwitchvpdLast, false},
    {"getSwitchvpd_first", &CHASSIS_KIND, getSwitchvpdFirst, true},
    {"getSwitchvpd_frame", &CHASSIS_KIND, getSwitchvpdFrame, false},
    {"getSwitchvpdNW_missing", &CHASSIS_KIND, getSwitchvpdNWMissing, false},
    {"getSwitchvpdNW_network1", &CHASSIS_KIND, getSwitchvpdNWOne, false},
    {"getSwitchvpd_mtms_last", &CHASSIS_KIND, getSwitchvpdMtmsLast, false},
    {"getSwitchmtms", &CHASSIS_KIND, getSwitchmtmsFrame, false},
};

// Runs a query, and the limit scan on the same file after each call, so that both
// see the same page cache and the same machine load.
void runQuery(benchmark::State& state, const queryCase_t& query, std::int64_t n)
{
    // The table must hold n records before anything below uses it: the count check, the adapters'
    // keys and the per-record divisions all rely on this n.
    ensureTable(*query.kind, n);
    vpdDB db(0);
    limitScan limit(tablePath(*query.kind).c_str(), query.kind->recordSize);
    require(limit.scan(0) == n, "the limit scan does not see the whole table");
    query.call(db, n);  // a first call outside the figures: the file in the page cache

    // Taken after the warm-up call, so memory which that call already needed is not counted as
    // growth. A peak does not fall, so the difference is 0 when the measured calls set no new one.
    const long rssBefore = peakResidentKiB();
    std::vector<double> perRecord;
    std::vector<double> limitPerRecord;
    std::vector<double> ratios;
    allocationCount_t allocated = {0, 0};
    for (auto _ : state) {
        // The two snapshots enclose the whole adapter, so list nodes and the adapter's own objects
        // are counted although its clock leaves some of them out. The vectors below grow after the
        // second snapshot and stay out of the count.
        const allocationCount_t before = allocationsSoFar();
        const double seconds = query.call(db, n);
        const allocationCount_t after = allocationsSoFar();
        allocated.calls += after.calls - before.calls;
        allocated.bytes += after.bytes - before.bytes;
        // With UseManualTime the library knows only the time given here, so every iteration has to
        // set it. The limit scan that follows therefore adds nothing to the reported time.
        state.SetIterationTime(seconds);
        // Dividing by n would mislead for a query that reads one record: 2 us on a table of 10^6
        // would show as 0.002 ns per record.
        if (query.stopsAtFirst)
            continue;
        const double limitOnce = limit.timeScan();
        perRecord.push_back(seconds / static_cast<double>(n) * 1e9);
        limitPerRecord.push_back(limitOnce / static_cast<double>(n) * 1e9);
        // The ratio is formed within the iteration and its median taken later, so a slow spell
        // that hits both halves cancels out: 10 us to 5 us and 20 us to 10 us both give 2.
        ratios.push_back(seconds / limitOnce);
    }
    const double calls = static_cast<double>(state.iterations());
    setCounter(state, "records", static_cast<double>(n));
    setCounter(state, "allocs_per_call", static_cast<double>(allocated.calls) / calls);
    setCounter(state, "heap_bytes_per_call", static_cast<double>(allocated.bytes) / calls);
    setCounter(state, "peak_rss_growth_kib", static_cast<double>(peakResidentKiB() - rssBefore));
    // The three vectors are empty for these queries, so the function must return before their
    // medians are taken.
    if (query.stopsAtFirst)
        return;
    setCounter(state, "ns_per_record", median(perRecord));
    setCounter(state, "limit_ns_per_record", median(limitPerRecord));
    setCounter(state, "ratio_to_limit", median(ratios));
}

// ---- The dump ----

// The printers alone: the same text for records held in memory, to the same kind of stream.
template <typename Record>
double printRecords(const std::vector<Record>& ring, const char* header, std::int64_t n, bool throughStdio)
{
    // Made before the clock starts and destroyed after the return value has been computed, so
    // switching the output over and back is not timed.
    quietStdout quiet(throughStdio);
    const instant_t start = now();
    std::cout << header << std::endl;
    for (std::int64_t i = 0; i < n; ++i)
        std::cout << ring[static_cast<std::size_t>(i) % ring.size()] << std::endl;
    return secondsSince(start);
}

// Record is deduced from the generator passed in. A ring of 256 records stands in for the whole
// table, so even a dump of 10^6 records is printed from a small block of memory. With n = 1000 the
// ring is printed three times, then its first 232 records.
template <typename Record>
std::vector<Record> recordRing(Record (*make)(std::int64_t))
{
    std::vector<Record> ring;
    for (std::int64_t i = 0; i < 256; ++i)
        ring.push_back(make(i));
    return ring;
}

double printerSeconds(const tableKind_t& kind, std::int64_t n, bool throughStdio)
{
    // The rings are built once, all three on the first call. In runDump that call comes after the
    // second allocation snapshot, so building them does not show in allocs_per_call.
    static const std::vector<smaVPD> smaRing = recordRing(smaRecord);
    static const std::vector<bpaVPD> bpaRing = recordRing(bpaRecord);
    static const std::vector<chassisVPD> chassisRing = recordRing(chassisRecord);
    // The kind is recognised by its address. A copy of SMA_KIND or BPA_KIND would fall through to
    // the chassis printer.
    if (&kind == &SMA_KIND)
        return printRecords(smaRing, "show SMA table:", n, throughStdio);
    if (&kind == &BPA_KIND)
        return printRecords(bpaRing, "show BPA table:", n, throughStdio);
    return printRecords(chassisRing, "show chassis table:", n, throughStdio);
}

// The dump to a discarding std::cout buffer, or through stdio to /dev/null.
void runDump(benchmark::State& state, const tableKind_t& kind, std::int64_t n, bool throughStdio)
{
    ensureTable(kind, n);
    vpdDB db(0);
    limitScan limit(tablePath(kind).c_str(), kind.recordSize);
    std::vector<double> dumpSeconds;
    std::vector<double> printSeconds;
    std::vector<double> limitSeconds;
    std::vector<double> toPrinters;
    std::vector<double> toLimit;
    allocationCount_t allocated = {0, 0};
    for (auto _ : state) {
        // Declared outside the block so that it outlives the quiet object. That object must be
        // gone before printerSeconds below sets up one of its own.
        double seconds;
        const allocationCount_t before = allocationsSoFar();
        {
            quietStdout quiet(throughStdio);
            const instant_t start = now();
            db.showVPD(kind.table);
            seconds = secondsSince(start);
        }
        const allocationCount_t after = allocationsSoFar();
        allocated.calls += after.calls - before.calls;
        allocated.bytes += after.bytes - before.bytes;
        state.SetIterationTime(seconds);
        const double printOnce = printerSeconds(kind, n, throughStdio);
        const double limitOnce = limit.timeScan();
        dumpSeconds.push_back(seconds);
        printSeconds.push_back(printOnce);
        limitSeconds.push_back(limitOnce);
        toPrinters.push_back(seconds / printOnce);
        toLimit.push_back(seconds / limitOnce);
    }
    const double records = static_cast<double>(n);
    setCounter(state, "records", records);
    setCounter(state, "ns_per_record", median(dumpSeconds) / records * 1e9);
    setCounter(state, "printer_ns_per_record", median(printSeconds) / records * 1e9);
    setCounter(state, "limit_ns_per_record", median(limitSeconds) / records * 1e9);
    setCounter(state, "ratio_to_printers", median(toPrinters));
    setCounter(state, "ratio_to_limit", median(toLimit));
    setCounter(state, "allocs_per_call",
               static_cast<double>(allocated.calls) / static_cast<double>(state.iterations()));
}

// ---- References: std::ifstream reading one record per read() call ----

void runStreamReference(benchmark::State& state, const tableKind_t& kind, std::int64_t n, std::size_t bufferBytes)
{
    ensureTable(kind, n);
    limitScan limit(tablePath(kind).c_str(), kind.recordSize);
    // Declared before the stream, so it is destroyed after it and the stream never holds a
    // dangling buffer. Size 0 means the stream keeps its default buffer; the single byte is then
    // unused.
    std::vector<char> streamBuffer(bufferBytes == 0 ? 1 : bufferBytes);
    std::ifstream in;
    // The buffer has to be set before the file is opened, because libstdc++ ignores pubsetbuf on a
    // file buffer once reading has begun.
    if (bufferBytes != 0)
        in.rdbuf()->pubsetbuf(streamBuffer.data(), static_cast<std::streamsize>(bufferBytes));
    in.open(tablePath(kind).c_str(), std::ios::in | std::ios::binary);
    require(in.is_open(), "cannot open a table file for the stream reference");
    std::vector<char> record(kind.recordSize);
    double streamSeconds = 0;
    double limitSeconds = 0;
    for (auto _ : state) {
        const instant_t start = now();
        // The previous pass ended with a failed read at the end of the file. Without clear() the
        // seek would fail, the next pass would count 0 records and the check below would stop the
        // run.
        in.clear();
        in.seekg(0, std::ios::beg);
        std::int64_t records = 0;
        std::uint32_t words = 0;
        // A short read at the end makes the condition false, so a partial record would not be
        // counted.
        while (in.read(record.data(), static_cast<std::streamsize>(kind.recordSize))) {
            std::uint32_t word;
            std::memcpy(&word, record.data(), sizeof word);
            words ^= word;
            ++records;
        }
        const double seconds = secondsSince(start);
        // Uses the combined words, so the compiler cannot drop the work done on each record.
        benchmark::DoNotOptimize(words);
        require(records == n, "the stream reference does not see the whole table");
        state.SetIterationTime(seconds);
        streamSeconds += seconds;
        limitSeconds += limit.timeScan();
    }
    // The number of records read over all iterations: 50 iterations of 100000 records make
    // 5000000. Here the figures come from summed times and not from medians, so slow iterations
    // weigh more.
    const double perCall = static_cast<double>(state.iterations()) * static_cast<double>(n);
    setCounter(state, "records", static_cast<double>(n));
    setCounter(state, "ns_per_record", streamSeconds / perCall * 1e9);
    setCounter(state, "limit_ns_per_record", limitSeconds / perCall * 1e9);
    setCounter(state, "ratio_to_limit", streamSeconds / limitSeconds);
}

// ---- The limit itself, over chunk sizes ----

void runLimitChunks(benchmark::State& state, const tableKind_t& kind, std::int64_t n, std::size_t chunk)
{
    ensureTable(kind, n);
    // The chunk size is passed explicitly here, while the other benchmarks leave it at the
    // default.
    limitScan limit(tablePath(kind).c_str(), kind.recordSize, chunk);
    double seconds = 0;
    for (auto _ : state) {
        const double once = limit.timeScan();
        state.SetIterationTime(once);
        seconds += once;
    }
    setCounter(state, "records", static_cast<double>(n));
    setCounter(state, "ns_per_record",
               seconds / static_cast<double>(state.iterations()) / static_cast<double>(n) * 1e9);
}

}  // namespace

// Only registers; the lambdas run later, when the library starts them. They therefore hold the
// kind pointer and the loop values by copy, and refer by reference only to the static rows of
// QUERIES.
void registerQueryBenchmarks()
{
    for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND}) {
        for (const std::int64_t n : tableSizes(*kind)) {
            for (const queryCase_t& query : QUERIES) {
                if (query.kind != kind)
                    continue;
                benchmark::RegisterBenchmark(benchName("query", *kind, query.name, n).c_str(),
                                             [&query, n](benchmark::State& state) { runQuery(state, query, n); })
                    ->UseManualTime()
                    ->MinTime(0.2)
                    ->Unit(benchmark::kMicrosecond);
            }
            for (const bool throughStdio : {false, true}) {
                // The pointer is kept because the stopping rule depends on n: a benchmark takes
                // either a fixed number of iterations or a minimum time, not both.
                benchmark::internal::Benchmark* dump = benchmark::RegisterBenchmark(
                    benchName("query", *kind, throughStdio ? "showVPD_devnull" : "showVPD", n).c_str(),
                    [kind, n, throughStdio](benchmark::State& state) { runDump(state, *kind, n, throughStdio); });
                dump->UseManualTime()->Unit(benchmark::kMicrosecond);
                // A large dump takes seconds: three of them give a median.
                if (n >= 100000)
                    dump->Iterations(3);
                else
                    dump->MinTime(0.2);
            }
        }
        // A constant expression, which is why the lambdas below can use n without capturing it. If
        // it came from a run-time value, they would have to capture it as those above do.
        const std::int64_t n = 100000;
        for (const std::size_t bufferBytes : {std::size_t(0), std::size_t(64 * 1024)}) {
            const std::string name = bufferBytes == 0 ? "ifstream_default_buffer" : "ifstream_64k_buffer";
            benchmark::RegisterBenchmark(
                benchName("reference", *kind, name, n).c_str(),
                [kind, bufferBytes](benchmark::State& state) { runStreamReference(state, *kind, n, bufferBytes); })
                ->UseManualTime()
                ->MinTime(0.2)
                ->Unit(benchmark::kMicrosecond);
        }
        // The sizes are in bytes and the name shows them in KiB: 16 << 10 is 16384 and becomes
        // chunk_16k, 4 << 20 becomes chunk_4096k.
        for (const std::size_t chunk : {std::size_t(16) << 10, std::size_t(64) << 10, std::size_t(256) << 10,
                                        std::size_t(1) << 20, std::size_t(4) << 20}) {
            benchmark::RegisterBenchmark(
                benchName("limit", *kind, "chunk_" + std::to_string(chunk >> 10) + "k", n).c_str(),
                [kind, chunk](benchmark::State& state) { runLimitChunks(state, *kind, n, chunk); })
                ->UseManualTime()
                ->MinTime(0.2)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}
