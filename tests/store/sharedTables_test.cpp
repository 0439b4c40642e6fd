// Programs that share the tables: stores that follow their tables when a load, a
// restore or a fresh store of another process puts new files in their place; the
// change file beside the tables in every state it can be found in; a writer killed
// in the middle of a store; and programs that take no part in the change counters.
//
// Whether a reader scans without a lock shows in whether it waits for a lock that
// another process holds on the table: a lock-free reader answers at once, one that
// locks waits out the wait limit (shortened here to 200 ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <list>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "changeFile.h"
#include "childProcess.h"
#include "scratchTables.h"
#include "tableModel.h"
#include "tableSystem.h"
#include "unprivilegedChild.h"
#include "vpdTables.h"

namespace {

const long WAIT_LIMIT_MS = 200;

loc_id_t chipAt(unsigned int frame, unsigned int chip)
{
    return loc_id_t(0, 0, SMA, frame, 0, chip);
}

// The record of a chip: its content is named by its frame and chip, so any reader
// can tell a record from another one.
bytes_t chipRecord(unsigned int frame, unsigned int chip)
{
    return tableModel::filledRecord(SMA_KIND, chipAt(frame, chip), 100 * frame + chip);
}

int storeChip(vpdDB& db, unsigned int frame, unsigned int chip)
{
    return tableModel::store(db, chipAt(frame, chip), chipRecord(frame, chip));
}

// The chips of the frame (cage 0) that a store answers with, or -1 when one of
// them is not the record of its chip.
int chipsSeen(vpdDB& db, unsigned int frame)
{
    std::list<smaVPD> found;
    db.getSMAvpd(frame, 0, 1, found);
    db.getSMAvpd(frame, 0, 2, found);
    for (const smaVPD& r : found)
        if (scratch::bytesOf(r) != chipRecord(frame, r.getLocid().getChip()))
            return -1;
    return static_cast<int>(found.size());
}

// The frames of the whole records in the SMA table file, one entry per record.
std::vector<unsigned int> framesOnFile(const std::string& file)
{
    std::vector<unsigned int> frames;
    for (const bytes_t& r : tableModel::wholeRecords(SMA_KIND, scratch::readFile(file)))
        frames.push_back(loc_id_t(tableModel::wordAt(r, 0)).getFrame());
    return frames;
}

std::vector<unsigned int> repeated(unsigned int frame, std::size_t times)
{
    return std::vector<unsigned int>(times, frame);
}

std::vector<unsigned int> joined(std::vector<unsigned int> a, const std::vector<unsigned int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A process that holds a lock on the whole file, as a store in the middle of its
// operation does, until the object goes.
class lockHolder {
public:
    lockHolder(const std::string& path, short type) : pid(-1), release{-1, -1}
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            alarm(60);
            const int fd = ::open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
            struct flock lock = {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            const bool locked = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
            char go = locked ? 'L' : 'N';
            if (!sendAll(ready[1], go))
                _exit(3);
            receiveAll(release[0], go);
            _exit(0);
        }
        char answer = 'N';
        held = pid > 0 && receiveAll(ready[0], answer) && answer == 'L';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~lockHolder()
    {
        if (pid > 0) {
            sendAll(release[1], 'G');
            exitStatusOf(pid);
        }
        ::close(release[0]);
        ::close(release[1]);
    }
    lockHolder(const lockHolder&) = delete;
    lockHolder& operator=(const lockHolder&) = delete;
    bool held = false;

private:
    pid_t pid;
    int release[2];
};

// Milliseconds that the query of frame 1 takes; -1 when the answer is wrong.
double queryMilliseconds(vpdDB& reader, int expectedChips)
{
    const auto start = std::chrono::steady_clock::now();
    const int seen = chipsSeen(reader, 1);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return seen == expectedChips ? ms : -1;
}

// The same while another process holds the SMA table's exclusive lock, as a
// store in flight does.
double queryMillisecondsBesideAStore(vpdDB& reader, int expectedChips)
{
    const lockHolder holder(scratch::path(SMA_KIND.file), F_WRLCK);
    return holder.held ? queryMilliseconds(reader, expectedChips) : -1;
}

bool waitedForTheLock(double ms)
{
    return ms >= WAIT_LIMIT_MS - 1;
}

changeBlock_t changeBlockOnFile()
{
    changeBlock_t block;
    std::memset(&block, 0, sizeof block);
    const bytes_t bytes = scratch::readFile(scratch::CHANGE_FILE);
    std::memcpy(&block, bytes.data(), std::min(bytes.size(), sizeof block));
    return block;
}

bool changeFileWhole()
{
    const bytes_t bytes = scratch::readFile(scratch::CHANGE_FILE);
    return bytes.size() >= sizeof(changeBlock_t) && std::memcmp(bytes.data(), "VPDCHG1\n", 8) == 0;
}

class sharedTablesTest : public scratchTest {
protected:
    void SetUp() override
    {
        scratchTest::SetUp();
        tableSystem.lockWaitMilliseconds = WAIT_LIMIT_MS;
    }
    void TearDown() override { tableSystem = systemCalls; }
};

// ---- The change file ---------------------------------------------------------------

struct changeFileCase_t {
    const char* name;
    std::function<void()> spoil;
    bool readersLockFree;   // readers rely on the file as it was left
    bool wholeAfterAStore;  // there and whole after the next store of the open writer
    bool lockFreeAfterNew;  // a new fresh store leaves it for readers to rely on
};

void cutChangeFile(off_t size)
{
    ASSERT_EQ(::truncate(scratch::path(scratch::CHANGE_FILE).c_str(), size), 0);
}

TEST_F(sharedTablesTest, readersRelyOnTheChangeFileOnlyWhereItIsWholeAndEveryWriterCanCount)
{
    const changeFileCase_t cases[] = {
        {"whole", [] {}, true, true, true},
        {"missing", [] { ASSERT_EQ(::unlink(scratch::path(scratch::CHANGE_FILE).c_str()), 0); }, false, false, true},
        {"damaged", [] { scratch::writeFile(scratch::CHANGE_FILE, bytes_t(64, 0xFF)); }, false, true, true},
        {"cut short", [] { cutChangeFile(10); }, false, true, true},
        {"empty", [] { cutChangeFile(0); }, false, true, true},
        {"longer", [] { cutChangeFile(4096); }, true, true, true},
        {"not writable for the table's writers",
         [] { ASSERT_EQ(::chmod(scratch::path(scratch::CHANGE_FILE).c_str(), 0444), 0); }, false, true, false},
    };
    for (const changeFileCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        scratch::resetDataDir();
        std::unique_ptr<vpdDB> writer(new vpdDB());
        ASSERT_EQ(storeChip(*writer, 1, 0), 0);
        ASSERT_TRUE(changeFileWhole()) << "the fresh store made it";
        c.spoil();
        {
            vpdDB reader(0);
            const double ms = queryMillisecondsBesideAStore(reader, 1);
            ASSERT_GE(ms, 0) << "the answer of the store's records";
            EXPECT_EQ(waitedForTheLock(ms), !c.readersLockFree) << ms << " ms";
        }
        EXPECT_EQ(storeChip(*writer, 1, 1), 0) << "a store never fails for the change file of a root writer";
        EXPECT_EQ(scratch::exists(scratch::CHANGE_FILE) && changeFileWhole(), c.wholeAfterAStore);
        EXPECT_EQ(framesOnFile(SMA_KIND.file), repeated(1, 2));

        writer.reset(new vpdDB());
        ASSERT_EQ(storeChip(*writer, 1, 4), 0);
        vpdDB reader(0);
        const double ms = queryMillisecondsBesideAStore(reader, 1);
        ASSERT_GE(ms, 0);
        EXPECT_EQ(waitedForTheLock(ms), !c.lockFreeAfterNew) << ms << " ms";
        const changeBlock_t block = changeBlockOnFile();
        for (std::uint32_t counter : block.counters)
            EXPECT_EQ(counter % 2, 0u) << "no store is writing";
    }
}

TEST_F(sharedTablesTest, aWriterKilledInItsWriteLeavesReadersLockingUntilTheNextStore)
{
    vpdDB writer;
    ASSERT_EQ(storeChip(writer, 1, 0), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed in the middle of the write of its record, after it counted it.
        tableSystem.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
            raise(SIGKILL);
            return -1;
        };
        storeChip(writer, 1, 1);
        _exit(0);
    }
    ASSERT_EQ(exitStatusOf(child), 128 + SIGKILL);
    const unsigned int smaSlot = SMA_TABLE;
    EXPECT_EQ(changeBlockOnFile().counters[smaSlot] % 2, 1u) << "left odd";

    vpdDB reader(0);
    const double ms = queryMillisecondsBesideAStore(reader, 1);
    ASSERT_GE(ms, 0) << "readers lock and answer from the records on file";
    EXPECT_TRUE(waitedForTheLock(ms)) << ms << " ms";
    EXPECT_EQ(chipsSeen(reader, 1), 1) << "the dead writer's lock is gone: no wait";

    ASSERT_EQ(storeChip(writer, 1, 1), 0);
    EXPECT_EQ(changeBlockOnFile().counters[smaSlot] % 2, 0u) << "the next store mends it";
    const double after = queryMillisecondsBesideAStore(reader, 2);
    ASSERT_GE(after, 0);
    EXPECT_FALSE(waitedForTheLock(after)) << after << " ms";
}

// As an unprivileged user: a data directory that it may not write, with a change
// file or without one. Nothing is created, every answer is right, and the readers
// lock only where there is no change file.
TEST_F(sharedTablesTest, aReadOnlyDataDirectoryIsReadWithTheChangeFileItHasOrWithLocks)
{
    for (const bool withChangeFile : {true, false}) {
        SCOPED_TRACE(withChangeFile ? "with a change file" : "without one");
        scratch::resetDataDir();
        {
            vpdDB writer;
            ASSERT_EQ(storeChip(writer, 1, 0), 0);
        }
        if (!withChangeFile) {
            ASSERT_EQ(::unlink(scratch::path(scratch::CHANGE_FILE).c_str()), 0);
        }
        const lockHolder storeInFlight(scratch::path(SMA_KIND.file), F_WRLCK);
        ASSERT_TRUE(storeInFlight.held);
        const std::string result = asNobody([&]() -> std::string {
            vpdDB reader(0);
            const double ms = queryMilliseconds(reader, 1);
            if (ms < 0)
                return "wrong answer";
            if (waitedForTheLock(ms) == withChangeFile)
                return "waited " + std::to_string(ms) + " ms";
            return "";
        });
        if (unprivilegedRunImpossible(result))
            GTEST_SKIP() << result;
        EXPECT_EQ(result, "");
        EXPECT_EQ(scratch::exists(scratch::CHANGE_FILE), withChangeFile) << "nothing made";
    }
}

// ---- Programs that take no part ------------------------------------------------------

TEST_F(sharedTablesTest, programsThatTakeNoPartAreFollowedAndTheirLocksHonoured)
{
    vpdDB writer;
    vpdDB reader(0);
    ASSERT_EQ(storeChip(writer, 1, 0), 0);

    // An older program's reader holds a shared lock over its scan: a store waits
    // for it, as it always did.
    {
        const lockHolder olderScan(scratch::path(SMA_KIND.file), F_RDLCK);
        ASSERT_TRUE(olderScan.held);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(storeChip(writer, 1, 1), 0);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(waitedForTheLock(ms)) << ms << " ms";
    }

    // A program that moves the table aside and puts another file in its place, by
    // renames of its own and without a word in the change file: a store moves to
    // the new file at once, and tells the readers, which follow from then on.
    const std::string live = scratch::path(SMA_KIND.file);
    ASSERT_EQ(::rename(live.c_str(), (live + ".old").c_str()), 0);
    scratch::writeFile(SMA_KIND.file, chipRecord(2, 0));
    ASSERT_EQ(storeChip(writer, 2, 1), 0);
    EXPECT_EQ(framesOnFile(SMA_KIND.file), repeated(2, 2));
    EXPECT_EQ(framesOnFile(std::string(SMA_KIND.file) + ".old"), repeated(1, 2));
    EXPECT_EQ(chipsSeen(reader, 2), 2);
    EXPECT_EQ(chipsSeen(reader, 1), 0);

    // Where the name is missing, each store keeps the file it has.
    ASSERT_EQ(::unlink(live.c_str()), 0);
    EXPECT_EQ(chipsSeen(reader, 2), 2);
    EXPECT_EQ(storeChip(writer, 2, 4), 0);
    EXPECT_EQ(chipsSeen(reader, 2), 3);
}

// ---- Following the tables across a load, a restore and a fresh store -----------------

// A child process that runs one step per command it is sent and answers each with an int.
class worker {
public:
    explicit worker(const std::function<int(int)>& step) : pid(-1), commands{-1, -1}, answers{-1, -1}
    {
        if (pipe(commands) != 0 || pipe(answers) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            alarm(60);
            ::close(commands[1]);  // the parent's end: its close ends the loop
            int command = 0;
            while (receiveAll(commands[0], command))
                if (!sendAll(answers[1], step(command)))
                    _exit(3);
            _exit(0);
        }
    }
    ~worker()
    {
        // Children forked later hold the write end too, so workers go in reverse order.
        for (int fd : {commands[0], commands[1], answers[0], answers[1]})
            ::close(fd);
        if (pid > 0)
            exitStatusOf(pid);
    }
    worker(const worker&) = delete;
    worker& operator=(const worker&) = delete;

    // The answer to the command, or -99 when the worker did not answer.
    int ask(int command)
    {
        int answer = -99;
        if (!sendAll(commands[1], command) || !receiveAll(answers[0], answer))
            return -99;
        return answer;
    }

private:
    pid_t pid;
    int commands[2];
    int answers[2];
};

// Replaces the whole store with the chips of the frame (a load), or with the ".old"
// generation of the SMA table (a restore).
bool replaceStore(unsigned int frame, unsigned int chips, bool restore)
{
    vpdStoreReplacement replacement;
    const vpdTableInfo_t& sma = *vpdTableOf(SMA_TABLE);
    if (restore) {
        vpdTableReader old(sma, true);
        while (const void* record = old.next()) {
            if (!replacement.append(sma, record))
                return false;
        }
    }
    for (unsigned int chip = 0; chip < chips; ++chip) {
        const bytes_t record = chipRecord(frame, chip);
        if (!replacement.append(sma, record.data()))
            return false;
    }
    return replacement.commit();
}

TEST_F(sharedTablesTest, aCollectorAndAReaderFollowTheTablesAcrossALoadARestoreAndAFreshStore)
{
    tableSystem = systemCalls;
    // The collector's store is made before everything else; a command stores the
    // chips 0 to 3 of the frame it names. The reader's command counts the chips
    // of the frame it names.
    worker collector([](int frame) {
        static vpdDB db;
        for (unsigned int chip = 0; chip < 4; ++chip)
            if (storeChip(db, static_cast<unsigned int>(frame), chip) != 0)
                return -1;
        return 0;
    });
    ASSERT_EQ(collector.ask(1), 0);
    worker reader([](int frame) {
        static vpdDB db(0);
        return chipsSeen(db, static_cast<unsigned int>(frame));
    });
    ASSERT_EQ(reader.ask(1), 4);
    const std::string oldFile = std::string(SMA_KIND.file) + ".old";

    // A load of frame 2: the collector's next stores land in the loaded table.
    ASSERT_TRUE(replaceStore(2, 8, false));
    ASSERT_EQ(collector.ask(3), 0);
    EXPECT_EQ(framesOnFile(SMA_KIND.file), joined(repeated(2, 8), repeated(3, 4)));
    EXPECT_EQ(framesOnFile(oldFile), repeated(1, 4));
    EXPECT_EQ(reader.ask(1), 0);
    EXPECT_EQ(reader.ask(2), 8);
    EXPECT_EQ(reader.ask(3), 4);

    // A restore brings frame 1 back, with frame 5 added: the stores follow again.
    ASSERT_TRUE(replaceStore(5, 2, true));
    ASSERT_EQ(collector.ask(4), 0);
    EXPECT_EQ(framesOnFile(SMA_KIND.file), joined(joined(repeated(1, 4), repeated(5, 2)), repeated(4, 4)));
    EXPECT_EQ(framesOnFile(oldFile), joined(repeated(2, 8), repeated(3, 4)));
    EXPECT_EQ(reader.ask(1), 4);
    EXPECT_EQ(reader.ask(3), 0);
    EXPECT_EQ(reader.ask(4), 4);

    // A fresh store of this process empties the tables under both.
    {
        vpdDB fresh;
    }
    EXPECT_EQ(reader.ask(1), 0);
    ASSERT_EQ(collector.ask(6), 0);
    EXPECT_EQ(framesOnFile(SMA_KIND.file), repeated(6, 4));
    EXPECT_EQ(reader.ask(6), 4);
    EXPECT_EQ(reader.ask(4), 0);

    // One more load, and a thousand stores after it: every one is in the live table.
    ASSERT_TRUE(replaceStore(2, 8, false));
    long stored = 0;
    for (int frame = 10; frame < 260; ++frame)
        if (collector.ask(frame) == 0)
            stored += 4;
    const std::vector<unsigned int> frames = framesOnFile(SMA_KIND.file);
    const long inLiveTable = std::count_if(frames.begin(), frames.end(), [](unsigned int f) { return f >= 10; });
    std::cout << "the collector's stores after a load: " << stored << ", " << inLiveTable
              << " of them in the live table" << std::endl;
    EXPECT_EQ(stored, 1000);
    EXPECT_EQ(inLiveTable, stored);
    EXPECT_EQ(reader.ask(259), 4);
}

}  // namespace
