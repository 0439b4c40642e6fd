// The store's lifecycle: a fresh store moves the tables aside and starts three
// empty ones, a read-only store opens them as they are, and a table that cannot
// be opened ends the construction with one report and an int 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <syslog.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "scratchTables.h"
#include "syslogCapture.h"
#include "trace_sink.h"
#include "vpdDB.h"

namespace {

// The tables in the order the store opens them, with the stream each open reports.
struct tableFile_t {
    // Name within the data directory, without a path.
    const char* file;
    // The text that ends the report "Failed to open the ...".
    const char* stream;
};
// The order is part of the checks: an index below that of the failed table means opened before it.
// Putting the rows in another order breaks expectFreshStoreStoppedAt.
const tableFile_t TABLES[3] = {
    {scratch::CHASSIS_FILE, "chassisTbl"}, {scratch::BPA_FILE, "bpaTbl"}, {scratch::SMA_FILE, "smaTbl"}};

// Differs from the 1 that a failed constructor throws.
const int NOTHING_THROWN = -1;

std::string oldName(const char* file)
{
    return std::string(file) + ".old";
}

// Contents that tell the tables and their generations apart.
bytes_t contentOf(int table, int generation)
{
    // Length and byte value both depend on table and generation: contentOf(1, 1) is 111 bytes of
    // 0x21, while contentOf(1, 0) is 110 bytes of 0x20. A swapped, shortened or stale file
    // therefore never compares equal.
    return bytes_t(100 + static_cast<std::size_t>(table) * 10 + static_cast<std::size_t>(generation),
                   static_cast<unsigned char>(0x10 * (table + 1) + generation));
}

// The store is destroyed at the end of the try block, so callers look at the files after it is
// gone. Only an int is caught; an exception of another type goes on to googletest and fails the
// test.
int thrownByFreshStore()
{
    try {
        vpdDB store;
    } catch (int thrown) {
        return thrown;
    }
    return NOTHING_THROWN;
}

// The int selects the read-only constructor, which otherwise fails in the same way as the fresh
// one.
int thrownByReadOnlyStore(int read)
{
    try {
        vpdDB store(read);
    } catch (int thrown) {
        return thrown;
    }
    return NOTHING_THROWN;
}

struct stat statOf(const std::string& file)
{
    struct stat st;
    // EXPECT_EQ does not stop the function, so after a failed stat the caller gets zeros and not
    // random memory.
    std::memset(&st, 0, sizeof st);
    EXPECT_EQ(stat(scratch::path(file).c_str(), &st), 0) << file;
    return st;
}

timeval now()
{
    timeval t;
    gettimeofday(&t, nullptr);
    return t;
}

// Microseconds count only when the seconds are equal: 5 s 900000 us is not later than 6 s 100000
// us. Equal times pass, since a report can fall in the same microsecond as the reading before or
// after it.
bool notLater(const timeval& a, const timeval& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_usec <= b.tv_usec);
}

// Every field of a constructor's report.
void expectOpenFailureReport(const recordedReport& r, const char* stream, const timeval& before, const timeval& after)
{
    EXPECT_EQ(r.level, SOFTWARE_ERR);
    EXPECT_EQ(r.type, FORMATTED_MESG);
    EXPECT_EQ(r.entity, "vpdDB");
    EXPECT_EQ(r.location, 0u);
    EXPECT_EQ(r.port, 0u);
    EXPECT_EQ(r.application, "RTK_VPD");
    EXPECT_EQ(r.file, "vpdDB.cpp");
    EXPECT_EQ(r.version, "1.3");
    // Any line number will do, so edits to the store's source do not break the test.
    EXPECT_GT(r.line, 0u);
    EXPECT_EQ(r.host, vpd_hostname);
    EXPECT_EQ(r.tod, 0u);
    // The report's time must lie between two clock readings taken around the construction.
    EXPECT_TRUE(notLater(before, r.timestamp) && notLater(r.timestamp, after));
    EXPECT_EQ(r.bpaTimestamp, 0u);
    EXPECT_EQ(r.dataLength, 0u);
    // An open failure carries no data, so both the length and the pointer are empty.
    EXPECT_TRUE(r.dataIsNull);
    EXPECT_EQ(r.message, std::string("Failed to open the ") + stream);
}

// What a fresh store that failed at table `failed` leaves: the tables before it
// moved aside and created anew, empty; the tables after it moved aside and not
// created again. The failed table itself the caller checks.
void expectFreshStoreStoppedAt(int failed, const bytes_t (&original)[3])
{
    // With failed = 1, the chassis table exists again and is empty, while the SMA table exists
    // only under its old name. That holds only if all tables are moved before the first one that
    // fails is opened.
    for (int i = 0; i < 3; ++i) {
        if (i == failed)
            continue;
        SCOPED_TRACE(TABLES[i].file);
        EXPECT_EQ(scratch::readFile(oldName(TABLES[i].file)), original[i]);
        if (i < failed)
            EXPECT_EQ(scratch::readFile(TABLES[i].file), bytes_t());
        else
            EXPECT_FALSE(scratch::exists(TABLES[i].file));
    }
}

// Adds nothing to the scratch fixture but gives these tests a suite name of their own.
class lifecycleTest : public scratchTest {};

}  // namespace

TEST_F(lifecycleTest, freshStoreOnAnEmptyDirectoryCreatesThreeEmptyTables)
{
    {
        // The tables are checked while the store is still open, the directory listing only after
        // it is closed.
        vpdDB store;
        for (const tableFile_t& t : TABLES)
            EXPECT_EQ(scratch::readFile(t.file), bytes_t()) << t.file;
    }
    // Besides the three tables, a fresh store leaves the change file.
    EXPECT_EQ(scratch::namesIn(scratch::dataDir()),
              (std::vector<std::string>{"bpa_vpd.db", "chassis_vpd.db", "sma_vpd.db", scratch::CHANGE_FILE}));
    EXPECT_TRUE(trace.reports().empty());
}

TEST_F(lifecycleTest, freshStoreMovesEachTableToItsOldName)
{
    // Chassis and BPA have a table and an older copy; SMA only an older copy.
    for (int i = 0; i < 2; ++i)
        scratch::writeFile(TABLES[i].file, contentOf(i, 1));
    // The older copies are generation 0 and the tables generation 1, so the content of an .old
    // file tells whether it was replaced or left alone.
    for (int i = 0; i < 3; ++i)
        scratch::writeFile(oldName(TABLES[i].file), contentOf(i, 0));

    EXPECT_EQ(thrownByFreshStore(), NOTHING_THROWN);

    EXPECT_EQ(scratch::readFile(oldName(scratch::CHASSIS_FILE)), contentOf(0, 1));
    EXPECT_EQ(scratch::readFile(oldName(scratch::BPA_FILE)), contentOf(1, 1));
    EXPECT_EQ(scratch::readFile(oldName(scratch::SMA_FILE)), contentOf(2, 0)) << "no table, so the old copy stays";
    for (const tableFile_t& t : TABLES)
        EXPECT_EQ(scratch::readFile(t.file), bytes_t()) << t.file;
    EXPECT_EQ(scratch::namesIn(scratch::dataDir()).size(), 7u) << "six tables and the change file";
    EXPECT_TRUE(trace.reports().empty());
}

TEST_F(lifecycleTest, missingDataDirectoryFailsAtTheChassisTable)
{
    // A lambda without captures converts to a plain function pointer, which lets both constructors
    // share one signature.
    struct Case {
        const char* name;
        int (*construct)();
    } const cases[] = {
        {"fresh", &thrownByFreshStore},
        {"read-only", [] { return thrownByReadOnlyStore(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        // Removed again in each round, so the second constructor does not depend on what the first
        // one left.
        scratch::removeDataDir();
        // Fills the buffer to its last byte, without a terminator. The name found afterwards must
        // then come, terminator included, from this constructor and not from the previous round.
        std::memset(vpd_hostname, 'x', sizeof vpd_hostname);
        const timeval before = now();
        EXPECT_EQ(c.construct(), 1);
        const timeval after = now();
        // An ASSERT, because the next line reads the first report and must not run on an empty
        // list.
        ASSERT_EQ(trace.reports().size(), 1u);
        expectOpenFailureReport(trace.reports()[0], "chassisTbl", before, after);
        char host[256] = {};
        // The last byte is kept out of the call, so the name is terminated even if it was cut off.
        gethostname(host, sizeof host - 1);
        EXPECT_EQ(std::string(vpd_hostname), std::string(host)) << "the constructor fills the host name";
        struct stat st;
        EXPECT_NE(stat(scratch::dataDir().c_str(), &st), 0) << "nothing is created";
    }
}

// A table that cannot be moved to its ".old" name would otherwise be emptied
// where it stands and its records lost: the store leaves it alone and fails.
TEST_F(lifecycleTest, tableThatCannotBeMovedAsideIsNeitherOpenedNorEmptied)
{
    for (int failed = 0; failed < 3; ++failed) {
        SCOPED_TRACE(TABLES[failed].file);
        // Each round starts from an empty directory, otherwise the .old files and the blocker of
        // the previous table would change the outcome.
        scratch::resetDataDir();
        trace.clear();
        bytes_t original[3];
        for (int i = 0; i < 3; ++i) {
            original[i] = contentOf(i, 1);
            scratch::writeFile(TABLES[i].file, original[i]);
        }
        // A directory that is not empty cannot be replaced by a file.
        const std::string blocker = oldName(TABLES[failed].file);
        ASSERT_EQ(mkdir(scratch::path(blocker).c_str(), 0755), 0);
        // Makes the directory non-empty, and its content is compared later to show that the failed
        // move left the old name alone too.
        scratch::writeFile(blocker + "/keep", contentOf(failed, 0));

        const timeval before = now();
        EXPECT_EQ(thrownByFreshStore(), 1);
        const timeval after = now();

        ASSERT_EQ(trace.reports().size(), 1u);
        expectOpenFailureReport(trace.reports()[0], TABLES[failed].stream, before, after);
        // The table still stands under its own name with all its bytes.
        EXPECT_EQ(scratch::readFile(TABLES[failed].file), original[failed]);
        EXPECT_EQ(scratch::readFile(blocker + "/keep"), contentOf(failed, 0));
        expectFreshStoreStoppedAt(failed, original);
    }
}

TEST_F(lifecycleTest, readOnlyStoreWithoutBpaTableOpensOnlyTheChassisTable)
{
    scratch::writeFile(scratch::CHASSIS_FILE, contentOf(0, 1));
    scratch::writeFile(scratch::SMA_FILE, contentOf(2, 1));
    // Non-blocking, so that reading an empty queue returns an error and ends the loop below
    // instead of waiting forever.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts after the files were written, so only what the store does is recorded.
    ASSERT_GE(inotify_add_watch(watch, scratch::dataDir().c_str(), IN_OPEN | IN_CLOSE), 0);

    EXPECT_EQ(thrownByReadOnlyStore(0), 1);

    std::vector<std::pair<std::string, std::uint32_t>> events;
    // The buffer is read through inotify_event pointers and needs their alignment.
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = read(watch, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + got;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
            events.emplace_back(e->len > 0 ? e->name : "", e->mask);
            // Events vary in size: a fixed header is followed by len bytes of name, padding
            // included. Stepping by the header alone would land inside the name.
            p += sizeof(inotify_event) + e->len;
        }
    }
    close(watch);
    // A close without write access shows that the table was opened for reading only. The missing
    // BPA table yields no event, as there is no file to open.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {{scratch::CHASSIS_FILE, IN_OPEN},
                                                                         {scratch::CHASSIS_FILE, IN_CLOSE_NOWRITE}};
    EXPECT_EQ(events, expected) << "the chassis table is opened and closed again, the SMA table never opened";

    ASSERT_EQ(trace.reports().size(), 1u);
    EXPECT_EQ(trace.reports()[0].level, SOFTWARE_ERR);
    EXPECT_EQ(trace.reports()[0].entity, "vpdDB");
    EXPECT_EQ(trace.reports()[0].message, "Failed to open the bpaTbl");
    // A failed read-only store creates neither the missing table nor a change file.
    EXPECT_EQ(scratch::namesIn(scratch::dataDir()), (std::vector<std::string>{"chassis_vpd.db", "sma_vpd.db"}));
}

TEST_F(lifecycleTest, readOnlyStoreIsTheSameForEveryArgumentAndChangesNoFile)
{
    // Only the SMA table gets a real record, because it is the only one queried here. The other
    // two hold filler bytes, which opening them must accept.
    smaVPD sma;
    sma.setLocid(loc_id_t(1, 0, SMA, 12, 3, 0));
    const bytes_t original[3] = {contentOf(0, 1), contentOf(1, 1), scratch::bytesOf(sma)};
    // A fixed time far in the past, so that any write to a table would visibly move its
    // modification time.
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    for (int i = 0; i < 3; ++i) {
        scratch::writeFile(TABLES[i].file, original[i]);
        ASSERT_EQ(utimensat(AT_FDCWD, scratch::path(TABLES[i].file).c_str(), longAgo, 0), 0);
    }

    for (int argument : {0, 1, -7}) {
        SCOPED_TRACE(argument);
        trace.clear();
        {
            vpdDB store(argument);
            std::list<smaVPD> found;
            EXPECT_EQ(store.getSMAvpd(12, 3, 1, found), 0);
            EXPECT_EQ(found.size(), 1u);
            EXPECT_TRUE(trace.reports().empty());
            // The record is already in the table, so this is an attempt to replace it. It must
            // fail with exactly one report and leave the file as it was.
            EXPECT_EQ(store.putVPD(sma.getLocid(), &sma), -1) << "every write fails";
            ASSERT_EQ(trace.reports().size(), 1u);
            EXPECT_EQ(trace.reports()[0].message, "Failed to write to the smaTbl");
        }
        // Checked after the store is destroyed, so that anything still buffered would have reached
        // the files by now.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(TABLES[i].file);
            EXPECT_EQ(scratch::readFile(TABLES[i].file), original[i]);
            // The second element is the modification time; the first is the access time, which
            // reading may change.
            EXPECT_EQ(statOf(TABLES[i].file).st_mtime, longAgo[1].tv_sec);
        }
        EXPECT_EQ(scratch::namesIn(scratch::dataDir()).size(), 3u) << "no .old copy, no other file";
    }
}

// ---- The trace library of this build ------------------------------------------

TEST(traceStandInTest, passesTheMessageOnAsItStands)
{
    traceRecorder recorder;
    Traceit tracer;
    char entity[] = "vpdDB";
    char application[] = "RTK_VPD";
    char file[] = "vpdDB.cpp";
    char version[] = "1.3";
    char host[] = "fabric-mgmt";
    char data[] = "ab";
    // Used as a format, this would make a print function fetch arguments that were never passed,
    // and %n would write through one of them.
    char message[] = "%s%n";
    const timeval when = {12, 34};
    EXPECT_EQ(tracer.Trace(HARDWARE_ERR, UNFORMATTED_DATA, entity, loc_id_t(1, 0, CHASSIS, 12, 3, 0), 7, application,
                           file, version, 99, host, 5ULL, when, 6ULL, 2, data, message),
              0);
    ASSERT_EQ(recorder.reports().size(), 1u);
    const recordedReport& r = recorder.reports()[0];
    EXPECT_EQ(r.message, "%s%n");
    EXPECT_EQ(r.level, HARDWARE_ERR);
    EXPECT_EQ(r.type, UNFORMATTED_DATA);
    EXPECT_EQ(r.entity, "vpdDB");
    // The location arrives packed into a single integer.
    EXPECT_EQ(r.location, 0x2500C030u);
    EXPECT_EQ(r.port, 7u);
    EXPECT_EQ(r.application, "RTK_VPD");
    EXPECT_EQ(r.file, "vpdDB.cpp");
    EXPECT_EQ(r.version, "1.3");
    EXPECT_EQ(r.line, 99u);
    EXPECT_EQ(r.host, "fabric-mgmt");
    EXPECT_EQ(r.tod, 5u);
    EXPECT_EQ(r.timestamp.tv_sec, 12);
    EXPECT_EQ(r.timestamp.tv_usec, 34);
    EXPECT_EQ(r.bpaTimestamp, 6u);
    EXPECT_EQ(r.dataLength, 2u);
    EXPECT_FALSE(r.dataIsNull);
}

// While no program has installed a sink, reports go to syslog, at the priority
// of their most severe level, as one line each, the message never a format.
TEST(traceStandInTest, reportsWithoutASinkGoToSyslog)
{
    struct sinkless {
        // setTraceSink returns the sink it replaces. The destructor puts that one back even when
        // an ASSERT leaves the test early, so later tests do not lose their reports to syslog.
        traceSink_t before = setTraceSink(nullptr, nullptr);
        ~sinkless() { setTraceSink(before, nullptr); }
    } noSink;
    // The levels are bits that can be combined. WARNING | HARDWARE_ERR must come out as LOG_CRIT,
    // the more severe of the two, and a level without any bit as LOG_DEBUG.
    struct levelCase {
        unsigned int level;
        int priority;
    } cases[] = {
        {HARDWARE_ERR, LOG_CRIT},
        {SOFTWARE_ERR, LOG_ERR},
        {CONFIG_ERR, LOG_ERR},
        {USER_ERR, LOG_ERR},
        {WARNING, LOG_WARNING},
        {TRACE_NOTIFY, LOG_NOTICE},
        {STATUS_REPORT, LOG_INFO},
        {COMMENTS, LOG_DEBUG},
        {0, LOG_DEBUG},
        {WARNING | HARDWARE_ERR, LOG_CRIT},
        {TRACE_NOTIFY | SOFTWARE_ERR, LOG_ERR},
    };
    Traceit tracer;
    char entity[] = "getBPAvpd";
    char application[] = "RTK_VPD";
    // The percent signs must arrive unchanged, while the line break at the end is dropped, since
    // an entry is one line.
    char message[] = "100%s %n done\n";
    for (const levelCase& c : cases) {
        syslogCapture::clear();
        // File, version, host and data are null here. The line in syslog is made of the
        // application, the entity and the message.
        tracer.Trace(c.level, FORMATTED_MESG, entity, 0, 0, application, nullptr, nullptr, 1, nullptr, 0ULL, timeval{},
                     0ULL, 0, nullptr, message);
        ASSERT_EQ(syslogCapture::entries().size(), 1u) << "level " << c.level;
        // The priority is combined with the facility LOG_USER.
        EXPECT_EQ(syslogCapture::entries()[0].priority, LOG_USER | c.priority) << "level " << c.level;
        EXPECT_EQ(syslogCapture::entries()[0].text, "RTK_VPD getBPAvpd: 100%s %n done");
    }

    // The store's own reports reach syslog the same way, and a sink takes them from it.
    syslogCapture::clear();
    // Without the directory, construction fails at its first table and makes exactly one report.
    scratch::removeDataDir();
    EXPECT_EQ(thrownByFreshStore(), 1);
    ASSERT_EQ(syslogCapture::entries().size(), 1u);
    EXPECT_EQ(syslogCapture::entries()[0].priority, LOG_USER | LOG_ERR);
    // rfind with position 0 matches only at the start, so this checks the beginning of the line
    // and leaves the table name open.
    EXPECT_EQ(syslogCapture::entries()[0].text.rfind("RTK_VPD vpdDB: Failed to open the ", 0), 0u)
        << syslogCapture::entries()[0].text;

    // Declared after noSink and so destroyed before it, which means the previous sink is restored
    // last.
    traceRecorder recorder;
    syslogCapture::clear();
    EXPECT_EQ(thrownByReadOnlyStore(1), 1);
    EXPECT_EQ(recorder.reports().size(), 1u);
    EXPECT_TRUE(syslogCapture::entries().empty()) << "a sink takes the report from syslog";
}
