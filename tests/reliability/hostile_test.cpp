// Table files that no store wrote: random bytes, truncated files, lengths that
// are not a multiple of the record size, records with every gap and terminator
// byte set, texts without any NUL, 0xFF everywhere. Every query, the dump and
// putVPD run on them without a fault and give what the whole records of the file
// give; a store replaces the first record of its location or lands right behind
// the last whole record.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "occurrences.h"
#include "scratchTables.h"
#include "tableModel.h"

namespace {

typedef std::vector<std::pair<std::size_t, std::size_t>> ranges_t;  // (offset, length)

// Every text byte of a record: the FRU stanzas and the type-model-serial with
// their terminator bytes, and the timestamp.
ranges_t textRanges(const tableKind_t& kind)
{
    ranges_t texts = {{kind.mtmsAt, recordLayout::MTMS_SIZE}, {kind.timestampAt, recordLayout::TIMESTAMP_SIZE}};
    for (std::size_t at : kind.layout().stanzas)
        texts.push_back({at, recordLayout::FRU_SIZE});
    return texts;
}

ranges_t gaps(const tableKind_t& kind)
{
    ranges_t at;
    for (const recordLayout::range_t& gap : kind.layout().gaps)
        at.push_back({gap.offset, gap.size});
    return at;
}

// The terminator bytes (the last byte of each text field) and the gaps.
std::vector<std::size_t> terminatorsAndGaps(const tableKind_t& kind)
{
    std::vector<std::size_t> at = kind.layout().terminators();
    for (const auto& gap : gaps(kind))
        for (std::size_t i = 0; i < gap.second; ++i)
            at.push_back(gap.first + i);
    return at;
}

bytes_t randomBytes(std::size_t count, unsigned int seed)
{
    std::mt19937 rng(seed);
    bytes_t bytes(count);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

loc_id_t locationFor(const tableKind_t& kind, unsigned int frame, unsigned int cage, unsigned int chip)
{
    return loc_id_t(frame % 8, 0, kind.type, frame, cage, chip);
}

bytes_t filledRecords(const tableKind_t& kind, unsigned int count)
{
    std::vector<bytes_t> records;
    for (unsigned int i = 0; i < count; ++i)
        records.push_back(tableModel::filledRecord(kind, locationFor(kind, 1 + i, i % 3, i % 8), i));
    return scratch::concat(records);
}

bytes_t withEveryGapAndTerminatorSet(const tableKind_t& kind)
{
    bytes_t file = filledRecords(kind, 3);
    for (std::size_t record = 0; record < 3; ++record)
        for (std::size_t at : terminatorsAndGaps(kind))
            file[record * kind.size + at] = 0xFF;
    return file;
}

// Every text byte, terminators included, and the gap a printable 'A'.
bytes_t withTextsWithoutNul(const tableKind_t& kind)
{
    bytes_t file = filledRecords(kind, 2);
    for (std::size_t record = 0; record < 2; ++record) {
        ranges_t fill = textRanges(kind);
        const ranges_t g = gaps(kind);
        fill.insert(fill.end(), g.begin(), g.end());
        for (const auto& range : fill)
            std::fill_n(file.begin() + static_cast<long>(record * kind.size + range.first), range.second, 'A');
    }
    return file;
}

bytes_t withDuplicateLocations(const tableKind_t& kind)
{
    const loc_id_t twice = locationFor(kind, 7, 2, 1);
    return scratch::concat({tableModel::filledRecord(kind, twice, 1),
                            tableModel::filledRecord(kind, locationFor(kind, 8, 0, 0), 2),
                            tableModel::filledRecord(kind, twice, 3)});
}

struct hostileFile_t {
    const char* name;
    bytes_t (*make)(const tableKind_t& kind);
};

const hostileFile_t HOSTILE_FILES[] = {
    {"empty", [](const tableKind_t&) { return bytes_t(); }},
    {"oneByte", [](const tableKind_t&) { return bytes_t{0x5A}; }},
    {"oneByteShortOfARecord", [](const tableKind_t& k) { return randomBytes(k.size - 1, 1); }},
    {"oneRandomRecord", [](const tableKind_t& k) { return randomBytes(k.size, 2); }},
    {"randomRecordsAndATail", [](const tableKind_t& k) { return randomBytes(3 * k.size + 77, 3); }},
    {"manyRandomRecords", [](const tableKind_t& k) { return randomBytes(20 * k.size, 4); }},
    {"allFF", [](const tableKind_t& k) { return bytes_t(5 * k.size + 9, 0xFF); }},
    {"allZero", [](const tableKind_t& k) { return bytes_t(4 * k.size, 0x00); }},
    {"everyGapAndTerminatorSet", withEveryGapAndTerminatorSet},
    {"textsWithoutNul", withTextsWithoutNul},
    {"truncatedInARecord",
     [](const tableKind_t& k) {
         bytes_t f = filledRecords(k, 3);
         f.resize(2 * k.size + k.size / 2);
         return f;
     }},
    {"duplicateLocations", withDuplicateLocations},
};

struct hostileCase_t {
    const tableKind_t* kind;
    const hostileFile_t* file;
};

void PrintTo(const hostileCase_t& c, std::ostream* os)
{
    *os << c.kind->name << " table, " << c.file->name;
}

std::string hostileCaseName(const ::testing::TestParamInfo<hostileCase_t>& info)
{
    return std::string(info.param.kind->name) + "_" + info.param.file->name;
}

std::vector<hostileCase_t> hostileCases()
{
    std::vector<hostileCase_t> cases;
    for (const tableKind_t* kind : ALL_KINDS)
        for (const hostileFile_t& file : HOSTILE_FILES)
            cases.push_back({kind, &file});
    return cases;
}

// A location of the kind's type whose key no whole record of the file has.
loc_id_t unusedLocation(const tableKind_t& kind, const bytes_t& file)
{
    std::vector<std::uint32_t> keys;
    for (const bytes_t& r : tableModel::wholeRecords(kind, file))
        keys.push_back(tableModel::keyOf(kind, tableModel::wordAt(r, 0)));
    for (unsigned int frame = 0;; ++frame) {
        const loc_id_t where = locationFor(kind, frame, 5, 3);
        if (std::find(keys.begin(), keys.end(), tableModel::keyOf(kind, where.toInt())) == keys.end())
            return where;
    }
}

class hostileTableTest : public scratchTest, public ::testing::WithParamInterface<hostileCase_t> {};

TEST_P(hostileTableTest, queriesDumpAndStoresFollowTheWholeRecords)
{
    const tableKind_t& kind = *GetParam().kind;
    const bytes_t hostile = GetParam().file->make(kind);
    vpdDB db;
    scratch::writeFile(kind.file, hostile);  // the same file, which the fresh store holds open
    tableModel::expectQueriesMatchFile(db, kind, hostile);
    {
        vpdDB reader(0);
        tableModel::expectQueriesMatchFile(reader, kind, hostile);
        const loc_id_t where = unusedLocation(kind, hostile);
        EXPECT_EQ(tableModel::store(reader, where, tableModel::filledRecord(kind, where, 5)), -1);
        EXPECT_EQ(scratch::readFile(kind.file), hostile) << "a read-only store changed the file";
    }

    // A store of the location of the last whole record replaces the first record
    // with that location, in place; the rest of the file keeps every byte.
    bytes_t expected = hostile;
    const std::vector<bytes_t> records = tableModel::wholeRecords(kind, hostile);
    if (!records.empty()) {
        loc_id_t where(tableModel::wordAt(records.back(), 0));
        where.setType(kind.type);
        const bytes_t replacement = tableModel::filledRecord(kind, where, 77);
        std::size_t first = 0;
        while (tableModel::keyOf(kind, tableModel::wordAt(records[first], 0)) != tableModel::keyOf(kind, where.toInt()))
            ++first;
        std::copy(replacement.begin(), replacement.end(), expected.begin() + static_cast<long>(first * kind.size));
        EXPECT_EQ(tableModel::store(db, where, replacement), 0);
        EXPECT_EQ(scratch::readFile(kind.file), expected);
    }

    // A new location lands right behind the last whole record, over any stray bytes.
    const loc_id_t fresh = unusedLocation(kind, expected);
    const bytes_t added = tableModel::filledRecord(kind, fresh, 78);
    expected.resize(records.size() * kind.size);
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(tableModel::store(db, fresh, added), 0);
    EXPECT_EQ(scratch::readFile(kind.file), expected);
    tableModel::expectQueriesMatchFile(db, kind, expected);
}

INSTANTIATE_TEST_SUITE_P(files, hostileTableTest, ::testing::ValuesIn(hostileCases()), hostileCaseName);

std::size_t longestRun(const std::string& text, char c)
{
    std::size_t longest = 0, run = 0;
    for (char t : text) {
        run = t == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

class unterminatedTextTest : public scratchTest, public ::testing::WithParamInterface<const tableKind_t*> {};

// Each field prints its capacity and no more, though no NUL ends it: every FRU
// stanza prints 30, 12, 12, 12, 12, 4 and 15 letters, every type-model-serial 8
// and 7, and no run of letters is longer than the widest field.
TEST_P(unterminatedTextTest, printsEachFieldUpToItsCapacity)
{
    const tableKind_t& kind = *GetParam();
    vpdDB db;
    scratch::writeFile(kind.file, withTextsWithoutNul(kind));
    const std::string text = tableModel::dump(db, kind.table);
    const std::string fru = std::string(30, 'A') + " " + std::string(12, 'A') + " " + std::string(12, 'A') + " " +
                            std::string(12, 'A') + " " + std::string(12, 'A') + " " + std::string(4, 'A') + " " +
                            std::string(15, 'A');
    EXPECT_EQ(occurrences(text, fru), 2 * kind.layout().stanzas.size());
    EXPECT_EQ(occurrences(text, std::string(8, 'A') + "*" + std::string(7, 'A')), 2u);
    EXPECT_EQ(longestRun(text, 'A'), 30u);
}

std::string kindName(const ::testing::TestParamInfo<const tableKind_t*>& kind)
{
    return kind.param->name;
}

INSTANTIATE_TEST_SUITE_P(tables, unterminatedTextTest, ::testing::ValuesIn(ALL_KINDS), kindName);

}  // namespace
