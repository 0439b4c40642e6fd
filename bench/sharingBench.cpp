// What sharing the tables costs, and what it buys, on tables of 1,000 records:
// - scan: a reader's full scan through the store (getSMAvpd of the last CEC, which
//   finds its four chips) beside a bare pread loop with the same key test that
//   builds the same list, and the read(2) limit, in the same iterations;
// - costs: each part of what an operation adds to reading its table (a reader's
//   read of the change file, a store's look at its table's name, the lock pair of
//   a store or of a reader that cannot do without) against look-ups that find
//   their record, at the first and at the last record;
// - beside_readers: the stores of a writer while four reader processes look up
//   back to back, with every record the readers receive checked;
// - memory: what an open store keeps resident after one scan of each table.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "benchCases.h"
#include "benchSupport.h"
#include "benchTables.h"
#include "limitScan.h"

namespace {

const std::int64_t RECORDS = 1000;

// The chips of an SMA adapter, as the store tests them.
bool chipOfAdapter(unsigned int chip, unsigned int adapter)
{
    if (adapter == 1)
        return chip == 0 || chip == 1 || chip == 4 || chip == 5;
    return adapter == 2 && (chip == 2 || chip == 3 || chip == 6 || chip == 7);
}

// The store's getSMAvpd done by hand: pread in 256 KiB chunks from byte 0 to the
// end, the same key test on each record, and a copy of each match on the list.
class preadScan {
public:
    explicit preadScan(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)), buffer(nullptr)
    {
        require(fd >= 0, "cannot open a table file for the pread scan");
        void* memory = nullptr;
        require(posix_memalign(&memory, 4096, CHUNK) == 0, "no memory for the pread scan");
        buffer = static_cast<char*>(memory);
    }
    ~preadScan()
    {
        close(fd);
        std::free(buffer);
    }
    preadScan(const preadScan&) = delete;
    preadScan& operator=(const preadScan&) = delete;

    std::size_t scan(unsigned int frame, unsigned int cage, unsigned int adapter, std::list<smaVPD>& found)
    {
        off_t offset = 0;
        std::size_t held = 0;
        for (;;) {
            const ssize_t got = pread(fd, buffer + held, CHUNK - held, offset);
            if (got <= 0)
                break;
            offset += got;
            held += static_cast<std::size_t>(got);
            std::size_t at = 0;
            for (; at + sizeof(smaVPD) <= held; at += sizeof(smaVPD)) {
                std::uint32_t word;
                std::memcpy(&word, buffer + at, sizeof word);
                const loc_id_t id(word);
                if (id.getFrame() == frame && id.getCage() == cage && chipOfAdapter(id.getChip(), adapter)) {
                    found.emplace_back();
                    std::memcpy(static_cast<void*>(&found.back()), buffer + at, sizeof(smaVPD));
                }
            }
            held -= at;
            if (held > 0)
                std::memmove(buffer, buffer + at, held);
        }
        return found.size();
    }

private:
    static constexpr std::size_t CHUNK = 256 * 1024;
    int fd;
    char* buffer;
};

void runScanBesidePread(benchmark::State& state)
{
    ensureTable(SMA_KIND, RECORDS);
    vpdDB db(0);
    preadScan bare(tablePath(SMA_KIND));
    limitScan limit(tablePath(SMA_KIND).c_str(), sizeof(smaVPD));
    const loc_id_t last = locationOf(SMA_KIND, RECORDS - 1);
    std::vector<double> storeSeconds, preadSeconds, toPread, toRead;
    for (auto _ : state) {
        std::list<smaVPD> byStore, byPread;
        instant_t start = now();
        const int rc = db.getSMAvpd(last.getFrame(), last.getCage(), 1, byStore);
        const double storeOnce = secondsSince(start);
        start = now();
        bare.scan(last.getFrame(), last.getCage(), 1, byPread);
        const double preadOnce = secondsSince(start);
        const double readOnce = limit.timeScan();
        require(rc == 0 && byStore.size() == 4 && byPread.size() == 4, "the scans did not find the four chips");
        state.SetIterationTime(storeOnce);
        storeSeconds.push_back(storeOnce);
        preadSeconds.push_back(preadOnce);
        toPread.push_back(storeOnce / preadOnce);
        toRead.push_back(storeOnce / readOnce);
    }
    setCounter(state, "records", static_cast<double>(RECORDS));
    setCounter(state, "store_us", median(storeSeconds) * 1e6);
    setCounter(state, "pread_us", median(preadSeconds) * 1e6);
    setCounter(state, "x_pread", median(toPread));
    setCounter(state, "x_read_limit", median(toRead));
}

// ---- What each part costs beside look-ups that find their record ----

// A look-up that finds the table's first or its last record, in seconds.
double timeFoundLookup(vpdDB& db, const tableKind_t& kind, std::int64_t index)
{
    const loc_id_t at = locationOf(kind, index);
    const instant_t start = now();
    int rc;
    if (kind.type == SMA) {
        std::list<smaVPD> found;
        rc = db.getSMAvpd(at.getFrame(), at.getCage(), at.getChip() % 4 < 2 ? 1 : 2, found);
    } else if (kind.type == BPA) {
        bpaVPD found;
        rc = db.getBPAvpd(at.getFrame(), at.getCage(), found);
    } else {
        chassisVPD found;
        rc = db.getSwitchvpd(at.getFrame(), at.getCage(), found);
    }
    const double seconds = secondsSince(start);
    require(rc == 0, "the look-up did not find a record of the generated table");
    return seconds;
}

double timeFollowCheck(const std::string& path)
{
    struct stat st;
    const instant_t start = now();
    const int rc = stat(path.c_str(), &st);
    const double seconds = secondsSince(start);
    require(rc == 0, "the table file is not there");
    return seconds;
}

// What a scan without a lock adds when no store disturbs it: one read of the
// change file's block (the scan before left the counter it starts from).
double timeCounterRead(int changes)
{
    char block[64];
    const instant_t start = now();
    const ssize_t got = pread(changes, block, sizeof block, 0);
    const double seconds = secondsSince(start);
    require(got == 64, "the change file is not whole");
    return seconds;
}

double timeLockPair(int fd)
{
    struct flock lock = {};
    lock.l_whence = SEEK_SET;
    const instant_t start = now();
    lock.l_type = F_RDLCK;
    const int taken = fcntl(fd, F_SETLK, &lock);
    lock.l_type = F_UNLCK;
    const int released = fcntl(fd, F_SETLK, &lock);
    const double seconds = secondsSince(start);
    require(taken == 0 && released == 0, "the table file takes no lock");
    return seconds;
}

void runCosts(benchmark::State& state, const tableKind_t& kind)
{
    ensureTable(kind, RECORDS);
    vpdDB db(0);
    const std::string path = tablePath(kind);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int changes = open((dataDir() + "/vpd_tables.seq").c_str(), O_RDONLY | O_CLOEXEC);
    require(fd >= 0 && changes >= 0, "cannot open the table and the change file");
    timeFoundLookup(db, kind, RECORDS - 1);  // outside the figures: the file in the page cache
    std::vector<double> first, last, follow, counter, lockPair, counterOfLast, counterOfFirst, storeOfLast;
    for (auto _ : state) {
        const double followOnce = timeFollowCheck(path);
        const double counterOnce = timeCounterRead(changes);
        const double lockOnce = timeLockPair(fd);
        const double lastOnce = timeFoundLookup(db, kind, RECORDS - 1);
        const double firstOnce = timeFoundLookup(db, kind, 0);
        state.SetIterationTime(lastOnce);
        follow.push_back(followOnce);
        counter.push_back(counterOnce);
        lockPair.push_back(lockOnce);
        last.push_back(lastOnce);
        first.push_back(firstOnce);
        counterOfLast.push_back(counterOnce / lastOnce);
        counterOfFirst.push_back(counterOnce / firstOnce);
        storeOfLast.push_back((followOnce + lockOnce) / lastOnce);
    }
    close(fd);
    close(changes);
    setCounter(state, "records", static_cast<double>(RECORDS));
    setCounter(state, "found_last_us", median(last) * 1e6);
    setCounter(state, "found_first_us", median(first) * 1e6);
    setCounter(state, "reader_counter_ns", median(counter) * 1e9);
    setCounter(state, "store_follow_ns", median(follow) * 1e9);
    setCounter(state, "lock_pair_ns", median(lockPair) * 1e9);
    setCounter(state, "reader_pct_of_last", median(counterOfLast) * 100);
    setCounter(state, "reader_pct_of_first", median(counterOfFirst) * 100);
    setCounter(state, "store_follow_lock_pct_of_last", median(storeOfLast) * 100);
}

// ---- Stores beside four busy readers ----

// Record i in its generated content, or with a second timestamp: the two contents
// that a reader may receive while the writer replaces records.
smaVPD contentOf(std::int64_t i, bool second)
{
    smaVPD r = smaRecord(i);
    if (second)
        r.setTimestamp("second content of the record");
    return r;
}

// A reader process: getSMAvpd of random CECs back to back, each found, every chip
// checked against the two contents of its place, until it is ended. It writes its
// query and torn counts to the pipe when SIGTERM arrives.
volatile std::sig_atomic_t stopReading = 0;
void onTerm(int)
{
    stopReading = 1;
}

[[noreturn]] void runReader(int out, unsigned int seed)
{
    std::signal(SIGTERM, onTerm);
    long counts[2] = {0, 0};  // queries, torn records
    {
        vpdDB db(0);
        std::srand(seed);
        while (!stopReading) {
            const std::int64_t i = std::rand() % RECORDS;
            const loc_id_t at = locationOf(SMA_KIND, i);
            std::list<smaVPD> found;
            db.getSMAvpd(at.getFrame(), at.getCage(), 1, found);
            ++counts[0];
            for (const smaVPD& r : found) {
                const std::int64_t index = i - static_cast<std::int64_t>(at.getChip()) + r.getLocid().getChip();
                const smaVPD a = contentOf(index, false), b = contentOf(index, true);
                if (std::memcmp(&r, &a, sizeof r) != 0 && std::memcmp(&r, &b, sizeof r) != 0)
                    ++counts[1];
            }
        }
    }
    _exit(write(out, counts, sizeof counts) == static_cast<ssize_t>(sizeof counts) ? 0 : 3);
}

void runStoresBesideReaders(benchmark::State& state)
{
    ensureTable(SMA_KIND, RECORDS);
    std::vector<double> scans;  // one scan of the table, with no other process at work
    {
        vpdDB alone(0);
        for (int k = 0; k < 51; ++k)
            scans.push_back(timeFoundLookup(alone, SMA_KIND, RECORDS - 1));
    }

    // The writer's store is fresh, so the table is written again behind it.
    vpdDB db;
    tablesEmptied();
    for (std::int64_t i = 0; i < RECORDS; ++i) {
        const smaVPD r = contentOf(i, false);
        require(db.putVPD(r.getLocid(), &r) == 0, "cannot fill the table");
    }
    const int readers = 4;
    std::vector<pid_t> pids;
    std::vector<int> pipes;
    for (int k = 0; k < readers; ++k) {
        int fds[2];
        require(pipe(fds) == 0, "no pipe for a reader");
        const pid_t pid = fork();
        require(pid >= 0, "cannot fork a reader");
        if (pid == 0)
            runReader(fds[1], 17u + static_cast<unsigned int>(k));
        close(fds[1]);
        pids.push_back(pid);
        pipes.push_back(fds[0]);
    }
    usleep(20000);  // the readers are busy
    std::vector<double> stores;
    std::vector<bool> second(RECORDS, false);
    std::int64_t next = 0;
    for (auto _ : state) {
        const std::int64_t i = (next++ * 7919) % RECORDS;
        second[static_cast<std::size_t>(i)] = !second[static_cast<std::size_t>(i)];
        const smaVPD r = contentOf(i, second[static_cast<std::size_t>(i)]);
        const instant_t start = now();
        const int rc = db.putVPD(r.getLocid(), &r);
        const double seconds = secondsSince(start);
        require(rc == 0, "a store beside the readers failed");
        state.SetIterationTime(seconds);
        stores.push_back(seconds);
    }
    long queries = 0, torn = 0;
    for (int k = 0; k < readers; ++k) {
        kill(pids[static_cast<std::size_t>(k)], SIGTERM);
        long counts[2] = {0, 0};
        require(read(pipes[static_cast<std::size_t>(k)], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts),
                "a reader gave no figures");
        close(pipes[static_cast<std::size_t>(k)]);
        waitpid(pids[static_cast<std::size_t>(k)], nullptr, 0);
        queries += counts[0];
        torn += counts[1];
    }
    tableChanged(SMA_KIND);
    std::vector<double> sorted = stores;
    std::sort(sorted.begin(), sorted.end());
    setCounter(state, "readers", readers);
    setCounter(state, "stores", static_cast<double>(stores.size()));
    setCounter(state, "one_scan_us", median(scans) * 1e6);
    setCounter(state, "store_median_us", median(stores) * 1e6);
    setCounter(state, "store_p99_us", sorted[sorted.size() * 99 / 100] * 1e6);
    setCounter(state, "store_longest_us", sorted.back() * 1e6);
    setCounter(state, "reader_queries", static_cast<double>(queries));
    setCounter(state, "torn_records", static_cast<double>(torn));
}

// ---- Memory of an open store ----

long residentKiB()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    require(statm != nullptr && std::fscanf(statm, "%ld %ld", &pages, &resident) == 2, "cannot read statm");
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void runMemoryPerStore(benchmark::State& state)
{
    for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND})
        ensureTable(*kind, RECORDS);
    const int stores = 32;
    double perStore = 0, heapPerStore = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        const struct mallinfo2 heapBefore = mallinfo2();
        std::vector<std::unique_ptr<vpdDB>> open;
        for (int k = 0; k < stores; ++k) {
            open.emplace_back(new vpdDB(0));
            for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND})
                timeFoundLookup(*open.back(), *kind, RECORDS - 1);
        }
        perStore = static_cast<double>(residentKiB() - before) / stores;
        const struct mallinfo2 heapAfter = mallinfo2();
        heapPerStore = (static_cast<double>(heapAfter.uordblks + heapAfter.hblkhd) -
                        static_cast<double>(heapBefore.uordblks + heapBefore.hblkhd)) /
                       1024 / stores;
    }
    setCounter(state, "records_per_table", static_cast<double>(RECORDS));
    setCounter(state, "resident_kib_per_store", perStore);
    setCounter(state, "heap_kib_per_store", heapPerStore);
}

}  // namespace

void registerSharingBenchmarks()
{
    benchmark::RegisterBenchmark("sharing/sma/scan_beside_pread/1000", runScanBesidePread)
        ->UseManualTime()
        ->MinTime(0.3)
        ->Unit(benchmark::kMicrosecond);
    for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND}) {
        benchmark::RegisterBenchmark(benchName("sharing", *kind, "costs", RECORDS).c_str(),
                                     [kind](benchmark::State& state) { runCosts(state, *kind); })
            ->UseManualTime()
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("sharing/sma/stores_beside_4_readers/1000", runStoresBesideReaders)
        ->UseManualTime()
        ->Iterations(20000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("sharing/all/memory_per_store/1000", runMemoryPerStore)->Iterations(1);
}
