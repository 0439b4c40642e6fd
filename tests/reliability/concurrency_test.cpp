// Several processes on one set of tables. A writer replaces records with two
// contents in turn while four readers run every query back to back: not one
// record that a reader receives may be a mix of the two, and the writer is never
// held off (the test prints its longest store). Forked children store through the one store
// that their parent made: no store may be lost and no location stored twice. A
// process that is stopped while it holds a table's lock delays the others by the
// wait limit, and blocks none of them for good. Each test prints its figures.
//
// Bounds: VPD_CONCURRENCY_SECONDS (2) of queries under the writer; the forked
// children store 2,000 records each, or 300 under valgrind, where every process
// runs slowly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "childProcess.h"
#include "scratchTables.h"
#include "tableModel.h"
#include "tableSystem.h"
#include "testEnvironment.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- Readers under a writer ----------------------------------------------------------

// Record i of each table in two contents that differ in every text field. The
// tables are larger than the stream's buffer, so records straddle its refills.
struct twoContentTable {
    const tableKind_t* kind;
    std::vector<loc_id_t> where;
    std::vector<bytes_t> content[2];
    std::map<std::uint32_t, std::size_t> indexOfKey;
};

loc_id_t tornTestLocation(const tableKind_t& kind, unsigned int i)
{
    unsigned int frame, cage, chip = 0;
    if (kind.type == SMA) {
        frame = 1 + i / 256;
        cage = (i / 8) % 32;
        chip = i % 8;
    } else if (kind.type == BPA) {
        frame = 1 + i / 20;
        cage = i % 20;
    } else {
        frame = 1 + i / 16;
        cage = i % 16;
    }
    return loc_id_t(frame % 4, 0, kind.type, frame, cage, chip);
}

twoContentTable makeTable(const tableKind_t& kind, unsigned int records)
{
    twoContentTable t;
    t.kind = &kind;
    for (unsigned int i = 0; i < records; ++i) {
        const loc_id_t where = tornTestLocation(kind, i);
        t.where.push_back(where);
        for (unsigned int v = 0; v < 2; ++v)
            t.content[v].push_back(tableModel::filledRecord(kind, where, 100000 * kind.type + 2 * i + v));
        t.indexOfKey[tableModel::keyOf(kind, where.toInt())] = i;
    }
    return t;
}

struct readerFigures_t {
    long queries = 0;
    long records = 0;  // records and type-model-serials received
    long torn = 0;     // ... that are neither content of their location
};

class tornChecker {
public:
    tornChecker(const twoContentTable& table, readerFigures_t& figures) : t(table), f(figures) {}

    // A whole record received: one of the two contents of its location.
    template <typename Record>
    void record(const Record& r)
    {
        const bytes_t got = scratch::bytesOf(r);
        ++f.records;
        const std::size_t* i = indexOf(tableModel::wordAt(got, 0));
        if (i == nullptr || (got != t.content[0][*i] && got != t.content[1][*i]))
            ++f.torn;
    }

    template <typename Record>
    void all(const std::list<Record>& list)
    {
        for (const Record& r : list)
            record(r);
    }

    // A type-model-serial received for a location: that of one of its contents.
    void serialOf(loc_id_t where, const mtms& serial)
    {
        ++f.records;
        const std::size_t* i = indexOf(where.toInt());
        if (i == nullptr || (!sameSerial(serial, t.content[0][*i]) && !sameSerial(serial, t.content[1][*i])))
            ++f.torn;
    }

    // A type-model-serial received for a frame: that of a content of one of its records.
    void serialInFrame(unsigned int frame, const mtms& serial)
    {
        ++f.records;
        for (std::size_t i = 0; i < t.where.size(); ++i)
            if (t.where[i].getFrame() == frame &&
                (sameSerial(serial, t.content[0][i]) || sameSerial(serial, t.content[1][i])))
                return;
        ++f.torn;
    }

private:
    const std::size_t* indexOf(std::uint32_t word) const
    {
        const auto found = t.indexOfKey.find(tableModel::keyOf(*t.kind, word));
        return found == t.indexOfKey.end() ? nullptr : &found->second;
    }
    bool sameSerial(const mtms& serial, const bytes_t& record) const
    {
        return std::memcmp(&serial, record.data() + t.kind->mtmsAt, sizeof serial) == 0;
    }

    const twoContentTable& t;
    readerFigures_t& f;
};

mtms serialOfContent(const twoContentTable& t, std::size_t i, unsigned int v)
{
    mtms serial;
    std::memcpy(static_cast<void*>(&serial), t.content[v][i].data() + t.kind->mtmsAt, sizeof serial);
    return serial;
}

// One round of every query of the three tables, with keys picked at random.
void queryRound(vpdDB& db, const twoContentTable* tables, std::mt19937& rng, readerFigures_t& figures)
{
    const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const twoContentTable& sma = tables[0];
    const twoContentTable& bpa = tables[1];
    const twoContentTable& chassis = tables[2];
    tornChecker smaCheck(sma, figures), bpaCheck(bpa, figures), chassisCheck(chassis, figures);

    std::list<loc_id_t> ids;
    std::list<mtms> serials;
    db.getCECmtms(ids, serials);
    auto cecSerial = serials.begin();
    for (auto id = ids.begin(); id != ids.end() && cecSerial != serials.end(); ++id, ++cecSerial)
        smaCheck.serialOf(*id, *cecSerial);
    const loc_id_t cec = sma.where[pick(sma.where.size())];
    std::list<smaVPD> chips;
    db.getSMAvpd(cec.getFrame(), cec.getCage(), 1 + static_cast<uint>(pick(2)), chips);
    smaCheck.all(chips);

    std::list<bpaVPD> bpas;
    db.getBPAvpdNW(static_cast<uint>(pick(4)), bpas);
    bpaCheck.all(bpas);
    const std::size_t b = pick(bpa.where.size());
    bpaVPD oneBpa;
    if (db.getBPAvpd(bpa.where[b].getFrame(), bpa.where[b].getCage(), oneBpa) == 0)
        bpaCheck.record(oneBpa);
    if (db.getBPAvpd(serialOfContent(bpa, b, static_cast<unsigned int>(pick(2))), oneBpa) == 0)
        bpaCheck.record(oneBpa);

    const std::size_t c = pick(chassis.where.size());
    const uint frame = chassis.where[c].getFrame();
    chassisVPD oneSwitch;
    if (db.getSwitchvpd(frame, chassis.where[c].getCage(), oneSwitch) == 0)
        chassisCheck.record(oneSwitch);
    if (db.getSwitchvpd(serialOfContent(chassis, c, static_cast<unsigned int>(pick(2))), oneSwitch) == 0)
        chassisCheck.record(oneSwitch);
    std::list<chassisVPD> switches;
    db.getSwitchvpd(frame, switches);
    chassisCheck.all(switches);
    switches.clear();
    db.getSwitchvpdNW(static_cast<uint>(pick(4)), switches);
    chassisCheck.all(switches);
    std::list<mtms> switchSerials;
    db.getSwitchmtms(frame, switchSerials);
    for (const mtms& serial : switchSerials)
        chassisCheck.serialInFrame(frame, serial);
    figures.queries += 10;
}

[[noreturn]] void runReader(int out, const twoContentTable* tables, double seconds, unsigned int seed)
{
    alarm(120);  // ends a reader left behind
    readerFigures_t figures;
    try {
        vpdDB db(0);
        std::mt19937 rng(seed);
        const auto start = std::chrono::steady_clock::now();
        while (secondsSince(start) < seconds)
            queryRound(db, tables, rng, figures);
    } catch (int) {
        _exit(4);
    }
    _exit(sendAll(out, figures) ? 0 : 3);
}

struct writerFigures_t {
    long stores = 0;
    double longestStore = 0;  // seconds
};

// The writer: a fresh store that takes the tables in their first content, then
// replaces records at random, each with its other content, until told to stop.
[[noreturn]] void runWriter(int ready, int stop, const twoContentTable* tables)
{
    alarm(120);
    try {
        vpdDB db;
        for (int k = 0; k < 3; ++k)
            scratch::writeFile(tables[k].kind->file, scratch::concat(tables[k].content[0]));
        if (!sendAll(ready, 'R'))
            _exit(3);
        std::mt19937 rng(7);
        std::vector<std::vector<unsigned int>> version(3);
        for (int k = 0; k < 3; ++k)
            version[static_cast<std::size_t>(k)].assign(tables[k].where.size(), 0);
        writerFigures_t figures;
        for (;;) {
            for (int burst = 0; burst < 16; ++burst, ++figures.stores) {
                const std::size_t k = rng() % 3;
                const twoContentTable& t = tables[k];
                const std::size_t i = rng() % t.where.size();
                const unsigned int next = 1 - version[k][i];
                const auto start = std::chrono::steady_clock::now();
                if (tableModel::store(db, t.where[i], t.content[next][i]) != 0)
                    _exit(2);
                const double took = secondsSince(start);
                if (took > figures.longestStore)
                    figures.longestStore = took;
                version[k][i] = next;
            }
            char asked;
            if (::read(stop, &asked, 1) == 1)  // the stop pipe is non-blocking
                _exit(sendAll(ready, figures) ? 0 : 3);
        }
    } catch (int) {
        _exit(4);
    }
}

TEST(concurrencyTest, readersUnderAWriterNeverReceiveATornRecord)
{
    scratch::resetDataDir();
    const twoContentTable tables[3] = {makeTable(SMA_KIND, 2000), makeTable(BPA_KIND, 200),
                                       makeTable(CHASSIS_KIND, 120)};
    const double seconds = static_cast<double>(envNumber("VPD_CONCURRENCY_SECONDS", 2));

    int fromWriter[2], toWriter[2];
    ASSERT_EQ(pipe(fromWriter), 0);
    ASSERT_EQ(pipe2(toWriter, O_NONBLOCK), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
        runWriter(fromWriter[1], toWriter[0], tables);
    char ready = 0;
    ASSERT_TRUE(receiveAll(fromWriter[0], ready));

    // Four readers that look up back to back keep the table busy all the time:
    // with a shared lock per scan they would hold the writer off for good.
    const int readerCount = 4;
    std::vector<pid_t> readers;
    std::vector<int> results;
    for (int r = 0; r < readerCount; ++r) {
        int fromReader[2];
        ASSERT_EQ(pipe(fromReader), 0);
        const pid_t reader = fork();
        ASSERT_GE(reader, 0);
        if (reader == 0)
            runReader(fromReader[1], tables, seconds, 100u + static_cast<unsigned int>(r));
        ::close(fromReader[1]);
        readers.push_back(reader);
        results.push_back(fromReader[0]);
    }
    readerFigures_t total;
    for (int r = 0; r < readerCount; ++r) {
        readerFigures_t figures;
        EXPECT_TRUE(receiveAll(results[static_cast<std::size_t>(r)], figures));
        EXPECT_EQ(exitStatusOf(readers[static_cast<std::size_t>(r)]), 0);
        total.queries += figures.queries;
        total.records += figures.records;
        total.torn += figures.torn;
        ::close(results[static_cast<std::size_t>(r)]);
    }
    ASSERT_TRUE(sendAll(toWriter[1], 'S'));
    writerFigures_t writerFigures;
    EXPECT_TRUE(receiveAll(fromWriter[0], writerFigures));
    EXPECT_EQ(exitStatusOf(writer), 0);
    for (int fd : {fromWriter[0], fromWriter[1], toWriter[0], toWriter[1]})
        ::close(fd);

    std::cout << readerCount << " readers under a writer, " << seconds << " s: " << writerFigures.stores
              << " stores, the longest " << writerFigures.longestStore * 1000 << " ms, " << total.queries
              << " queries, " << total.records << " records received, " << total.torn << " torn" << std::endl;
    EXPECT_GT(writerFigures.stores, 0);
    EXPECT_GT(total.records, 0);
    EXPECT_EQ(total.torn, 0);
}

// ---- Forked children sharing one store ------------------------------------------------

loc_id_t childLocation(int child, unsigned int i)
{
    return loc_id_t(static_cast<unsigned int>(child), 0, SMA, 1 + 16 * static_cast<unsigned int>(child) + i / 2048,
                    (i / 8) % 256, i % 8);
}

// Every fifth store replaces the child's store of two before with a second content.
unsigned int contentOf(int child, unsigned int i, bool second)
{
    return 1000000u * static_cast<unsigned int>(child + 1) + 2 * i + (second ? 1 : 0);
}

[[noreturn]] void runStoringChild(vpdDB& shared, int child, unsigned int stores)
{
    alarm(120);
    for (unsigned int i = 0; i < stores; ++i) {
        const loc_id_t where = childLocation(child, i);
        if (tableModel::store(shared, where, tableModel::filledRecord(SMA_KIND, where, contentOf(child, i, false))) !=
            0)
            _exit(2);
        if (i % 5 == 4) {
            const loc_id_t again = childLocation(child, i - 2);
            if (tableModel::store(shared, again,
                                  tableModel::filledRecord(SMA_KIND, again, contentOf(child, i - 2, true))) != 0)
                _exit(2);
        }
    }
    _exit(0);
}

TEST(concurrencyTest, forkedChildrenStoringThroughOneStoreLoseAndDuplicateNothing)
{
    scratch::resetDataDir();
    const unsigned int stores = underValgrind() ? 300 : 2000;
    const int children = 2;
    vpdDB shared;
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int c = 0; c < children; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            runStoringChild(shared, c, stores);
        pids.push_back(pid);
    }
    for (const pid_t pid : pids)
        EXPECT_EQ(exitStatusOf(pid), 0) << "a child's store failed";
    const double took = secondsSince(start);

    // Every location of every child once, with the content it stored last.
    std::map<std::uint32_t, bytes_t> expected;
    for (int c = 0; c < children; ++c) {
        for (unsigned int i = 0; i < stores; ++i) {
            const loc_id_t where = childLocation(c, i);
            const bool replaced = i + 2 < stores && (i + 2) % 5 == 4;
            expected[tableModel::keyOf(SMA_KIND, where.toInt())] =
                tableModel::filledRecord(SMA_KIND, where, contentOf(c, i, replaced));
        }
    }
    const std::vector<bytes_t> records = tableModel::wholeRecords(SMA_KIND, scratch::readFile(SMA_KIND.file));
    std::map<std::uint32_t, int> seen;
    long lost = 0, duplicated = 0, wrong = 0;
    for (const bytes_t& r : records) {
        const std::uint32_t key = tableModel::keyOf(SMA_KIND, tableModel::wordAt(r, 0));
        if (++seen[key] > 1)
            ++duplicated;
        const auto e = expected.find(key);
        if (e == expected.end() || e->second != r)
            ++wrong;
    }
    for (const auto& e : expected)
        if (seen.count(e.first) == 0)
            ++lost;
    std::cout << children << " forked children, one shared store: " << children * (stores + stores / 5) << " stores in "
              << took << " s, " << records.size() << " records on file, " << lost << " lost, " << duplicated
              << " duplicated, " << wrong << " with other bytes" << std::endl;
    EXPECT_EQ(records.size(), expected.size());
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_EQ(wrong, 0);
}

// ---- A holder that is stopped ---------------------------------------------------------

// The child's next read of a table stops it, with the lock of its operation held.
bool stopBeforeRead = false;
ssize_t stoppingPread(int fd, void* buffer, size_t count, off_t offset)
{
    if (stopBeforeRead) {
        stopBeforeRead = false;
        raise(SIGSTOP);
    }
    return systemCalls.pread(fd, buffer, count, offset);
}

// Ends the child if the test leaves early.
struct childGuard {
    pid_t pid;
    ~childGuard()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(concurrencyTest, aStoppedHolderDelaysOtherStoresByTheWaitLimitOnly)
{
    scratch::resetDataDir();
    const long limit = 300;
    tableSystem.lockWaitMilliseconds = limit;
    const loc_id_t first(0, 0, SMA, 1, 1, 0), second(0, 0, SMA, 1, 1, 1), third(0, 0, SMA, 1, 1, 4);
    const bytes_t firstRecord = tableModel::filledRecord(SMA_KIND, first, 1);
    const bytes_t secondRecord = tableModel::filledRecord(SMA_KIND, second, 2);
    const bytes_t thirdRecord = tableModel::filledRecord(SMA_KIND, third, 3);

    std::unique_ptr<vpdDB> shared(new vpdDB());
    ASSERT_EQ(tableModel::store(*shared, first, firstRecord), 0);
    // A forked worker stores through the shared store and is stopped within its
    // store, holding the exclusive lock of the SMA table, before it writes.
    childGuard child = {fork()};
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        alarm(120);
        stopBeforeRead = true;
        tableSystem.pread = stoppingPread;
        _exit(tableModel::store(*shared, second, secondRecord) == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(status));

    // A program that does not lock reads the table at once.
    EXPECT_EQ(scratch::readFile(SMA_KIND.file), firstRecord);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tableModel::store(*shared, third, thirdRecord), 0);
    const double storeWait = secondsSince(start);

    std::list<smaVPD> found;
    start = std::chrono::steady_clock::now();
    {
        vpdDB reader(0);
        EXPECT_EQ(reader.getSMAvpd(1, 1, 1, found), 0);
    }
    const double queryWait = secondsSince(start);
    EXPECT_EQ(found.size(), 2u);

    // A fresh store moves the table aside once it has waited as long.
    start = std::chrono::steady_clock::now();
    shared.reset(new vpdDB());
    const double rotationWait = secondsSince(start);
    EXPECT_EQ(scratch::readFile(SMA_KIND.file), bytes_t());

    // The worker, let go, finishes its store in the table it had open, behind the
    // record stored meanwhile.
    kill(child.pid, SIGCONT);
    EXPECT_EQ(exitStatusOf(child.pid), 0);
    child.pid = 0;
    tableSystem.lockWaitMilliseconds = systemCalls.lockWaitMilliseconds;
    EXPECT_EQ(scratch::readFile(std::string(SMA_KIND.file) + ".old"),
              scratch::concat({firstRecord, thirdRecord, secondRecord}));

    std::cout << "stopped holder, wait limit " << limit << " ms: store waited " << storeWait * 1000 << " ms, query "
              << queryWait * 1000 << " ms, rotation " << rotationWait * 1000 << " ms" << std::endl;
    const double least = static_cast<double>(limit) / 1000 - 0.001;
    for (const double waited : {storeWait, rotationWait}) {
        EXPECT_GE(waited, least);
        EXPECT_LT(waited, least + 10);
    }
    // The worker stopped in its scan, before its write: a reader has nothing to wait for.
    EXPECT_LT(queryWait, least);
}

}  // namespace
