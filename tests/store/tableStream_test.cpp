// The table stream on its own: whole records in file order across every refill of
// its buffer, never a trailing partial record, the file as it is now after each
// rewind, and a read error that ends the scan.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "scratchTables.h"
#include "tableStream.h"

namespace {

// Record i of a test table: every byte tells the record and its place in it.
bytes_t patternTable(std::size_t recordSize, std::size_t records, std::size_t tailBytes)
{
    bytes_t bytes(recordSize * records + tailBytes);
    for (std::size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<unsigned char>((at / recordSize) * 7 + at % recordSize);
    return bytes;
}

// Reads records until the stream gives none; checks each against the file's bytes.
std::size_t scanAndCompare(tableStream& table, const bytes_t& file, std::size_t recordSize)
{
    std::size_t records = 0;
    table.rewind();
    while (const char* record = table.nextRecord(recordSize)) {
        EXPECT_EQ(std::memcmp(record, file.data() + records * recordSize, recordSize), 0) << "record " << records;
        ++records;
    }
    return records;
}

struct tableCase_t {
    std::size_t recordSize;
    std::size_t records;
    std::size_t tailBytes;
};

class tableStreamTest : public scratchTest, public ::testing::WithParamInterface<tableCase_t> {};

std::string nameOf(const tableCase_t& c)
{
    return "size" + std::to_string(c.recordSize) + "_records" + std::to_string(c.records) + "_tail" +
           std::to_string(c.tailBytes);
}

// "size160_records2000_tail80", in the test list and in a failure's parameter line.
std::string caseName(const ::testing::TestParamInfo<tableCase_t>& info)
{
    return nameOf(info.param);
}
void PrintTo(const tableCase_t& c, std::ostream* os)
{
    *os << nameOf(c);
}

// Scans of one file at a time, in the fixture's empty data directory.
class tableStreamScanTest : public scratchTest {};

}  // namespace

// Sizes of the three records, tables from empty to several buffers long, tails of
// none, one byte and one record less one byte.
INSTANTIATE_TEST_SUITE_P(records, tableStreamTest,
                         ::testing::Values(tableCase_t{160, 0, 0}, tableCase_t{160, 0, 159}, tableCase_t{160, 1, 0},
                                           tableCase_t{160, 2000, 0}, tableCase_t{160, 2000, 80},
                                           tableCase_t{1508, 300, 1}, tableCase_t{1508, 300, 1507},
                                           tableCase_t{2284, 1, 2283}, tableCase_t{2284, 200, 0},
                                           tableCase_t{2284, 200, 100}),
                         caseName);

TEST_P(tableStreamTest, deliversEveryWholeRecordOnceAndNoPartialOne)
{
    const tableCase_t c = GetParam();
    const bytes_t file = patternTable(c.recordSize, c.records, c.tailBytes);
    scratch::writeFile("table.db", file);
    tableStream table;
    ASSERT_TRUE(table.openReadOnly(scratch::path("table.db").c_str()));
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(scanAndCompare(table, file, c.recordSize), c.records) << "pass " << pass;
        EXPECT_TRUE(table.atEnd());
        EXPECT_FALSE(table.readFailed());
    }
}

TEST_F(tableStreamScanTest, aRewindAfterAnEarlyStopReadsFromTheFirstRecordAgain)
{
    const bytes_t file = patternTable(1508, 100, 0);
    scratch::writeFile("table.db", file);
    tableStream table;
    ASSERT_TRUE(table.openReadOnly(scratch::path("table.db").c_str()));
    table.rewind();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(table.nextRecord(1508), nullptr);
    EXPECT_EQ(scanAndCompare(table, file, 1508), 100u);
}

TEST_F(tableStreamScanTest, eachRewindReadsTheFileAsItIsNow)
{
    bytes_t file = patternTable(160, 500, 0);
    scratch::writeFile("table.db", file);
    tableStream table;
    ASSERT_TRUE(table.openReadOnly(scratch::path("table.db").c_str()));
    EXPECT_EQ(scanAndCompare(table, file, 160), 500u);

    // Another writer changes the first record and adds two: the next scan sees both.
    file = patternTable(160, 502, 0);
    file[0] ^= 0xFF;
    scratch::writeFile("table.db", file);
    EXPECT_EQ(scanAndCompare(table, file, 160), 502u);
}

TEST_F(tableStreamScanTest, aWriteIsOnFileAtOnceAndTheNextScanReadsIt)
{
    tableStream table;
    ASSERT_TRUE(table.openFresh(scratch::path("table.db").c_str()));
    const bytes_t file = patternTable(160, 3, 0);
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(table.writeRecord(static_cast<std::int64_t>(i * 160), file.data() + i * 160, 160));
    EXPECT_EQ(scratch::readFile("table.db"), file);
    EXPECT_EQ(scanAndCompare(table, file, 160), 3u);
}

TEST_F(tableStreamScanTest, aReadErrorEndsTheScanWithoutTheEndOfFile)
{
    // A directory opens for reading, but every read of it fails.
    ASSERT_EQ(mkdir(scratch::path("table.db").c_str(), 0755), 0);
    tableStream table;
    ASSERT_TRUE(table.openReadOnly(scratch::path("table.db").c_str()));
    table.rewind();
    EXPECT_EQ(table.nextRecord(160), nullptr);
    EXPECT_TRUE(table.readFailed());
    EXPECT_FALSE(table.atEnd());
    EXPECT_EQ(table.nextRecord(160), nullptr);  // the failure holds until the next rewind
}
