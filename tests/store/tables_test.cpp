// The interface for tools: the table descriptors and their key rule, the reader
// of whole tables, and the all-or-nothing replacement of the store. Failures are
// made for root too: a file size limit with SIGXFSZ ignored, a directory or a FIFO
// where a table should be, and a child that drops to an unprivileged uid.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "scratchTables.h"
#include "unprivilegedChild.h"
#include "vpdTables.h"

namespace {

std::string fileOf(const char* path)
{
    const std::string p = path;
    return p.substr(p.rfind('/') + 1);
}

// A record of the table whose bytes past its location all hold the value.
bytes_t recordAt(const vpdTableInfo_t& table, unsigned char value, loc_id_t where)
{
    bytes_t bytes(table.recordSize, value);
    std::memcpy(bytes.data(), &where, sizeof where);
    return bytes;
}

bytes_t recordOf(const vpdTableInfo_t& table, unsigned char value, unsigned int frame = 1)
{
    return recordAt(table, value, loc_id_t(0, 0, table.type, frame, 2, 3));
}

// A few records in each table and in each ".old": a store that a replacement must
// either keep byte for byte or turn into a new generation.
void fillStore()
{
    unsigned char value = 1;
    for (const vpdTableInfo_t& t : vpdAllTables()) {
        scratch::writeFile(fileOf(t.path), scratch::concat({recordOf(t, value), recordOf(t, value, 2)}));
        scratch::writeFile(fileOf(t.oldPath), recordOf(t, static_cast<unsigned char>(value + 100)));
        ++value;
    }
}

// Adds two records to each table, told apart from every stored one by their bytes.
bool appendNewRecords(vpdStoreReplacement& replacement, std::size_t count = 2)
{
    for (const vpdTableInfo_t& t : vpdAllTables())
        for (std::size_t i = 0; i < count; ++i)
            if (!replacement.append(t, recordOf(t, 200, static_cast<unsigned int>(i)).data()))
                return false;
    return true;
}

// ---- Descriptors and keys ---------------------------------------------------------

TEST(tableInfoTest, describesTheThreeTablesInTheOrderTheStoreOpensThem)
{
    const std::string dir = scratch::dataDir();
    EXPECT_EQ(std::string(vpdDataDir()), dir);
    const struct {
        table_t table;
        dev_type_t type;
        const char* kind;
        const char* stream;
        const char* file;
        std::size_t size;
    } expected[3] = {{CHASSIS_TABLE, CHASSIS, "chassis", "chassisTbl", "chassis_vpd.db", 2284},
                     {BPA_TABLE, BPA, "bpa", "bpaTbl", "bpa_vpd.db", 1508},
                     {SMA_TABLE, SMA, "sma", "smaTbl", "sma_vpd.db", 160}};
    ASSERT_EQ(vpdTableCount(), 3u);
    EXPECT_EQ(vpdAllTables().end() - vpdAllTables().begin(), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        const vpdTableInfo_t& t = vpdTableAt(i);
        EXPECT_EQ(vpdTableIndex(t), i);
        EXPECT_EQ(vpdAllTables().begin() + i, &t);
        const std::string path = dir + "/" + expected[i].file;
        EXPECT_EQ(t.table, expected[i].table);
        EXPECT_EQ(t.type, expected[i].type);
        EXPECT_STREQ(t.kind, expected[i].kind);
        EXPECT_STREQ(t.streamName, expected[i].stream);
        EXPECT_EQ(t.path, path);
        EXPECT_EQ(t.oldPath, path + ".old");
        EXPECT_EQ(t.newPath, path + ".new");
        EXPECT_EQ(t.oldNewPath, path + ".old.new");
        EXPECT_EQ(t.recordSize, expected[i].size);
        EXPECT_EQ(vpdTableOf(t.table), &t);
        EXPECT_EQ(vpdTableOfType(t.type), &t);
    }
    EXPECT_EQ(vpdTableOf(static_cast<table_t>(0)), nullptr);
    EXPECT_EQ(vpdTableOf(static_cast<table_t>(4)), nullptr);
    for (const unsigned int type : {0u, 2u, 4u, 6u, 7u, 8u, 15u})
        EXPECT_EQ(vpdTableOfType(type), nullptr) << "type " << type;
}

// Pairs of locations, and whether each table takes them for the same record.
struct keyCase_t {
    const char* name;
    loc_id_t first;
    loc_id_t second;
    bool sameForSma;
    bool sameForOthers;
};

const keyCase_t keyCases[] = {
    {"equal", loc_id_t(0, 0, SMA, 2, 3, 1), loc_id_t(0, 0, SMA, 2, 3, 1), true, true},
    {"network and plane differ", loc_id_t(0, 0, SMA, 2, 3, 1), loc_id_t(1, 1, SMA, 2, 3, 1), true, true},
    {"type differs", loc_id_t(0, 0, SMA, 2, 3, 1), loc_id_t(0, 0, BPA, 2, 3, 1), true, true},
    {"chip differs", loc_id_t(0, 0, SMA, 2, 3, 1), loc_id_t(0, 0, SMA, 2, 3, 2), false, true},
    {"cage differs", loc_id_t(0, 0, SMA, 2, 3, 1), loc_id_t(0, 0, SMA, 2, 4, 1), false, false},
    {"frame differs", loc_id_t(0, 0, SMA, 2, 3, 1), loc_id_t(0, 0, SMA, 3, 3, 1), false, false},
    {"frame and cage swapped", loc_id_t(0, 0, SMA, 3, 2, 0), loc_id_t(0, 0, SMA, 2, 3, 0), false, false},
    {"largest frame and cage", loc_id_t(7, 1, SMA, 4095, 255, 15), loc_id_t(0, 0, SMA, 4095, 255, 14), false, true},
};

TEST(tableInfoTest, recordKeyOfSmaHasTheChipAndNoKeyHasNetworkPlaneOrType)
{
    for (const keyCase_t& c : keyCases)
        for (const vpdTableInfo_t& t : vpdAllTables()) {
            const bool expected = t.table == SMA_TABLE ? c.sameForSma : c.sameForOthers;
            EXPECT_EQ(vpdRecordKey(t, c.first) == vpdRecordKey(t, c.second), expected) << c.name << ", " << t.kind;
        }
}

// putVPD replaces a record exactly when the keys are equal: the rule stands once.
TEST(tableInfoTest, putVPDReplacesExactlyTheRecordsOfEqualKey)
{
    for (const keyCase_t& c : keyCases)
        for (const vpdTableInfo_t& t : vpdAllTables()) {
            scratch::resetDataDir();
            traceRecorder trace;
            vpdDB db;
            const loc_id_t first(c.first.getNetwork(), c.first.getPlane(), t.type, c.first.getFrame(),
                                 c.first.getCage(), c.first.getChip());
            const loc_id_t second(c.second.getNetwork(), c.second.getPlane(), t.type, c.second.getFrame(),
                                  c.second.getCage(), c.second.getChip());
            ASSERT_EQ(db.putVPD(first, recordAt(t, 7, first).data()), 0);
            ASSERT_EQ(db.putVPD(second, recordAt(t, 8, second).data()), 0);
            const std::size_t records = scratch::readFile(fileOf(t.path)).size() / t.recordSize;
            EXPECT_EQ(records, vpdRecordKey(t, first) == vpdRecordKey(t, second) ? 1u : 2u) << c.name << ", " << t.kind;
        }
}

// ---- Reader ---------------------------------------------------------------------

class tableReaderTest : public scratchTest {};

// Reads the whole table; the records as one byte string.
bytes_t readAll(vpdTableReader& reader, const vpdTableInfo_t& table)
{
    bytes_t all;
    while (const void* record = reader.next()) {
        const unsigned char* bytes = static_cast<const unsigned char*>(record);
        all.insert(all.end(), bytes, bytes + table.recordSize);
    }
    return all;
}

TEST_F(tableReaderTest, deliversEveryWholeRecordInFileOrderAndCountsTheStrayTail)
{
    // The tails are no record: one byte short of one, and a few bytes.
    for (const vpdTableInfo_t& t : vpdAllTables())
        for (const std::size_t tail : {std::size_t{0}, std::size_t{1}, t.recordSize - 1}) {
            const bytes_t records = scratch::concat({recordOf(t, 1), recordOf(t, 2), recordOf(t, 3)});
            scratch::writeFile(fileOf(t.path), scratch::concat({records, bytes_t(tail, 9)}));
            vpdTableReader reader(t);
            ASSERT_TRUE(reader.isOpen()) << reader.error();
            EXPECT_EQ(readAll(reader, t), records) << t.kind << ", tail " << tail;
            EXPECT_EQ(reader.next(), nullptr);
            EXPECT_FALSE(reader.readFailed());
            EXPECT_EQ(reader.records(), 3u);
            EXPECT_EQ(reader.strayBytes(), tail);
            EXPECT_STREQ(reader.error(), "");
        }
}

TEST_F(tableReaderTest, readsTablesLongerThanOneBufferRecordByRecord)
{
    // 3,000 SMA records are 480,000 bytes: records stand across the stream's reads.
    const vpdTableInfo_t& sma = *vpdTableOf(SMA_TABLE);
    bytes_t all;
    for (unsigned int i = 0; i < 3000; ++i)
        all = scratch::concat({all, recordOf(sma, static_cast<unsigned char>(i % 251), i)});
    scratch::writeFile(fileOf(sma.path), all);
    vpdTableReader reader(sma);
    EXPECT_EQ(readAll(reader, sma), all);
    EXPECT_EQ(reader.records(), 3000u);
    EXPECT_EQ(reader.strayBytes(), 0u);
}

TEST_F(tableReaderTest, readsTheOldGenerationWhenAsked)
{
    fillStore();
    for (const vpdTableInfo_t& t : vpdAllTables()) {
        vpdTableReader reader(t, true);
        EXPECT_EQ(readAll(reader, t), scratch::readFile(fileOf(t.oldPath))) << t.kind;
    }
}

TEST_F(tableReaderTest, anEmptyFileIsAnEmptyTable)
{
    const vpdTableInfo_t& bpa = *vpdTableOf(BPA_TABLE);
    scratch::writeFile(fileOf(bpa.path), bytes_t());
    vpdTableReader reader(bpa);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_FALSE(reader.readFailed());
    EXPECT_EQ(reader.records(), 0u);
    EXPECT_EQ(reader.strayBytes(), 0u);
}

TEST_F(tableReaderTest, refusesWhatIsNoTableFileAndSaysWhy)
{
    const vpdTableInfo_t& chassis = *vpdTableOf(CHASSIS_TABLE);
    const struct {
        const char* name;
        std::function<void()> make;
        const char* error;
    } cases[] = {
        {"missing", [] {}, "No such file or directory"},
        {"a directory", [&] { ASSERT_EQ(mkdir(chassis.path, 0755), 0); }, "Is a directory"},
        // Opened without waiting for a writer, then refused.
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(chassis.path, 0644), 0); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        scratch::resetDataDir();
        c.make();
        vpdTableReader reader(chassis);
        EXPECT_FALSE(reader.isOpen()) << c.name;
        EXPECT_STREQ(reader.error(), c.error) << c.name;
        EXPECT_EQ(reader.next(), nullptr) << c.name;
        EXPECT_EQ(reader.records(), 0u) << c.name;
    }
}

// ---- Replacement ----------------------------------------------------------------

class storeReplacementTest : public scratchTest {};

// What a fresh store makes of the directory, given the records to store: the
// generation that a commit must make exactly alike.
snapshot_t freshStoreOf(const std::function<void()>& prepare, std::size_t count)
{
    scratch::resetDataDir();
    prepare();
    {
        vpdDB db;
        for (const vpdTableInfo_t& t : vpdAllTables())
            for (std::size_t i = 0; i < count; ++i) {
                const bytes_t record = recordOf(t, 200, static_cast<unsigned int>(i));
                loc_id_t where;
                std::memcpy(&where, record.data(), sizeof where);
                if (db.putVPD(where, record.data()) != 0)
                    ADD_FAILURE() << "putVPD failed";
            }
    }
    return scratch::dataDirSnapshot();
}

TEST_F(storeReplacementTest, commitMakesTheTablesAndTheOldGenerationAsAFreshStoreDoes)
{
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::size_t records;
    } cases[] = {
        {"empty directory", [] {}, 2},
        {"tables and .old copies", fillStore, 2},
        // A table not there yet leaves its ".old" alone; the others become ".old".
        {"the BPA table missing",
         [] {
             fillStore();
             unlink(vpdTableOf(BPA_TABLE)->path);
         },
         2},
        {"no records at all", fillStore, 0},
        {"records of several writes", fillStore, 120},
    };
    for (const auto& c : cases) {
        const snapshot_t expected = freshStoreOf(c.prepare, c.records);
        scratch::resetDataDir();
        c.prepare();
        {
            vpdStoreReplacement replacement;
            ASSERT_TRUE(appendNewRecords(replacement, c.records)) << c.name << ": " << replacement.error();
            ASSERT_TRUE(replacement.commit()) << c.name << ": " << replacement.error();
            EXPECT_STREQ(replacement.error(), "");
        }
        EXPECT_EQ(scratch::dataDirSnapshot(), expected) << c.name;
    }
}

TEST_F(storeReplacementTest, newTablesGetTheModeOfTheStoresTables)
{
    const mode_t saved = umask(027);
    {
        vpdStoreReplacement replacement;
        EXPECT_TRUE(replacement.commit()) << replacement.error();
    }
    umask(saved);
    for (const vpdTableInfo_t& t : vpdAllTables()) {
        struct stat st;
        ASSERT_EQ(stat(t.path, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << t.kind;
    }
}

TEST_F(storeReplacementTest, withoutCommitEveryFileStaysAsItWasAndNothingIsLeft)
{
    fillStore();
    const snapshot_t before = scratch::dataDirSnapshot();
    {
        vpdStoreReplacement replacement;
        ASSERT_TRUE(appendNewRecords(replacement, 1000));
        EXPECT_GT(scratch::dataDirSnapshot().size(), before.size());  // the new tables are on their way
    }
    EXPECT_EQ(scratch::dataDirSnapshot(), before);
}

TEST_F(storeReplacementTest, leftoversOfAnInterruptedReplacementAreReplacedNeverWrittenThrough)
{
    snapshot_t expected = freshStoreOf(fillStore, 2);
    expected["victim"] = bytes_t(10, 7);
    scratch::resetDataDir();
    fillStore();
    const vpdTableInfo_t& sma = *vpdTableOf(SMA_TABLE);
    const vpdTableInfo_t& bpa = *vpdTableOf(BPA_TABLE);
    // A torn new table, a stale second name, and a ".new" that links to another file.
    scratch::writeFile(fileOf(sma.newPath), bytes_t(100, 5));
    scratch::writeFile(fileOf(sma.oldNewPath), bytes_t(50, 6));
    scratch::writeFile("victim", bytes_t(10, 7));
    ASSERT_EQ(symlink("victim", bpa.newPath), 0);

    {
        vpdStoreReplacement replacement;
        ASSERT_TRUE(appendNewRecords(replacement));
        ASSERT_TRUE(replacement.commit()) << replacement.error();
    }
    EXPECT_EQ(scratch::dataDirSnapshot(), expected);
}

// No file of this process may grow past the limit; SIGXFSZ is ignored, so a
// write across the limit writes what fits and the next one fails with EFBIG.
class fileSizeLimit {
public:
    explicit fileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~fileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    fileSizeLimit(const fileSizeLimit&) = delete;
    fileSizeLimit& operator=(const fileSizeLimit&) = delete;
    bool isApplied() const { return applied; }

private:
    rlimit saved;
    sighandler_t previousHandler;
    bool applied;
};

TEST_F(storeReplacementTest, aFullDiskStopsAtTheFirstFailedWriteAndChangesNothing)
{
    // Cases by the table that outgrows the limit first.
    for (const table_t full : {CHASSIS_TABLE, SMA_TABLE}) {
        scratch::resetDataDir();
        fillStore();
        const snapshot_t before = scratch::dataDirSnapshot();
        const vpdTableInfo_t& table = *vpdTableOf(full);
        {
            vpdStoreReplacement replacement;
            const fileSizeLimit limit(std::size_t{512} * 1024);
            ASSERT_TRUE(limit.isApplied());
            bool accepted = true;
            for (unsigned int i = 0; i < 4000 && accepted; ++i)
                accepted = replacement.append(table, recordOf(table, 200, i).data());
            accepted = accepted && replacement.commit();
            EXPECT_FALSE(accepted) << table.kind;
            const std::string error = replacement.error();
            EXPECT_EQ(error, std::string(table.kind) + " table: " + std::strerror(EFBIG));
            // Stopped: nothing further is taken, the first reason stays.
            EXPECT_FALSE(replacement.append(table, recordOf(table, 1).data()));
            EXPECT_FALSE(replacement.commit());
            EXPECT_EQ(replacement.error(), error);
        }
        EXPECT_EQ(scratch::dataDirSnapshot(), before) << table.kind;
    }
}

TEST_F(storeReplacementTest, aDirectoryOrTableThatCannotBeChangedFailsBeforeAnythingChanges)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the case needs tables of another owner: run as root";
    const struct {
        const char* name;
        mode_t directoryMode;
        const char* error;
    } cases[] = {
        // No new table can be made in the directory.
        {"unwritable directory", 0755, "data directory: Permission denied"},
        // New tables are made, but the live ones are not the user's to link to ".old".
        {"tables of another owner", 0777, "chassis table: Operation not permitted"},
    };
    for (const auto& c : cases) {
        scratch::resetDataDir();
        fillStore();
        ASSERT_EQ(chmod(scratch::dataDir().c_str(), c.directoryMode), 0);
        if (c.directoryMode == 0777) {
            FILE* setting = fopen("/proc/sys/fs/protected_hardlinks", "r");
            const int protectedLinks = setting != nullptr ? fgetc(setting) : EOF;
            if (setting != nullptr)
                fclose(setting);
            if (protectedLinks != '1')
                continue;  // links to another user's files are allowed here
        }
        const snapshot_t before = scratch::dataDirSnapshot();
        const std::string outcome = asNobody([] {
            vpdStoreReplacement replacement;
            if (!appendNewRecords(replacement) || !replacement.commit())
                return std::string(replacement.error());
            return std::string("committed");
        });
        if (unprivilegedRunImpossible(outcome))
            GTEST_SKIP() << outcome;
        EXPECT_EQ(outcome, c.error) << c.name;
        EXPECT_EQ(scratch::dataDirSnapshot(), before) << c.name;
    }
}

}  // namespace
