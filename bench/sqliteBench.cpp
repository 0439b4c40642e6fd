// The same workload on SQLite, the store a user would pick instead: one table per
// kind of record with its location fields as columns and the record as a blob, a
// unique index on frame, cage and chip, and no index on network. Writes are not
// synced (synchronous=OFF, WAL journal), as putVPD does not sync either. Each case
// then runs the store's counterpart as many times on the same records; the two
// loops are kept apart, so that the store's scans do not empty the processor's
// caches under SQLite's look-ups.
#include <benchmark/benchmark.h>

#include <cstring>
#include <list>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchCases.h"
#include "benchSupport.h"
#include "benchTables.h"

namespace {

// Every SQLite call whose result matters passes through here. The wanted code is SQLITE_OK for
// opening, preparing and executing, and SQLITE_DONE for a step that writes. On any other code the
// process exits with status 2, so callers go on without testing for failure.
void check(sqlite3* db, int rc, int wanted, const char* what)
{
    if (rc == wanted)
        return;
    std::fprintf(stderr, "vpd_bench: sqlite: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(2);
}

void execute(sqlite3* db, const char* sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK, sql);
}

// One prepared statement, finalized when it goes.
class statement {
public:
    statement(sqlite3* db, const char* sql) : handle(nullptr)
    {
        // The length of -1 makes SQLite read the text up to its terminating zero.
        check(db, sqlite3_prepare_v2(db, sql, -1, &handle, nullptr), SQLITE_OK, sql);
    }
    // This has to run before the connection is closed, since sqlite3_close refuses a connection
    // that still has statements. The cases get that order by declaring the statement after its
    // sqliteTable, as locals are destroyed in reverse.
    ~statement() { sqlite3_finalize(handle); }
    // A copy would finalize the same handle twice.
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;
    sqlite3_stmt* get() const { return handle; }

private:
    sqlite3_stmt* handle;
};

// The conflict columns must be exactly those of the unique index vpd_key, or SQLite rejects the
// statement when it is prepared; so the index has to exist first. A second record for the same
// frame, cage and chip overwrites network and record in place, and the row count stays the same.
const char UPSERT[] =
    "INSERT INTO vpd(network, frame, cage, chip, record) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(frame, cage, chip) DO UPDATE SET network = excluded.network, record = excluded.record";

void bindRecord(sqlite3_stmt* stmt, const tableKind_t& kind, std::int64_t i, const std::vector<char>& bytes)
{
    const loc_id_t where = locationOf(kind, i);
    sqlite3_bind_int(stmt, 1, static_cast<int>(where.getNetwork()));
    sqlite3_bind_int(stmt, 2, static_cast<int>(where.getFrame()));
    sqlite3_bind_int(stmt, 3, static_cast<int>(where.getCage()));
    sqlite3_bind_int(stmt, 4, static_cast<int>(where.getChip()));
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so bytes must stay alive and
    // unchanged until the step is done. The fill reuses one buffer safely in this sense: it
    // overwrites it only after the reset and binds again before the next step.
    sqlite3_bind_blob(stmt, 5, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

// The database of one kind of record, with records 0 to n - 1, made anew once per run.
class sqliteTable {
public:
    sqliteTable(const tableKind_t& kind, std::int64_t n) : db(nullptr)
    {
        const std::string path = dataDir() + "/" + kind.kind + ".sqlite";
        // Holds the record count last built for each kind, keyed by the address of the kind. With
        // 1000 built, another case of 1000 reuses the file, while one of 10000 deletes and refills
        // it. The map starts empty in a new process, so files left by an earlier run are not
        // reused.
        static std::map<const tableKind_t*, std::int64_t> built;
        const bool fresh = built[&kind] != n;
        if (fresh) {
            // The log and shared-memory files go together with the database, as a leftover log
            // does not belong to the new file.
            for (const char* suffix : {"", "-wal", "-shm"})
                unlink((path + suffix).c_str());
        }
        check(db, sqlite3_open(path.c_str(), &db), SQLITE_OK, "open");
        execute(db, "PRAGMA journal_mode=WAL");
        // Unlike the WAL mode, which is kept in the file, this setting lasts only for the
        // connection, so it is made before the early return for a reused table.
        execute(db, "PRAGMA synchronous=OFF");
        if (!fresh)
            return;
        execute(db, "CREATE TABLE vpd(network INTEGER, frame INTEGER, cage INTEGER, chip INTEGER, record BLOB)");
        execute(db, "CREATE UNIQUE INDEX vpd_key ON vpd(frame, cage, chip)");
        // One transaction spans the whole fill; otherwise each insert would commit on its own.
        execute(db, "BEGIN");
        {
            statement insert(db, UPSERT);
            std::vector<char> bytes(kind.recordSize);
            for (std::int64_t i = 0; i < n; ++i) {
                makeRecord(kind, i, bytes.data());
                bindRecord(insert.get(), kind, i, bytes);
                check(db, sqlite3_step(insert.get()), SQLITE_DONE, "insert");
                sqlite3_reset(insert.get());
            }
        }
        execute(db, "COMMIT");
        // Reads come from the database file, as the store's come from its table file.
        execute(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        // Noted only once the table is filled and checkpointed.
        built[&kind] = n;
    }
    ~sqliteTable() { sqlite3_close(db); }
    sqliteTable(const sqliteTable&) = delete;
    sqliteTable& operator=(const sqliteTable&) = delete;

    sqlite3* db;
};

// Steps a query to its end, copying each record into a list as the store's queries do.
template <typename Record>
std::size_t collect(sqlite3_stmt* stmt, std::list<Record>& into)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        require(sqlite3_column_bytes(stmt, 0) == static_cast<int>(sizeof(Record)), "a stored blob has the wrong size");
        into.emplace_back();
        // The blob pointer is valid only until the next step or reset, so the bytes are copied at
        // once. The size check above keeps the copy within both the blob and the new element.
        std::memcpy(static_cast<void*>(&into.back()), sqlite3_column_blob(stmt, 0), sizeof(Record));
    }
    require(rc == SQLITE_DONE, "a query did not run to its end");
    // A reset keeps the bound values, which lets the callers bind their key once and run the query
    // in every iteration.
    sqlite3_reset(stmt);
    return into.size();
}

// The list is freed before the return, so its release counts in the measured time.
template <typename Record>
std::size_t collectAs(sqlite3_stmt* stmt)
{
    std::list<Record> found;
    return collect(stmt, found);
}

std::size_t collectKind(const tableKind_t& kind, sqlite3_stmt* stmt)
{
    // Kinds are told apart by address, so a copy of a kind would fall through to the chassis
    // branch.
    if (&kind == &SMA_KIND)
        return collectAs<smaVPD>(stmt);
    if (&kind == &BPA_KIND)
        return collectAs<bpaVPD>(stmt);
    return collectAs<chassisVPD>(stmt);
}

// The store's look-up of record i by frame and cage (for SMA: adapter 1 of its CEC).
double storeLookupSeconds(vpdDB& store, const tableKind_t& kind, std::int64_t i)
{
    const loc_id_t key = locationOf(kind, i);
    int rc;
    const instant_t start = now();
    if (&kind == &SMA_KIND) {
        std::list<smaVPD> found;
        rc = store.getSMAvpd(key.getFrame(), key.getCage(), 1, found);
    } else if (&kind == &BPA_KIND) {
        bpaVPD found;
        rc = store.getBPAvpd(key.getFrame(), key.getCage(), found);
    } else {
        chassisVPD found;
        rc = store.getSwitchvpd(key.getFrame(), key.getCage(), found);
    }
    // The result has already been destroyed at the end of its branch, so the time includes freeing
    // it, as on SQLite's side.
    const double seconds = secondsSince(start);
    require(rc == 0, "the store's look-up did not find the record");
    return seconds;
}

void setRatios(benchmark::State& state, std::int64_t n, double sqliteSeconds, double storeSeconds)
{
    const double calls = static_cast<double>(state.iterations());
    setCounter(state, "records", static_cast<double>(n));
    setCounter(state, "sqlite_us", sqliteSeconds / calls * 1e6);
    setCounter(state, "store_us", storeSeconds / calls * 1e6);
    setCounter(state, "ratio_sqlite_to_store", sqliteSeconds / storeSeconds);
}

void runScan(benchmark::State& state, const tableKind_t& kind, std::int64_t n)
{
    ensureTable(kind, n);
    vpdDB store(0);
    sqliteTable table(kind, n);
    statement query(table.db, "SELECT record FROM vpd WHERE network = ?1");
    // No row matches and network has no index, so SQLite reads the whole table and copies nothing.
    sqlite3_bind_int(query.get(), 1, static_cast<int>(MISSING_NETWORK));
    double sqliteSeconds = 0;
    double storeSeconds = 0;
    for (auto _ : state) {
        const instant_t start = now();
        const std::size_t found = collectKind(kind, query.get());
        const double seconds = secondsSince(start);
        require(found == 0, "sqlite found a network that is not there");
        state.SetIterationTime(seconds);
        sqliteSeconds += seconds;
    }
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        storeSeconds += fullScanSeconds(store, kind);
    setRatios(state, n, sqliteSeconds, storeSeconds);
    // For example, 10 iterations over 100000 records in 0.1 s come to 100 ns per record.
    setCounter(state, "sqlite_ns_per_record",
               sqliteSeconds / static_cast<double>(state.iterations()) / static_cast<double>(n) * 1e9);
}

void runLookup(benchmark::State& state, const tableKind_t& kind, std::int64_t n)
{
    ensureTable(kind, n);
    vpdDB store(0);
    sqliteTable table(kind, n);
    const bool sma = &kind == &SMA_KIND;
    // Adapter 1 of a CEC is spread over four chips here, hence the four rows expected below. Both
    // queries start with the leading columns of vpd_key, so the index serves them.
    statement query(table.db, sma ? "SELECT record FROM vpd WHERE frame = ?1 AND cage = ?2 AND chip IN (0, 1, 4, 5)"
                                  : "SELECT record FROM vpd WHERE frame = ?1 AND cage = ?2");
    const std::int64_t middle = n / 2;
    const loc_id_t key = locationOf(kind, middle);
    sqlite3_bind_int(query.get(), 1, static_cast<int>(key.getFrame()));
    sqlite3_bind_int(query.get(), 2, static_cast<int>(key.getCage()));
    double sqliteSeconds = 0;
    double storeSeconds = 0;
    for (auto _ : state) {
        const instant_t start = now();
        const std::size_t found = collectKind(kind, query.get());
        const double seconds = secondsSince(start);
        require(found == (sma ? 4u : 1u), "sqlite did not find the record by frame and cage");
        state.SetIterationTime(seconds);
        sqliteSeconds += seconds;
    }
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        storeSeconds += storeLookupSeconds(store, kind, middle);
    setRatios(state, n, sqliteSeconds, storeSeconds);
}

void runUpsert(benchmark::State& state, const tableKind_t& kind, std::int64_t n)
{
    vpdDB store;  // fresh, with the generated table written under it
    tablesEmptied();
    writeTable(kind, n);
    sqliteTable table(kind, n);
    statement upsert(table.db, UPSERT);
    // Record n / 2 is already in both tables, so each write replaces and neither table grows.
    const std::int64_t middle = n / 2;
    std::vector<char> bytes(kind.recordSize);
    makeRecord(kind, middle, bytes.data());
    const loc_id_t where = locationOf(kind, middle);
    double sqliteSeconds = 0;
    double storeSeconds = 0;
    for (auto _ : state) {
        // Binding, step and reset are all timed. No transaction is open, so each upsert also
        // commits within its step.
        const instant_t start = now();
        bindRecord(upsert.get(), kind, middle, bytes);
        check(table.db, sqlite3_step(upsert.get()), SQLITE_DONE, "upsert");
        sqlite3_reset(upsert.get());
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        sqliteSeconds += seconds;
    }
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        const instant_t start = now();
        require(store.putVPD(where, bytes.data()) == 0, "putVPD did not store the record");
        storeSeconds += secondsSince(start);
    }
    tableChanged(kind);
    setRatios(state, n, sqliteSeconds, storeSeconds);
}

}  // namespace

void registerSqliteBenchmarks()
{
    typedef void (*sqliteCase_t)(benchmark::State&, const tableKind_t&, std::int64_t);
    const struct {
        const char* name;
        sqliteCase_t run;
    } cases[] = {{"scan_by_network", runScan}, {"lookup_frame_cage", runLookup}, {"upsert", runUpsert}};
    for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND}) {
        for (const std::int64_t n : tableSizes(*kind)) {
            // The cases of one kind and size are registered together, so when run in that order
            // they share one SQLite file.
            for (const auto& c : cases) {
                // The benchmarks run after these loops have ended, so the lambda captures copies
                // and not the loop variable c.
                const sqliteCase_t run = c.run;
                // Manual time means that only what a case passes to SetIterationTime is counted.
                // The iteration count is fixed because the store's loop, which the library does
                // not time, repeats it: 10000 records get 50 rounds, 1000000 get 5.
                benchmark::RegisterBenchmark(benchName("sqlite", *kind, c.name, n).c_str(),
                                             [kind, n, run](benchmark::State& state) { run(state, *kind, n); })
                    ->UseManualTime()
                    // The store's side of a case can take a thousand times longer than SQLite's.
                    ->Iterations(n <= 1000     ? 200
                                 : n <= 10000  ? 50
                                 : n <= 100000 ? 10
                                               : 5)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}
