// Writes that fail part-way, tables that cannot be read and a missing data
// directory: each gives its report and result, nothing already stored is lost or
// changed, and the store stays usable. The faults hold for root too: a file size
// limit with SIGXFSZ ignored, a full device (a small tmpfs in a mount namespace of
// the test's own), a child process that drops to an unprivileged uid, a directory
// where a table file should be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <list>
#include <memory>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "scratchTables.h"
#include "tableModel.h"
#include "unprivilegedChild.h"

namespace {

// ---- Tables that cannot grow ----------------------------------------------------

// No file of this process may grow past a limit; SIGXFSZ is ignored, so a write
// across the limit writes what fits and the next one fails with EFBIG.
class fileSizeLimit {
public:
    explicit fileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~fileSizeLimit()
    {
        lift();
        signal(SIGXFSZ, previousHandler);
    }
    fileSizeLimit(const fileSizeLimit&) = delete;
    fileSizeLimit& operator=(const fileSizeLimit&) = delete;
    bool isApplied() const { return applied; }
    void lift() { setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved;
    sighandler_t previousHandler;
    bool applied;
};

bool writeText(const char* file, const std::string& text)
{
    const int fd = ::open(file, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Puts the test process into a mount namespace of its own, once, so that a tmpfs
// mounted over the data directory is seen by no other process. Root needs no more;
// anyone else gets a user namespace too, where the kernel lets them mount a tmpfs.
bool ownMountNamespace(std::string& why)
{
    static int entered = -1;
    static std::string reason;
    if (entered < 0) {
        bool ok = ::unshare(CLONE_NEWNS) == 0;
        if (!ok) {
            const uid_t uid = getuid();
            const gid_t gid = getgid();
            ok = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeText("/proc/self/setgroups", "deny") &&
                 writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                 writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        // Mounts made here must not spread back to the namespace we came from.
        ok = ok && ::mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ok)
            reason = std::string("no mount namespace of our own: ") + std::strerror(errno);
        entered = ok ? 1 : 0;
    }
    why = reason;
    return entered == 1;
}

// A tmpfs of a few pages over the data directory: a device that fills up.
class smallDevice {
public:
    explicit smallDevice(std::size_t bytes)
    {
        std::string why;
        mounted = ownMountNamespace(why) && mountWith(0, bytes);
        if (!mounted && problem.empty())
            problem = why.empty() ? std::string("cannot mount a tmpfs: ") + std::strerror(errno) : why;
    }
    ~smallDevice()
    {
        if (mounted)
            ::umount2(scratch::dataDir().c_str(), MNT_DETACH);
    }
    smallDevice(const smallDevice&) = delete;
    smallDevice& operator=(const smallDevice&) = delete;
    bool isMounted() const { return mounted; }
    const std::string& whyNot() const { return problem; }
    bool grow(std::size_t bytes) { return mountWith(MS_REMOUNT, bytes); }

private:
    bool mountWith(unsigned long flags, std::size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        return ::mount("tmpfs", scratch::dataDir().c_str(), "tmpfs", flags, options.c_str()) == 0;
    }
    bool mounted;
    std::string problem;
};

enum growthLimit_t { FILE_SIZE_LIMIT_IN_A_RECORD, FILE_SIZE_LIMIT_ON_A_BOUNDARY, FULL_DEVICE };

struct growthCase_t {
    const tableKind_t* kind;
    growthLimit_t limit;
};

const char* limitName(growthLimit_t limit)
{
    const char* const names[] = {"fileSizeLimitInARecord", "fileSizeLimitOnABoundary", "fullDevice"};
    return names[limit];
}

void PrintTo(const growthCase_t& c, std::ostream* os)
{
    *os << c.kind->name << " table, " << limitName(c.limit);
}

std::string growthCaseName(const ::testing::TestParamInfo<growthCase_t>& info)
{
    return std::string(info.param.kind->name) + "_" + limitName(info.param.limit);
}

// Locations of distinct records; SMA chips stay within the two adapters.
loc_id_t locationFor(const tableKind_t& kind, unsigned int i)
{
    if (kind.chipInKey)
        return loc_id_t(i % 2, 0, kind.type, 1 + i / 16, (i / 8) % 2, i % 8);
    return loc_id_t(i % 2, 0, kind.type, 1 + i / 8, i % 8, 0);
}

class growthFailureTest : public scratchTest, public ::testing::WithParamInterface<growthCase_t> {};

TEST_P(growthFailureTest, keepsStoredRecordsAndTheNextStoreLandsOnARecordBoundary)
{
    const tableKind_t& kind = *GetParam().kind;
    const growthLimit_t limit = GetParam().limit;
    // Room for three records and a third of one, or for exactly three; the device
    // holds two pages for the table, whatever number of records that is, and one
    // for the change file.
    const std::size_t limitBytes = 3 * kind.size + (limit == FILE_SIZE_LIMIT_IN_A_RECORD ? kind.size / 3 : 0);

    std::unique_ptr<smallDevice> device;
    if (limit == FULL_DEVICE) {
        device.reset(new smallDevice(12288));
        if (!device->isMounted())
            GTEST_SKIP() << device->whyNot();
    }
    vpdDB db;
    std::unique_ptr<fileSizeLimit> sizeLimit;
    if (limit != FULL_DEVICE) {
        sizeLimit.reset(new fileSizeLimit(limitBytes));
        ASSERT_TRUE(sizeLimit->isApplied());
    }

    // Store new records until one does not fit.
    std::vector<bytes_t> stored;
    unsigned int next = 0;
    bytes_t failed;
    loc_id_t failedAt;
    for (; next < 200; ++next) {
        const loc_id_t where = locationFor(kind, next);
        const bytes_t record = tableModel::filledRecord(kind, where, next);
        trace.clear();
        const int rc = tableModel::store(db, where, record);
        if (rc != 0) {
            EXPECT_EQ(rc, -1);
            failed = record;
            failedAt = where;
            break;
        }
        stored.push_back(record);
    }
    ASSERT_FALSE(failed.empty()) << "the table never stopped growing";
    ASSERT_GE(stored.size(), 2u);
    ASSERT_EQ(trace.reports().size(), 1u);
    EXPECT_EQ(trace.reports()[0].level, SOFTWARE_ERR);
    EXPECT_EQ(trace.reports()[0].entity, "putVPD");
    EXPECT_EQ(trace.reports()[0].location, failedAt.toInt());
    EXPECT_EQ(trace.reports()[0].message, std::string("Failed to write to the ") + kind.stream);

    // Every stored record is there; of the failed one at most the bytes that fit.
    bytes_t file = scratch::readFile(kind.file);
    EXPECT_EQ(tableModel::wholeRecords(kind, file), stored);
    const std::size_t tail = file.size() - stored.size() * kind.size;
    EXPECT_LT(tail, kind.size);
    EXPECT_TRUE(std::equal(file.end() - static_cast<long>(tail), file.end(), failed.begin()));
    if (limit != FULL_DEVICE) {
        EXPECT_EQ(file.size(), limitBytes);
    }
    tableModel::expectQueriesMatchFile(db, kind, file);

    // Replacing a stored record needs no room and works. A new record still fails;
    // what fits of it lands over the stray bytes, behind the last whole record.
    const bytes_t replacement = tableModel::filledRecord(kind, locationFor(kind, 1), 1000);
    EXPECT_EQ(tableModel::store(db, locationFor(kind, 1), replacement), 0);
    stored[1] = replacement;
    const loc_id_t another = locationFor(kind, next + 1);
    const bytes_t anotherRecord = tableModel::filledRecord(kind, another, next + 1);
    EXPECT_EQ(tableModel::store(db, another, anotherRecord), -1);
    file = scratch::readFile(kind.file);
    EXPECT_EQ(tableModel::wholeRecords(kind, file), stored);
    EXPECT_EQ(file.size(), stored.size() * kind.size + tail);
    EXPECT_TRUE(std::equal(file.end() - static_cast<long>(tail), file.end(), anotherRecord.begin()));

    // With room again, the next store lands right behind the last whole record,
    // over the stray bytes; nothing of the failed writes turns up anywhere.
    if (sizeLimit) {
        sizeLimit->lift();
    } else {
        ASSERT_TRUE(device->grow(65536));
    }
    const bytes_t landed = tableModel::filledRecord(kind, another, 2000);
    EXPECT_EQ(tableModel::store(db, another, landed), 0);
    stored.push_back(landed);
    EXPECT_EQ(tableModel::store(db, failedAt, failed), 0);
    stored.push_back(failed);
    file = scratch::readFile(kind.file);
    EXPECT_EQ(file, scratch::concat(stored));
    tableModel::expectQueriesMatchFile(db, kind, file);
    vpdDB reader(0);
    tableModel::expectQueriesMatchFile(reader, kind, file);
}

std::vector<growthCase_t> growthCases()
{
    std::vector<growthCase_t> cases;
    for (const tableKind_t* kind : ALL_KINDS)
        for (growthLimit_t limit : {FILE_SIZE_LIMIT_IN_A_RECORD, FILE_SIZE_LIMIT_ON_A_BOUNDARY, FULL_DEVICE})
            cases.push_back({kind, limit});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(tables, growthFailureTest, ::testing::ValuesIn(growthCases()), growthCaseName);

// ---- Tables that cannot be read -------------------------------------------------

// Constructs a store and tells how it went: "opened", or "threw N", then each report.
std::string openStore(bool fresh)
{
    traceRecorder recorder;
    std::string outcome = "opened";
    try {
        if (fresh) {
            vpdDB db;
        } else {
            vpdDB db(0);
        }
    } catch (int value) {
        outcome = "threw " + std::to_string(value);
    }
    for (const recordedReport& r : recorder.reports())
        outcome += "|" + std::to_string(r.level) + " " + r.entity + " " + r.message;
    return outcome;
}

class unreadableTableTest : public scratchTest {
protected:
    void SetUp() override
    {
        scratchTest::SetUp();
        for (int t = 0; t < 3; ++t) {
            const tableKind_t& kind = *ALL_KINDS[t];
            content[t] = scratch::concat({tableModel::filledRecord(kind, locationFor(kind, 0), 1),
                                          tableModel::filledRecord(kind, locationFor(kind, 1), 2)});
            scratch::writeFile(kind.file, content[t]);
        }
    }
    void setMode(const char* file, mode_t mode) { ASSERT_EQ(::chmod(scratch::path(file).c_str(), mode), 0); }
    void setDirMode(mode_t mode) { ASSERT_EQ(::chmod(scratch::dataDir().c_str(), mode), 0); }
    bytes_t content[3];  // in the order of ALL_KINDS: SMA, BPA, chassis
};

TEST_F(unreadableTableTest, readOnlyStoreThrowsAtTheTableItCannotReadAndChangesNothing)
{
    setMode(scratch::BPA_FILE, 0600);
    const std::string result = asNobody([] { return openStore(false); });
    if (unprivilegedRunImpossible(result))
        GTEST_SKIP() << result;
    EXPECT_EQ(result, "threw 1|64 vpdDB Failed to open the bpaTbl");
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(scratch::readFile(ALL_KINDS[t]->file), content[t]);
}

// The BPA table can be neither read nor written: it stays in place, unchanged;
// the chassis table before it was moved to ".old" and made anew, the SMA table
// after it moved to ".old" and not made again. Every stored byte is still on disk.
TEST_F(unreadableTableTest, freshStoreStopsAtATableItCanNeitherReadNorWrite)
{
    setDirMode(0777);
    setMode(scratch::BPA_FILE, 0600);
    const std::string result = asNobody([] { return openStore(true); });
    if (unprivilegedRunImpossible(result))
        GTEST_SKIP() << result;
    EXPECT_EQ(result, "threw 1|64 vpdDB Failed to open the bpaTbl");
    EXPECT_EQ(scratch::readFile(scratch::BPA_FILE), content[1]);
    EXPECT_FALSE(scratch::exists(std::string(scratch::BPA_FILE) + ".old"));
    EXPECT_EQ(scratch::readFile(std::string(scratch::CHASSIS_FILE) + ".old"), content[2]);
    EXPECT_EQ(scratch::readFile(scratch::CHASSIS_FILE), bytes_t());
    EXPECT_EQ(scratch::readFile(std::string(scratch::SMA_FILE) + ".old"), content[0]);
    EXPECT_FALSE(scratch::exists(scratch::SMA_FILE));
}

// Tables that anyone may write, in a directory where they cannot be renamed: a
// fresh store would empty them in place, so it throws and leaves them as they are.
TEST_F(unreadableTableTest, freshStoreThatCannotMoveATableAsideNeverEmptiesIt)
{
    setDirMode(0755);
    for (const tableKind_t* kind : ALL_KINDS)
        setMode(kind->file, 0666);
    const std::string result = asNobody([] { return openStore(true); });
    if (unprivilegedRunImpossible(result))
        GTEST_SKIP() << result;
    EXPECT_EQ(result, "threw 1|64 vpdDB Failed to open the chassisTbl");
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(scratch::readFile(ALL_KINDS[t]->file), content[t]);
        EXPECT_FALSE(scratch::exists(std::string(ALL_KINDS[t]->file) + ".old"));
    }
}

// A directory opens for reading, but every read of it fails: the read-only store
// sees an empty BPA table, a store into it reads nothing and writes nothing, and
// the other two tables answer as ever.
TEST_F(unreadableTableTest, directoryInPlaceOfATableReadsAsEmptyAndTakesNoStore)
{
    ASSERT_EQ(::unlink(scratch::path(scratch::BPA_FILE).c_str()), 0);
    ASSERT_EQ(::mkdir(scratch::path(scratch::BPA_FILE).c_str(), 0755), 0);
    vpdDB db(0);
    std::list<bpaVPD> list;
    trace.clear();
    EXPECT_EQ(db.getBPAvpdNW(0, list), 4);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(trace.reports().size(), 1u);
    EXPECT_EQ(trace.reports()[0].message, "The bpa table is empty ");

    trace.clear();
    const loc_id_t where = locationFor(BPA_KIND, 0);
    EXPECT_EQ(tableModel::store(db, where, tableModel::filledRecord(BPA_KIND, where, 9)), -1);
    ASSERT_EQ(trace.reports().size(), 1u);
    EXPECT_EQ(trace.reports()[0].level, SOFTWARE_ERR);
    EXPECT_EQ(trace.reports()[0].message, "Failed to read the bpaTbl");

    tableModel::expectQueriesMatchFile(db, SMA_KIND, content[0]);
    tableModel::expectQueriesMatchFile(db, CHASSIS_KIND, content[2]);
}

// A fresh store moves the directory aside like a table, with all it holds.
TEST_F(unreadableTableTest, freshStoreMovesADirectoryInPlaceOfATableAsideWhole)
{
    ASSERT_EQ(::unlink(scratch::path(scratch::BPA_FILE).c_str()), 0);
    ASSERT_EQ(::mkdir(scratch::path(scratch::BPA_FILE).c_str(), 0755), 0);
    scratch::writeFile(std::string(scratch::BPA_FILE) + "/kept", content[1]);
    vpdDB db;
    EXPECT_EQ(scratch::readFile(std::string(scratch::BPA_FILE) + ".old/kept"), content[1]);
    const loc_id_t where = locationFor(BPA_KIND, 0);
    const bytes_t record = tableModel::filledRecord(BPA_KIND, where, 9);
    EXPECT_EQ(tableModel::store(db, where, record), 0);
    EXPECT_EQ(scratch::readFile(scratch::BPA_FILE), record);
}

// ---- No file descriptor to spare ------------------------------------------------

// Lets this process open only `spare` more files for as long as it lives.
class openFileLimit {
public:
    explicit openFileLimit(int spare)
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit limited = saved;
        limited.rlim_cur = static_cast<rlim_t>(lowestFree + spare);
        applied = lowestFree >= 0 && setrlimit(RLIMIT_NOFILE, &limited) == 0;
    }
    ~openFileLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
    openFileLimit(const openFileLimit&) = delete;
    openFileLimit& operator=(const openFileLimit&) = delete;
    bool isApplied() const { return applied; }

private:
    rlimit saved;
    bool applied;
};

// With no descriptor at all, a fresh store can neither look at nor open a table:
// it throws at the first and renames, empties and creates nothing. With one, the
// lock of the store's changes takes it, and the store throws at the first table
// as with none. With two, it moves the three tables aside and opens the first,
// then throws at the second: every stored byte is in a ".old" file.
TEST_F(unreadableTableTest, freshStoreWithoutFileDescriptorsLosesNoTable)
{
    // The undefined-behaviour checker probes memory through a pipe the first time
    // it checks a call on a stream type; let it see one while descriptors are there.
    {
        std::ifstream warm(scratch::path(scratch::SMA_FILE));
        EXPECT_TRUE(warm.good());
        warm.close();
    }
    std::string withNone;
    {
        const openFileLimit limit(0);
        ASSERT_TRUE(limit.isApplied());
        withNone = openStore(true);
    }
    EXPECT_EQ(withNone, "threw 1|64 vpdDB Failed to open the chassisTbl");
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(scratch::readFile(ALL_KINDS[t]->file), content[t]);
        EXPECT_FALSE(scratch::exists(std::string(ALL_KINDS[t]->file) + ".old"));
    }

    std::string withOne;
    {
        const openFileLimit limit(1);
        ASSERT_TRUE(limit.isApplied());
        withOne = openStore(true);
    }
    EXPECT_EQ(withOne, "threw 1|64 vpdDB Failed to open the chassisTbl");
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(scratch::readFile(ALL_KINDS[t]->file), content[t]);

    std::string withTwo;
    {
        const openFileLimit limit(2);
        ASSERT_TRUE(limit.isApplied());
        withTwo = openStore(true);
    }
    EXPECT_EQ(withTwo, "threw 1|64 vpdDB Failed to open the bpaTbl");
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(scratch::readFile(std::string(ALL_KINDS[t]->file) + ".old"), content[t]);
    EXPECT_EQ(scratch::readFile(scratch::CHASSIS_FILE), bytes_t());
}

// ---- Standard output that takes nothing -----------------------------------------

// A dump to a full device loses its text, as it must, but returns 0, reports
// nothing, changes no table, and the store goes on as before.
TEST_F(unreadableTableTest, dumpToAFullStandardOutputReturnsZeroAndChangesNothing)
{
    vpdDB db(0);
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::dup2(full, 1), 1);
    trace.clear();
    int results[3];
    for (int t = 0; t < 3; ++t)
        results[t] = db.showVPD(ALL_KINDS[t]->table);
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(full);
    std::cout.clear();
    std::clearerr(stdout);
    EXPECT_TRUE(trace.reports().empty());
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(results[t], 0);
        EXPECT_EQ(scratch::readFile(ALL_KINDS[t]->file), content[t]);
        tableModel::expectQueriesMatchFile(db, *ALL_KINDS[t], content[t]);
    }
}

// ---- A missing data directory ---------------------------------------------------

class missingDirectoryTest : public scratchTest {};

TEST_F(missingDirectoryTest, removedUnderAnOpenStoreGivesNoFileStatus)
{
    vpdDB db;
    scratch::removeDataDir();
    time_t when = 12345;
    trace.clear();
    EXPECT_EQ(db.getCECtimestamp(when), -1);
    EXPECT_EQ(when, 12345);
    ASSERT_EQ(trace.reports().size(), 1u);
    EXPECT_EQ(trace.reports()[0].message, "the file status is not available");
}

}  // namespace
