// Storing a record: where putVPD writes, what it compares, what it reports and
// what it leaves on file when the table cannot be read or written.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storeTest.h"
#include "tableStream.h"

using namespace storeTestSupport;

// The three tables, for tests that run alike on each.
struct smaTable {
    typedef smaVPD record_t;
    static const char* file() { return scratch::SMA_FILE; }
    static constexpr const char* stream = "smaTbl";
    static loc_id_t at(unsigned int frame, unsigned int cage) { return smaAt(frame, cage, 0); }
    static record_t make(loc_id_t where, const char* stamp) { return smaRecord(where, stamp); }
    // The timestamp of the record stored for the frame and cage (chip 0), or "" when none is found.
    static std::string find(vpdDB& db, unsigned int frame, unsigned int cage)
    {
        std::list<smaVPD> found;
        if (db.getSMAvpd(frame, cage, 1, found) != 0 || found.size() != 1)
            return "";
        return timestampOf(found.front().getTimestamp());
    }
};

struct bpaTable {
    typedef bpaVPD record_t;
    static const char* file() { return scratch::BPA_FILE; }
    static constexpr const char* stream = "bpaTbl";
    static loc_id_t at(unsigned int frame, unsigned int cage) { return bpaAt(frame, cage); }
    static record_t make(loc_id_t where, const char* stamp) { return bpaRecord(where, stamp); }
    static std::string find(vpdDB& db, unsigned int frame, unsigned int cage)
    {
        bpaVPD found;
        return db.getBPAvpd(frame, cage, found) == 0 ? timestampOf(found.getTimestamp()) : "";
    }
};

struct chassisTable {
    typedef chassisVPD record_t;
    static const char* file() { return scratch::CHASSIS_FILE; }
    static constexpr const char* stream = "chassisTbl";
    static loc_id_t at(unsigned int frame, unsigned int cage) { return chassisAt(frame, cage); }
    static record_t make(loc_id_t where, const char* stamp) { return chassisRecord(where, stamp); }
    static std::string find(vpdDB& db, unsigned int frame, unsigned int cage)
    {
        chassisVPD found;
        return db.getSwitchvpd(frame, cage, found) == 0 ? timestampOf(found.getTimestamp()) : "";
    }
};

namespace {

off_t fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

}  // namespace

template <typename Table>
class putEveryTable : public storeTest {
protected:
    typedef typename Table::record_t record_t;
    static constexpr std::size_t SIZE = sizeof(record_t);

    bytes_t tableBytes() { return scratch::readFile(Table::file()); }
    int put(const record_t& r) { return db->putVPD(r.getLocid(), &r); }
    void expectWriteFailure(const record_t& r)
    {
        trace.clear();
        EXPECT_EQ(put(r), -1);
        expectOneReport(SOFTWARE_ERR, "putVPD", r.getLocid().toInt(),
                        std::string("Failed to write to the ") + Table::stream);
    }
};

typedef ::testing::Types<smaTable, bpaTable, chassisTable> everyTable;
TYPED_TEST_SUITE(putEveryTable, everyTable, );

TYPED_TEST(putEveryTable, writesFirstAtZeroReplacesInPlaceAndAppendsAtTheEnd)
{
    typedef TypeParam T;
    const auto r0 = T::make(T::at(1, 1), "r0");
    const auto r1 = T::make(T::at(1, 2), "r1");
    const auto r2 = T::make(T::at(1, 3), "r2");
    const auto r0b = T::make(T::at(1, 1), "r0 again");
    const auto r1b = T::make(T::at(1, 2), "r1 again");
    const auto r2b = T::make(T::at(1, 3), "r2 again");
    const auto r3 = T::make(T::at(2, 1), "r3");
    using scratch::bytesOf;

    EXPECT_EQ(this->put(r0), 0);
    EXPECT_EQ(this->tableBytes(), bytesOf(r0));
    EXPECT_EQ(this->put(r1), 0);
    EXPECT_EQ(this->put(r2), 0);
    EXPECT_EQ(this->tableBytes(), scratch::concat({bytesOf(r0), bytesOf(r1), bytesOf(r2)}));

    // Record n is replaced at n x size, whichever n; the file keeps its length.
    EXPECT_EQ(this->put(r1b), 0);
    EXPECT_EQ(this->tableBytes(), scratch::concat({bytesOf(r0), bytesOf(r1b), bytesOf(r2)}));
    EXPECT_EQ(this->put(r0b), 0);
    EXPECT_EQ(this->put(r2b), 0);
    EXPECT_EQ(this->tableBytes(), scratch::concat({bytesOf(r0b), bytesOf(r1b), bytesOf(r2b)}));

    EXPECT_EQ(this->put(r3), 0);
    EXPECT_EQ(this->tableBytes(), scratch::concat({bytesOf(r0b), bytesOf(r1b), bytesOf(r2b), bytesOf(r3)}));
    this->expectNoReport();
}

// A table that ends in a partial record: an added record is written at the end of
// the last whole record, over the stray bytes, so that every later scan finds it.
TYPED_TEST(putEveryTable, appendsOverAPartialTailRecord)
{
    typedef TypeParam T;
    const std::size_t size = TestFixture::SIZE;
    const auto r0 = T::make(T::at(1, 1), "r0");
    const auto r1 = T::make(T::at(1, 2), "r1");
    const auto added = T::make(T::at(7, 7), "added");
    const auto r1b = T::make(T::at(1, 2), "r1 again");
    using scratch::bytesOf;

    struct {
        std::size_t records;
        std::size_t stray;
    } const cases[] = {{0, 1}, {0, size - 1}, {2, 100}, {2, size - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("records " + std::to_string(c.records) + ", stray bytes " + std::to_string(c.stray));
        std::vector<bytes_t> whole;
        if (c.records == 2)
            whole = {bytesOf(r0), bytesOf(r1)};
        // The stray bytes are the head of a record of the location about to be added.
        const bytes_t stray = slice(bytesOf(T::make(T::at(7, 7), "stray")), 0, c.stray);
        scratch::writeFile(T::file(), scratch::concat({scratch::concat(whole), stray}));

        EXPECT_EQ(this->put(added), 0);
        whole.push_back(bytesOf(added));
        EXPECT_EQ(this->tableBytes(), scratch::concat(whole));
        EXPECT_EQ(T::find(*this->db, 7, 7), "added");
    }

    // A replacement in such a table leaves the stray bytes where they are.
    const bytes_t stray(100, 0x5A);
    scratch::writeFile(T::file(), scratch::concat({bytesOf(r0), bytesOf(r1), stray}));
    EXPECT_EQ(this->put(r1b), 0);
    EXPECT_EQ(this->tableBytes(), scratch::concat({bytesOf(r0), bytesOf(r1b), stray}));
    this->expectNoReport();
}

TYPED_TEST(putEveryTable, readOnlyStoreReportsEveryStoreAndKeepsTheFile)
{
    typedef TypeParam T;
    const auto r0 = T::make(T::at(1, 1), "r0");
    const auto r0b = T::make(T::at(1, 1), "r0 again");
    const auto r1 = T::make(T::at(1, 2), "r1");

    this->reopenReadOnly();
    this->expectWriteFailure(r0);  // empty table
    EXPECT_TRUE(this->tableBytes().empty());

    const bytes_t stored = scratch::bytesOf(r0);
    scratch::writeFile(T::file(), stored);
    this->expectWriteFailure(r0b);  // replacement
    this->expectWriteFailure(r1);   // addition
    EXPECT_EQ(this->tableBytes(), stored);
    EXPECT_EQ(T::find(*this->db, 1, 1), "r0");
}

// A table whose reads fail (a directory in its place, which a read-only store opens):
// the record may stand in the unread part, so nothing is written.
TYPED_TEST(putEveryTable, failedReadStoresNothing)
{
    typedef TypeParam T;
    this->db.reset();
    ASSERT_EQ(unlink(scratch::path(T::file()).c_str()), 0);
    ASSERT_EQ(mkdir(scratch::path(T::file()).c_str(), 0755), 0);
    this->db.reset(new vpdDB(1));

    const auto r = T::make(T::at(1, 1), "r");
    EXPECT_EQ(this->put(r), -1);
    this->expectOneReport(SOFTWARE_ERR, "putVPD", r.getLocid().toInt(), std::string("Failed to read the ") + T::stream);
    EXPECT_EQ(rmdir(scratch::path(T::file()).c_str()), 0) << "the directory stays empty";
}

// A write that reaches the file only in part (the file size limit of the process)
// fails with one report; the next store lands on a record boundary again, and
// nothing of the failed write reaches the file later.
TYPED_TEST(putEveryTable, writeCutShortFailsAndLeavesNoStrayRecord)
{
    typedef TypeParam T;
    const auto r0 = T::make(T::at(1, 1), "r0");
    const auto r1 = T::make(T::at(1, 2), "r1");
    const auto failed = T::make(T::at(5, 5), "failed");
    const auto next = T::make(T::at(6, 6), "next");
    using scratch::bytesOf;

    for (const std::size_t fits : {std::size_t(0), std::size_t(100)}) {
        SCOPED_TRACE("bytes that fit under the limit: " + std::to_string(fits));
        const bytes_t before = scratch::concat({bytesOf(r0), bytesOf(r1)});
        scratch::writeFile(T::file(), before);
        this->trace.clear();

        // The child reports what it saw through its exit code, one bit per fault.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            int faults = 0;
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            const rlim_t unlimited = limit.rlim_cur;
            limit.rlim_cur = static_cast<rlim_t>(before.size() + fits);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                faults |= 1;
            if (this->put(failed) != -1)
                faults |= 2;
            const auto& reports = this->trace.reports();
            if (reports.size() != 1)
                faults |= 4;
            else if (reports[0].level != SOFTWARE_ERR || reports[0].entity != "putVPD" ||
                     reports[0].location != failed.getLocid().toInt() ||
                     reports[0].message != std::string("Failed to write to the ") + T::stream)
                faults |= 8;
            // With the limit lifted, whatever the store still held back would now reach the file.
            limit.rlim_cur = unlimited;
            setrlimit(RLIMIT_FSIZE, &limit);
            if (T::find(*this->db, 1, 2) != "r1")
                faults |= 16;
            this->db.reset();
            _exit(faults);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1 limit not set, 2 result, 4 number of reports, 8 report, 16 later read";

        // On file: the two records, then at most the part of the record that fit.
        const bytes_t after = this->tableBytes();
        EXPECT_EQ(after.size(), before.size() + fits);
        EXPECT_EQ(slice(after, 0, before.size()), before);
        EXPECT_EQ(slice(after, before.size(), fits), slice(bytesOf(failed), 0, fits));

        EXPECT_EQ(this->put(next), 0);
        EXPECT_EQ(this->tableBytes(), scratch::concat({before, bytesOf(next)}));
        EXPECT_EQ(T::find(*this->db, 6, 6), "next");
        EXPECT_EQ(T::find(*this->db, 5, 5), "");
    }
}

class putTest : public storeTest {
protected:
    // A record of the table that `table` names, carrying `own` as its location.
    static bytes_t recordFor(dev_type_t table, loc_id_t own, const char* stamp)
    {
        if (table == SMA)
            return scratch::bytesOf(smaRecord(own, stamp));
        if (table == BPA)
            return scratch::bytesOf(bpaRecord(own, stamp));
        return scratch::bytesOf(chassisRecord(own, stamp));
    }
    static const char* fileOf(dev_type_t table)
    {
        return table == SMA ? scratch::SMA_FILE : table == BPA ? scratch::BPA_FILE : scratch::CHASSIS_FILE;
    }
    int put(loc_id_t argument, const bytes_t& record) { return db->putVPD(argument, record.data()); }
};

// Frame and cage always decide, and chip for SMA records; network, plane and type
// never do. A field mask that is too narrow shows as a replacement.
TEST_F(putTest, comparesFrameCageAndSmaChipOnly)
{
    struct {
        const char* what;
        dev_type_t table;
        loc_id_t stored;
        loc_id_t argument;
        bool replaced;
    } const cases[] = {
        {"SMA, other network and plane", SMA, smaAt(2, 3, 1), smaAt(2, 3, 1, 1, 1), true},
        {"SMA, stored type other than SMA", SMA, loc_id_t(0, 0, NSB, 2, 3, 1), smaAt(2, 3, 1), true},
        {"SMA, other chip", SMA, smaAt(2, 3, 1), smaAt(2, 3, 2), false},
        {"SMA, chip 9 against 1", SMA, smaAt(2, 3, 1), smaAt(2, 3, 9), false},
        {"SMA, other cage", SMA, smaAt(2, 3, 1), smaAt(2, 4, 1), false},
        {"SMA, frame 258 against 2", SMA, smaAt(2, 3, 1), smaAt(258, 3, 1), false},
        {"SMA, frame 2050 against 2", SMA, smaAt(2, 3, 1), smaAt(2050, 3, 1), false},
        {"BPA, other chip", BPA, bpaAt(5, 2), bpaAt(5, 2, 0, 7), true},
        {"BPA, other network and plane", BPA, bpaAt(5, 2), loc_id_t(3, 1, BPA, 5, 2, 0), true},
        {"BPA, stored type CHASSIS", BPA, chassisAt(5, 2), bpaAt(5, 2), true},
        {"BPA, other cage", BPA, bpaAt(5, 2), bpaAt(5, 1), false},
        {"BPA, cage 130 against 2", BPA, bpaAt(5, 2), bpaAt(5, 130), false},
        {"BPA, other frame", BPA, bpaAt(5, 2), bpaAt(6, 2), false},
        {"chassis, other chip", CHASSIS, chassisAt(12, 3), chassisAt(12, 3, 0, 9), true},
        {"chassis, other network and plane", CHASSIS, chassisAt(12, 3), loc_id_t(7, 1, CHASSIS, 12, 3, 0), true},
        {"chassis, other cage", CHASSIS, chassisAt(12, 3), chassisAt(12, 4), false},
        {"chassis, frame 4095 against 12", CHASSIS, chassisAt(12, 3), chassisAt(4095, 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bytes_t other = recordFor(c.table, loc_id_t(0, 0, static_cast<unsigned int>(c.table), 99, 9, 9), "other");
        const bytes_t stored = recordFor(c.table, c.stored, "stored");
        const bytes_t added = recordFor(c.table, c.argument, "added");
        scratch::writeFile(fileOf(c.table), scratch::concat({other, stored}));

        EXPECT_EQ(put(c.argument, added), 0);
        const bytes_t expected = c.replaced ? scratch::concat({other, added}) : scratch::concat({other, stored, added});
        EXPECT_EQ(scratch::readFile(fileOf(c.table)), expected);
    }
    expectNoReport();
}

// The argument decides the match; the bytes stored are the record's own.
TEST_F(putTest, matchesByTheArgumentAndStoresTheRecordsOwnBytes)
{
    const bytes_t first = scratch::bytesOf(smaRecord(smaAt(1, 1, 0), "first"));
    const bytes_t second = scratch::bytesOf(smaRecord(smaAt(1, 1, 1), "second"));
    scratch::writeFile(scratch::SMA_FILE, scratch::concat({first, second}));

    const bytes_t elsewhere = scratch::bytesOf(smaRecord(smaAt(9, 9, 9), "elsewhere"));
    EXPECT_EQ(put(smaAt(1, 1, 1), elsewhere), 0);
    EXPECT_EQ(scratch::readFile(scratch::SMA_FILE), scratch::concat({first, elsewhere}));

    // A record whose own location is that of the first, stored under another location.
    const bytes_t likeFirst = scratch::bytesOf(smaRecord(smaAt(1, 1, 0), "like first"));
    EXPECT_EQ(put(smaAt(7, 7, 7), likeFirst), 0);
    EXPECT_EQ(scratch::readFile(scratch::SMA_FILE), scratch::concat({first, elsewhere, likeFirst}));
    expectNoReport();
}

TEST_F(putTest, typeOfNoTableIsReportedAndTouchesNoFile)
{
    // Each table holds a record that the location would match but for its type.
    const bytes_t sma = recordFor(SMA, smaAt(5, 6, 7), "sma");
    const bytes_t bpa = recordFor(BPA, bpaAt(5, 6), "bpa");
    const bytes_t chassis = recordFor(CHASSIS, chassisAt(5, 6), "chassis");
    scratch::writeFile(scratch::SMA_FILE, sma);
    scratch::writeFile(scratch::BPA_FILE, bpa);
    scratch::writeFile(scratch::CHASSIS_FILE, chassis);
    // The smallest record: a store that read it as one of a larger table would read past its end.
    const smaVPD smallest = smaRecord(smaAt(5, 6, 7), "new");
    const struct {
        const char* what;
        loc_id_t (*at)(unsigned int type);
    } places[] = {
        {"the stored records' place", [](unsigned int type) { return loc_id_t(1, 1, type, 5, 6, 7); }},
        {"every other field at its largest", [](unsigned int type) { return loc_id_t(7, 1, type, 4095, 255, 15); }},
    };

    for (const auto& place : places) {
        for (unsigned int type : {0u, 2u, 4u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u}) {
            SCOPED_TRACE(std::string(place.what) + ", type " + std::to_string(type));
            const loc_id_t where = place.at(type);
            trace.clear();
            EXPECT_EQ(db->putVPD(where, &smallest), -1);
            expectOneReport(TRACE_NOTIFY, "putVPD", where.toInt(), "unknow type, " + std::to_string(type) + "\n");
        }
    }
    EXPECT_EQ(scratch::readFile(scratch::SMA_FILE), sma);
    EXPECT_EQ(scratch::readFile(scratch::BPA_FILE), bpa);
    EXPECT_EQ(scratch::readFile(scratch::CHASSIS_FILE), chassis);
}

// Each table holds a record of the location; no null store changes any of them.
TEST_F(putTest, nullRecordIsReportedAndTouchesNoTable)
{
    const dev_type_t types[] = {SMA, BPA, CHASSIS};
    bytes_t stored[3];
    for (int t = 0; t < 3; ++t) {
        stored[t] = recordFor(types[t], loc_id_t(2, 1, static_cast<unsigned int>(types[t]), 5, 6, 0), "stored");
        scratch::writeFile(fileOf(types[t]), stored[t]);
    }
    for (dev_type_t type : types) {
        SCOPED_TRACE("type " + std::to_string(type));
        const loc_id_t where(2, 1, static_cast<unsigned int>(type), 5, 6, 0);
        trace.clear();
        EXPECT_EQ(db->putVPD(where, nullptr), -1);
        expectOneReport(SOFTWARE_ERR, "putVPD", where.toInt(),
                        "No VPD record given to store, type " + std::to_string(type));
    }
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(scratch::readFile(fileOf(types[t])), stored[t]) << fileOf(types[t]);
}

// A table longer than the store's read buffer: records that straddle the buffer's
// end are read and replaced at their own place like any other.
TEST_F(putTest, tableLongerThanTheReadBuffer)
{
    const std::size_t size = sizeof(smaVPD);
    const std::size_t count = 2 * tableStream::BUFFER_SIZE / size;
    const std::size_t straddling = tableStream::BUFFER_SIZE / size;  // spans the buffer's last byte
    ASSERT_NE(tableStream::BUFFER_SIZE % size, 0u);
    // Eight chips a cage, 256 cages a frame.
    const auto at = [](std::size_t i) {
        const unsigned int n = static_cast<unsigned int>(i);
        return smaAt(1 + n / 2048, n / 8 % 256, n % 8);
    };
    std::vector<bytes_t> table;
    for (std::size_t i = 0; i < count; ++i)
        table.push_back(scratch::bytesOf(smaRecord(at(i), std::to_string(i).c_str())));
    scratch::writeFile(scratch::SMA_FILE, scratch::concat(table));

    const smaVPD replaced = smaRecord(at(straddling), "replaced");
    const smaVPD added = smaRecord(smaAt(100, 0, 0), "added");
    EXPECT_EQ(db->putVPD(replaced.getLocid(), &replaced), 0);
    EXPECT_EQ(db->putVPD(added.getLocid(), &added), 0);
    table[straddling] = scratch::bytesOf(replaced);
    table.push_back(scratch::bytesOf(added));
    EXPECT_EQ(scratch::readFile(scratch::SMA_FILE), scratch::concat(table));

    // The adapter of the straddling record: chips 0, 1, 4, 5 or 2, 3, 6, 7 of its cage.
    const loc_id_t where = at(straddling);
    const unsigned int adapter = where.getChip() % 4 < 2 ? 1 : 2;
    const std::size_t cageStart = straddling - where.getChip();
    const std::size_t firstChip = adapter == 1 ? 0 : 2;
    std::list<smaVPD> found;
    EXPECT_EQ(db->getSMAvpd(where.getFrame(), where.getCage(), adapter, found), 0);
    std::vector<bytes_t> got;
    for (const smaVPD& r : found)
        got.push_back(scratch::bytesOf(r));
    EXPECT_EQ(got, (std::vector<bytes_t>{table[cageStart + firstChip], table[cageStart + firstChip + 1],
                                         table[cageStart + firstChip + 4], table[cageStart + firstChip + 5]}));
    expectNoReport();
}

// Tables of 4 GiB and more: positions are 64-bit offsets, also in the 32-bit build.
// The tables are sparse files; reading their holes from disk takes seconds per
// scan, so they are placed in a memory file system when there is one.
class bigTableTest : public storeTest {
protected:
    void SetUp() override
    {
        storeTest::SetUp();
        db.reset();
        const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : scratch::dataDir();
        const std::string prefix = dir + "/vpd-big-" + std::to_string(getpid()) + "-";
        chassisTarget = prefix + scratch::CHASSIS_FILE;
        smaTarget = prefix + scratch::SMA_FILE;
        // The fresh store leaves a link to a missing file alone and creates the file behind it.
        for (const char* file : {scratch::CHASSIS_FILE, scratch::SMA_FILE})
            ASSERT_EQ(unlink(scratch::path(file).c_str()), 0);
        ASSERT_EQ(symlink(chassisTarget.c_str(), scratch::path(scratch::CHASSIS_FILE).c_str()), 0);
        ASSERT_EQ(symlink(smaTarget.c_str(), scratch::path(scratch::SMA_FILE).c_str()), 0);
        db.reset(new vpdDB());
        ASSERT_EQ(fileSize(chassisTarget), 0);
    }
    void TearDown() override
    {
        db.reset();
        unlink(chassisTarget.c_str());
        unlink(smaTarget.c_str());
    }

    static bytes_t readAt(const std::string& path, off_t offset, std::size_t count)
    {
        bytes_t bytes(count);
        const int fd = open(path.c_str(), O_RDONLY);
        const ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
        if (fd >= 0)
            close(fd);
        bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return bytes;
    }
    static void writeAt(const std::string& path, off_t offset, const bytes_t& bytes)
    {
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }

    std::string chassisTarget;
    std::string smaTarget;
};

static_assert(sizeof(off_t) == 8, "the tests read the tables with 64-bit offsets");

TEST_F(bigTableTest, replacesAppendsAndFindsBeyondFourGiB)
{
    const off_t size = static_cast<off_t>(sizeof(chassisVPD));
    const off_t last = (off_t(1) << 32) / size + 1;  // the first record that starts beyond 4 GiB
    ASSERT_GT(last * size, off_t(1) << 32);
    // Records 0 to last - 1 are holes: all-zero records of frame 0, cage 0.
    ASSERT_EQ(truncate(chassisTarget.c_str(), (last + 1) * size), 0);
    writeAt(chassisTarget, last * size, scratch::bytesOf(chassisRecord(chassisAt(9, 1), "stored")));

    const chassisVPD replacement = chassisRecord(chassisAt(9, 1), "replacement");
    EXPECT_EQ(db->putVPD(replacement.getLocid(), &replacement), 0);
    EXPECT_EQ(fileSize(chassisTarget), (last + 1) * size);
    EXPECT_EQ(readAt(chassisTarget, last * size, sizeof replacement), scratch::bytesOf(replacement));

    const chassisVPD added = chassisRecord(chassisAt(9, 2), "added");
    EXPECT_EQ(db->putVPD(added.getLocid(), &added), 0);
    EXPECT_EQ(fileSize(chassisTarget), (last + 2) * size);
    EXPECT_EQ(readAt(chassisTarget, (last + 1) * size, sizeof added), scratch::bytesOf(added));

    chassisVPD found;
    EXPECT_EQ(db->getSwitchvpd(9, 2, found), 0);
    EXPECT_EQ(timestampOf(found.getTimestamp()), "added");
    expectNoReport();
}

TEST_F(bigTableTest, timestampOfAnSmaTableBeyondFourGiB)
{
    ASSERT_EQ(truncate(smaTarget.c_str(), (off_t(1) << 32) + 160), 0);
    struct stat st;
    ASSERT_EQ(stat(smaTarget.c_str(), &st), 0);
    time_t cec_time = 0;
    EXPECT_EQ(db->getCECtimestamp(cec_time), 0);
    EXPECT_EQ(cec_time, st.st_mtime);
    expectNoReport();
}
