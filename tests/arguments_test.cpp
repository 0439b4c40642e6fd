// Bad arguments: null pointers, indices out of range in every indexed accessor,
// over-long and unterminated texts in every text setter and constructor, table and
// type values out of range. Each gets its defined result and touches no byte
// outside its field or record. Unterminated texts sit at the very end of a
// readable page, so that reading one byte too many faults in every build.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "coutCapture.h"
#include "scratchTables.h"
#include "tableModel.h"

namespace {

// Bytes at the end of a readable page, followed by a page that may not be read.
class guardedText {
public:
    explicit guardedText(const std::string& bytes)
    {
        page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::runtime_error("no memory for a guarded text");
        base = static_cast<char*>(mapped);
        mprotect(base + page, page, PROT_NONE);
        start = base + page - bytes.size();
        std::memcpy(start, bytes.data(), bytes.size());
    }
    ~guardedText() { munmap(base, 2 * page); }
    guardedText(const guardedText&) = delete;
    guardedText& operator=(const guardedText&) = delete;
    const char* get() const { return start; }

private:
    std::size_t page;
    char* base;
    char* start;
};

// A field's bytes after a set: the text, then NUL to the end of the field.
bytes_t fieldOf(const std::string& text, std::size_t width)
{
    bytes_t field(width, 0);
    std::copy(text.begin(), text.end(), field.begin());
    return field;
}

bytes_t slice(const bytes_t& bytes, std::size_t at, std::size_t width)
{
    return bytes_t(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + width));
}

// Every text setter that takes a length, on a record filled with 0x5A so that a
// byte written outside the field shows.
struct textSetter_t {
    const char* name;
    std::size_t offset;
    std::size_t width;
    bool inMtms;
    void (*setFru)(fru_stanza&, const char*, int);
    void (*setMtms)(mtms&, const char*, int);
};

const textSetter_t TEXT_SETTERS[] = {
    {"setDS", 0, 31, false, [](fru_stanza& f, const char* t, int n) { f.setDS(t, n); }, nullptr},
    {"setPN", 31, 13, false, [](fru_stanza& f, const char* t, int n) { f.setPN(t, n); }, nullptr},
    {"setEC", 44, 13, false, [](fru_stanza& f, const char* t, int n) { f.setEC(t, n); }, nullptr},
    {"setFN", 57, 13, false, [](fru_stanza& f, const char* t, int n) { f.setFN(t, n); }, nullptr},
    {"setSN", 70, 13, false, [](fru_stanza& f, const char* t, int n) { f.setSN(t, n); }, nullptr},
    {"setCC", 83, 5, false, [](fru_stanza& f, const char* t, int n) { f.setCC(t, n); }, nullptr},
    {"setYL", 88, 16, false, [](fru_stanza& f, const char* t, int n) { f.setYL(t, n); }, nullptr},
    {"setTM", 0, 9, true, nullptr, [](mtms& m, const char* t, int n) { m.setTM(t, n); }},
    {"setSE", 9, 8, true, nullptr, [](mtms& m, const char* t, int n) { m.setSE(t, n); }},
};

// Applies the setter to a record whose every byte is 0x5A; returns the record's bytes.
bytes_t afterSet(const textSetter_t& s, const char* text, int length)
{
    if (s.inMtms) {
        mtms m;
        std::memset(static_cast<void*>(&m), 0x5A, sizeof m);
        s.setMtms(m, text, length);
        return scratch::bytesOf(m);
    }
    fru_stanza f;
    std::memset(static_cast<void*>(&f), 0x5A, sizeof f);
    s.setFru(f, text, length);
    return scratch::bytesOf(f);
}

struct textCase_t {
    const char* what;
    std::string text;  // the caller's bytes; no NUL is added
    int length;        // the length passed; -1 stands for "the field's width and more"
    bool isNull;
    std::size_t expectedChars;  // how many of text's bytes the field takes; SIZE_MAX for its capacity
};

TEST(textSetterTest, everySetterKeepsToItsFieldWhateverItIsGiven)
{
    const std::size_t CAPACITY = SIZE_MAX;
    const textCase_t cases[] = {
        {"null text", "", 5, true, 0},
        {"length 0", "QQQQ", 0, false, 0},
        {"negative length", "QQQQ", -3, false, 0},
        {"INT_MIN length", "QQQQ", INT_MIN, false, 0},
        {"over-long terminated text", std::string(100, 'Q') + '\0', 101, false, CAPACITY},
        {"unterminated text of the field's capacity", "", -1, false, CAPACITY},
        {"unterminated text shorter than the field", "QQQ", 3, false, 3},
        {"length shorter than the text", "QQQQQQQQQQ", 2, false, 2},
        {"NUL inside the length", std::string("QQ\0QQ", 5), 5, false, 2},
    };
    for (const textSetter_t& s : TEXT_SETTERS) {
        const std::size_t capacity = s.width - 1;
        for (const textCase_t& c : cases) {
            const std::string bytes = c.length == -1 ? std::string(capacity, 'Q') : c.text;
            const int length = c.length == -1 ? static_cast<int>(capacity) : c.length;
            const guardedText text(bytes);
            const bytes_t after = afterSet(s, c.isNull ? nullptr : text.get(), length);
            const std::size_t chars = c.expectedChars == CAPACITY ? capacity : c.expectedChars;
            EXPECT_EQ(slice(after, s.offset, s.width), fieldOf(std::string(chars, 'Q'), s.width))
                << s.name << ", " << c.what;
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (i < s.offset || i >= s.offset + s.width) {
                    ASSERT_EQ(after[i], 0x5A) << s.name << ", " << c.what << ": byte " << i << " outside the field";
                }
            }
        }
    }
}

// setTimestamp takes no length: it reads at most the 28 bytes of the field.
TEST(textSetterTest, timestampSettersReadAtMostTheField)
{
    const guardedText unterminated(std::string(28, 'T'));
    const std::string overLong = std::string(40, 'T');
    const struct {
        const char* what;
        const char* text;
        std::string expected;
    } cases[] = {
        {"null", nullptr, ""},
        {"unterminated, 28 bytes", unterminated.get(), std::string(28, 'T')},
        {"over-long", overLong.c_str(), std::string(28, 'T')},
    };
    for (const auto& c : cases) {
        smaVPD sma;
        sma.setTimestamp(c.text);
        bpaVPD bpa;
        bpa.setTimestamp(c.text);
        chassisVPD chassis;
        chassis.setTimestamp(c.text);
        const bytes_t expected = fieldOf(c.expected, 28);
        EXPECT_EQ(slice(scratch::bytesOf(sma), SMA_KIND.timestampAt, 28), expected) << c.what;
        EXPECT_EQ(slice(scratch::bytesOf(bpa), BPA_KIND.timestampAt, 28), expected) << c.what;
        EXPECT_EQ(slice(scratch::bytesOf(chassis), CHASSIS_KIND.timestampAt, 28), expected) << c.what;
    }
}

TEST(textConstructorTest, fruStanzaTakesNullAndUnterminatedTexts)
{
    const fru_stanza empty(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(scratch::bytesOf(empty), bytes_t(104, 0));

    // Each text exactly its field's capacity long and with no NUL behind it.
    const guardedText ds(std::string(30, 'd')), pn(std::string(12, 'p')), ec(std::string(12, 'e')),
        fn(std::string(12, 'f')), sn(std::string(12, 's')), cc(std::string(4, 'c')), yl(std::string(15, 'y'));
    const fru_stanza full(ds.get(), pn.get(), ec.get(), fn.get(), sn.get(), cc.get(), yl.get());
    const bytes_t expected = scratch::concat({fieldOf(std::string(30, 'd'), 31), fieldOf(std::string(12, 'p'), 13),
                                              fieldOf(std::string(12, 'e'), 13), fieldOf(std::string(12, 'f'), 13),
                                              fieldOf(std::string(12, 's'), 13), fieldOf(std::string(4, 'c'), 5),
                                              fieldOf(std::string(15, 'y'), 16)});
    EXPECT_EQ(scratch::bytesOf(full), expected);
}

TEST(textConstructorTest, mtmsTakesNullAndUnterminatedTexts)
{
    EXPECT_EQ(scratch::bytesOf(mtms(nullptr, nullptr)), bytes_t(17, 0));
    EXPECT_EQ(scratch::bytesOf(mtms(nullptr)), bytes_t(17, 0));
    const guardedText tm(std::string(8, 'T')), se(std::string(7, 'S'));
    EXPECT_EQ(scratch::bytesOf(mtms(tm.get(), se.get())),
              scratch::concat({fieldOf(std::string(8, 'T'), 9), fieldOf(std::string(7, 'S'), 8)}));
}

// The one-text form is "type-model*serial" as the printer writes it: at most 8
// characters, a '*', at most 7 characters, so it reads at most 16 bytes. A text
// with no '*' among its first 9 characters is a type-model alone.
TEST(textConstructorTest, mtmsFromOneTextReadsAtMostTheLongestTextForm)
{
    const struct {
        std::string text;  // no NUL is added
        std::string tm;
        std::string se;
    } cases[] = {
        {"ABCDEFGHI", "ABCDEFGH", ""},
        {"AB*CDEFGHI", "AB", "CDEFGHI"},
        {"ABCDEFGH*1234567", "ABCDEFGH", "1234567"},
        {"*1234567", "", "1234567"},
        {std::string("ABC*12\0", 7), "ABC", "12"},
        {std::string("AB\0*1234567", 11), "AB", ""},
        {std::string("ABCDEFGHIJ*12\0", 14), "ABCDEFGH", ""},
    };
    for (const auto& c : cases) {
        const guardedText text(c.text);
        const mtms m(text.get());
        EXPECT_EQ(scratch::bytesOf(m), scratch::concat({fieldOf(c.tm, 9), fieldOf(c.se, 8)})) << c.text;
    }
}

// ---- Indexed accessors ----------------------------------------------------------

const int BAD_RISERS[] = {-1, 16, 17, INT_MAX, INT_MIN};
const int BAD_UNITS[] = {-1, 3, 4, INT_MAX, INT_MIN};

TEST(indexTest, riserAccessorsOutsideZeroToFifteenTouchNothing)
{
    const fru_stanza fru("riser", "PN", "EC", "FN", "SN", "CC", "YL");
    const loc_id_t neighbour(1, 1, SMA, 2, 3, 4);
    chassisVPD record;
    const bytes_t before = scratch::bytesOf(record);
    for (int i : BAD_RISERS) {
        record.setRiser(fru, i);
        record.setNeighbor1(neighbour, i);
        record.setNeighbor2(neighbour, i);
        record.setPort1(99, i);
        record.setPort2(-99, i);
        EXPECT_EQ(scratch::bytesOf(record), before) << "index " << i;
        EXPECT_EQ(scratch::bytesOf(record.getRiser(i)), bytes_t(104, 0)) << "index " << i;
        riser_vpd_t r;
        std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
        EXPECT_EQ(record.getRiserStruct(r, i), -1) << "index " << i;
        EXPECT_EQ(scratch::bytesOf(r), bytes_t(120, 0x5A)) << "index " << i;
    }
    // The first and the last riser are within reach.
    for (int i : {0, 15}) {
        record.setRiser(fru, i);
        record.setPort1(i + 1, i);
        riser_vpd_t r;
        EXPECT_EQ(record.getRiserStruct(r, i), 0);
        EXPECT_EQ(r.port1, i + 1);
        EXPECT_EQ(scratch::bytesOf(record.getRiser(i)), scratch::bytesOf(fru));
    }
}

TEST(indexTest, bprAndBpdAccessorsOutsideZeroToTwoTouchNothing)
{
    const fru_stanza fru("unit", "PN", "EC", "FN", "SN", "CC", "YL");
    bpaVPD record;
    const bytes_t before = scratch::bytesOf(record);
    for (int i : BAD_UNITS) {
        record.setBpr1(fru, i);
        record.setBpd1(fru, i);
        record.setBpr2(fru, i);
        record.setBpd2(fru, i);
        EXPECT_EQ(scratch::bytesOf(record), before) << "index " << i;
        for (const fru_stanza& got : {record.getBpr1(i), record.getBpd1(i), record.getBpr2(i), record.getBpd2(i)})
            EXPECT_EQ(scratch::bytesOf(got), bytes_t(104, 0)) << "index " << i;
    }
    for (int i : {0, 2}) {
        record.setBpr1(fru, i);
        record.setBpd2(fru, i);
        EXPECT_EQ(scratch::bytesOf(record.getBpr1(i)), scratch::bytesOf(fru));
        EXPECT_EQ(scratch::bytesOf(record.getBpd2(i)), scratch::bytesOf(fru));
    }
}

// A value wider than its field is cut to the field; no other bit of the word moves.
TEST(indexTest, locationSettersCutWideValuesToTheirField)
{
    const struct {
        const char* field;
        void (*set)(loc_id_t&, unsigned int);
        std::uint32_t mask;
    } setters[] = {
        {"chip", [](loc_id_t& l, unsigned int v) { l.setChip(v); }, 0x0000000Fu},
        {"cage", [](loc_id_t& l, unsigned int v) { l.setCage(v); }, 0x00000FF0u},
        {"frame", [](loc_id_t& l, unsigned int v) { l.setFrame(v); }, 0x00FFF000u},
        {"type", [](loc_id_t& l, unsigned int v) { l.setType(v); }, 0x0F000000u},
        {"plane", [](loc_id_t& l, unsigned int v) { l.setPlane(v); }, 0x10000000u},
        {"network", [](loc_id_t& l, unsigned int v) { l.setNetwork(v); }, 0xE0000000u},
    };
    for (const auto& s : setters) {
        loc_id_t id(0x5A5A5A5Au);
        s.set(id, 0xFFFFFFFFu);
        EXPECT_EQ(id.toInt(), 0x5A5A5A5Au | s.mask) << s.field;
        s.set(id, 0);
        EXPECT_EQ(id.toInt(), 0x5A5A5A5Au & ~s.mask) << s.field;
    }
}

// ---- The store ------------------------------------------------------------------

class storeArgumentTest : public scratchTest {
protected:
    // One record in each table, so that a change to any file shows.
    void fillTables(vpdDB& db)
    {
        for (const tableKind_t* kind : ALL_KINDS) {
            const loc_id_t where(1, 0, kind->type, 3, 2, 1);
            ASSERT_EQ(tableModel::store(db, where, tableModel::filledRecord(*kind, where, 1)), 0);
            files.push_back(scratch::readFile(kind->file));
        }
    }
    void expectFilesUnchanged()
    {
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(scratch::readFile(ALL_KINDS[t]->file), files[static_cast<std::size_t>(t)]) << ALL_KINDS[t]->file;
    }
    std::vector<bytes_t> files;
};

TEST_F(storeArgumentTest, nullRecordIsRefusedForEveryTable)
{
    vpdDB db;
    fillTables(db);
    for (const tableKind_t* kind : ALL_KINDS) {
        const loc_id_t where(1, 0, kind->type, 3, 2, 1);
        trace.clear();
        EXPECT_EQ(db.putVPD(where, nullptr), -1) << kind->name;
        ASSERT_EQ(trace.reports().size(), 1u);
        EXPECT_EQ(trace.reports()[0].level, SOFTWARE_ERR);
        EXPECT_EQ(trace.reports()[0].entity, "putVPD");
        EXPECT_EQ(trace.reports()[0].location, where.toInt());
        EXPECT_EQ(trace.reports()[0].message, "No VPD record given to store, type " + std::to_string(kind->type));
    }
    expectFilesUnchanged();
}

// The store reads exactly one record of the caller's bytes, here the last bytes
// of a readable page, and writes them unchanged.
TEST_F(storeArgumentTest, recordAtTheEndOfReadableMemoryIsReadNoFurther)
{
    vpdDB db;
    for (const tableKind_t* kind : ALL_KINDS) {
        const loc_id_t where(1, 0, kind->type, 3, 2, 1);
        const bytes_t record = tableModel::filledRecord(*kind, where, 1);
        const guardedText guarded(std::string(record.begin(), record.end()));
        EXPECT_EQ(db.putVPD(where, guarded.get()), 0) << kind->name;
        EXPECT_EQ(scratch::readFile(kind->file), record) << kind->name;
    }
}

TEST_F(storeArgumentTest, everyTypeWithoutATableIsRefusedAndTouchesNoFile)
{
    vpdDB db;
    fillTables(db);
    const smaVPD record;  // a pointer the store must not even read
    for (unsigned int type = 0; type < 16; ++type) {
        if (type == SMA || type == BPA || type == CHASSIS)
            continue;
        const loc_id_t where(7, 1, type, 4095, 255, 15);
        trace.clear();
        EXPECT_EQ(db.putVPD(where, &record), -1) << "type " << type;
        ASSERT_EQ(trace.reports().size(), 1u);
        EXPECT_EQ(trace.reports()[0].level, TRACE_NOTIFY);
        EXPECT_EQ(trace.reports()[0].location, where.toInt());
        EXPECT_EQ(trace.reports()[0].message, "unknow type, " + std::to_string(type) + "\n");
    }
    expectFilesUnchanged();
}

TEST_F(storeArgumentTest, showVpdOfAnUnknownTablePrintsNothing)
{
    vpdDB db;
    fillTables(db);
    for (int value : {0, 4, -1, 100, INT_MAX, INT_MIN}) {
        trace.clear();
        coutCapture out;
        EXPECT_EQ(db.showVPD(static_cast<table_t>(value)), 0);
        EXPECT_EQ(out.text(), "") << "table " << value;
        ASSERT_EQ(trace.reports().size(), 1u);
        EXPECT_EQ(trace.reports()[0].message, "unknown table name " + std::to_string(value));
    }
    expectFilesUnchanged();
}

}  // namespace
