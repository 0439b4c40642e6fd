// Filling the whole store at once, as vpdtool load does, side by side with the ways
// to the same tables that came before it and with SQLite: 80,000 SMA records, and a
// fabric of 1,000 CECs (8,000 SMA records), 1,500 BPAs and 1,500 switch chassis.
// Per workload, in one run:
//   replacement_s  the library's all-or-nothing replacement: every record appended
//                  after a check of its key (the document's one record per location),
//                  the new tables synced with their directory and renamed in place;
//   tool_load_s    vpdtool load of the same records as an inventory document, JSON
//                  parsing and checking included, run as its own process;
//   putvpd_fill_s  a fresh store filled by one putVPD per record, each a scan;
//   sqlite_s       SQLite in WAL mode, every record inserted in one transaction
//                  with a unique index on the key, synced at the commit (synchronous=FULL);
//   lmdb_s         LMDB, every record put under its key in one write transaction
//                  of a fresh environment, synced at the commit.
// The ratios set each of the others beside the replacement, and the tool beside SQLite.
#include <benchmark/benchmark.h>

#include <lmdb.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "benchCases.h"
#include "benchSupport.h"
#include "benchTables.h"
#include "vpdTables.h"

#ifndef VPDTOOL_BENCH_PATH
#error "VPDTOOL_BENCH_PATH, vpdtool built on the benchmark store, is set by the build"
#endif

namespace {

struct workload_t {
    const char* name;
    std::int64_t records[3];  // of the kinds in the order of the store's tables: chassis, BPA, SMA
};

const tableKind_t* const KINDS[3] = {&CHASSIS_KIND, &BPA_KIND, &SMA_KIND};

const workload_t WORKLOADS[] = {
    {"sma", {0, 0, 80000}},
    {"fabric", {1500, 1500, 8000}},
};

std::int64_t total(const workload_t& w)
{
    return w.records[0] + w.records[1] + w.records[2];
}

// The records of each kind, back to back as a table file holds them.
struct records_t {
    std::vector<char> bytes[3];
};

records_t recordsOf(const workload_t& w)
{
    records_t r;
    for (int k = 0; k < 3; ++k) {
        r.bytes[k].resize(static_cast<std::size_t>(w.records[k]) * KINDS[k]->recordSize);
        for (std::int64_t i = 0; i < w.records[k]; ++i)
            makeRecord(*KINDS[k], i, r.bytes[k].data() + static_cast<std::size_t>(i) * KINDS[k]->recordSize);
    }
    return r;
}

double replacementSeconds(const workload_t& w, const records_t& r)
{
    const instant_t start = now();
    vpdStoreReplacement replacement;
    for (int k = 0; k < 3; ++k) {
        const vpdTableInfo_t& table = *KINDS[k];
        std::unordered_set<std::uint32_t> keys;
        for (std::int64_t i = 0; i < w.records[k]; ++i) {
            require(keys.insert(vpdRecordKey(table, locationOf(*KINDS[k], i))).second, "a location is given twice");
            require(replacement.append(table, r.bytes[k].data() + static_cast<std::size_t>(i) * KINDS[k]->recordSize),
                    "the replacement did not take a record");
        }
    }
    require(replacement.commit(), "the replacement did not commit");
    return secondsSince(start);
}

// Runs the benchmark store's vpdtool with its output thrown away; false unless it exits 0.
bool runTool(const std::vector<std::string>& args)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<std::string> words = {VPDTOOL_BENCH_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double toolLoadSeconds(const std::string& document)
{
    const instant_t start = now();
    require(runTool({"load", document}), "vpdtool load failed");
    return secondsSince(start);
}

double putvpdFillSeconds(const workload_t& w, const records_t& r)
{
    const instant_t start = now();
    vpdDB store;
    for (int k = 0; k < 3; ++k)
        for (std::int64_t i = 0; i < w.records[k]; ++i)
            require(store.putVPD(locationOf(*KINDS[k], i), const_cast<char*>(r.bytes[k].data()) +
                                                               static_cast<std::size_t>(i) * KINDS[k]->recordSize) == 0,
                    "putVPD did not store a record of the fill");
    return secondsSince(start);
}

void sqliteExecute(sqlite3* db, const std::string& sql)
{
    require(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "an SQLite statement failed");
}

double sqliteSeconds(const workload_t& w, const records_t& r)
{
    const std::string path = dataDir() + "/load.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"})
        unlink((path + suffix).c_str());
    const instant_t start = now();
    sqlite3* db = nullptr;
    require(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "SQLite cannot open its database");
    sqliteExecute(db, "PRAGMA journal_mode=WAL");
    sqliteExecute(db, "PRAGMA synchronous=FULL");
    sqliteExecute(db, "BEGIN");
    for (int k = 0; k < 3; ++k) {
        const std::string name = KINDS[k]->kind;
        sqliteExecute(db, "CREATE TABLE " + name +
                              "(network INTEGER, frame INTEGER, cage INTEGER, chip INTEGER, record BLOB)");
        sqliteExecute(db, "CREATE UNIQUE INDEX " + name + "_key ON " + name + "(frame, cage, chip)");
        sqlite3_stmt* insert = nullptr;
        const std::string sql = "INSERT INTO " + name + " VALUES(?1, ?2, ?3, ?4, ?5)";
        require(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK, "SQLite cannot prepare");
        for (std::int64_t i = 0; i < w.records[k]; ++i) {
            const loc_id_t where = locationOf(*KINDS[k], i);
            sqlite3_bind_int(insert, 1, static_cast<int>(where.getNetwork()));
            sqlite3_bind_int(insert, 2, static_cast<int>(where.getFrame()));
            sqlite3_bind_int(insert, 3, static_cast<int>(where.getCage()));
            sqlite3_bind_int(insert, 4, KINDS[k]->keyHasChip ? static_cast<int>(where.getChip()) : 0);
            sqlite3_bind_blob(insert, 5, r.bytes[k].data() + static_cast<std::size_t>(i) * KINDS[k]->recordSize,
                              static_cast<int>(KINDS[k]->recordSize), SQLITE_STATIC);
            require(sqlite3_step(insert) == SQLITE_DONE, "SQLite did not insert a record");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    sqliteExecute(db, "COMMIT");
    sqlite3_close(db);
    return secondsSince(start);
}

double lmdbSeconds(const workload_t& w, const records_t& r)
{
    const std::string path = dataDir() + "/load.lmdb";
    for (const char* file : {"/data.mdb", "/lock.mdb"})
        unlink((path + file).c_str());
    mkdir(path.c_str(), 0755);
    const instant_t start = now();
    MDB_env* env = nullptr;
    require(mdb_env_create(&env) == 0, "LMDB cannot make an environment");
    require(mdb_env_set_maxdbs(env, 3) == 0, "LMDB takes no three databases");
    require(mdb_env_set_mapsize(env, std::size_t(1) << 30) == 0, "LMDB takes no map of 1 GiB");
    require(mdb_env_open(env, path.c_str(), 0, 0644) == 0, "LMDB cannot open its environment");
    MDB_txn* txn = nullptr;
    require(mdb_txn_begin(env, nullptr, 0, &txn) == 0, "LMDB cannot begin a transaction");
    for (int k = 0; k < 3; ++k) {
        MDB_dbi dbi = 0;
        require(mdb_dbi_open(txn, KINDS[k]->kind, MDB_CREATE, &dbi) == 0, "LMDB cannot open a database");
        for (std::int64_t i = 0; i < w.records[k]; ++i) {
            std::uint32_t key = vpdRecordKey(*KINDS[k], locationOf(*KINDS[k], i));
            MDB_val keyValue{sizeof key, &key};
            MDB_val data{KINDS[k]->recordSize,
                         const_cast<char*>(r.bytes[k].data()) + static_cast<std::size_t>(i) * KINDS[k]->recordSize};
            require(mdb_put(txn, dbi, &keyValue, &data, MDB_NOOVERWRITE) == 0, "LMDB did not put a record");
        }
    }
    require(mdb_txn_commit(txn) == 0, "LMDB did not commit");
    mdb_env_close(env);
    return secondsSince(start);
}

void runLoad(benchmark::State& state, const workload_t& w)
{
    const records_t records = recordsOf(w);
    const std::string document = dataDir() + "/load-" + w.name + ".json";
    double replacement = 0, tool = 0, fill = 0, sqlite = 0, lmdb = 0;
    for (auto _ : state) {
        const double seconds = replacementSeconds(w, records);
        state.SetIterationTime(seconds);
        replacement += seconds;
        // The document of the same records, as export writes it from the tables just made.
        require(runTool({"export", "-o", document}), "vpdtool export failed");
        tool += toolLoadSeconds(document);
        fill += putvpdFillSeconds(w, records);
        sqlite += sqliteSeconds(w, records);
        lmdb += lmdbSeconds(w, records);
    }
    unlink(document.c_str());
    tablesEmptied();
    for (const tableKind_t* kind : KINDS)
        tableChanged(*kind);
    const double runs = static_cast<double>(state.iterations());
    setCounter(state, "records", static_cast<double>(total(w)));
    setCounter(state, "replacement_s", replacement / runs);
    setCounter(state, "tool_load_s", tool / runs);
    setCounter(state, "putvpd_fill_s", fill / runs);
    setCounter(state, "sqlite_s", sqlite / runs);
    setCounter(state, "ratio_sqlite_to_replacement", sqlite / replacement);
    setCounter(state, "ratio_fill_to_replacement", fill / replacement);
    setCounter(state, "lmdb_s", lmdb / runs);
    setCounter(state, "ratio_tool_to_sqlite", tool / sqlite);
    setCounter(state, "ratio_tool_to_lmdb", tool / lmdb);
}

}  // namespace

void registerLoadBenchmarks()
{
    for (const workload_t& w : WORKLOADS)
        benchmark::RegisterBenchmark(
            ("load/" + std::string(w.name) + "/replace_store/" + std::to_string(total(w))).c_str(),
            [&w](benchmark::State& state) { runLoad(state, w); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}
