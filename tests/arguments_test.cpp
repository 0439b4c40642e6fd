// Bad texts and records at the edge of memory: null, over-long and unterminated
// texts in every text setter and constructor, and a record that ends readable
// memory handed to the store. Each gets its defined result and touches no byte
// outside its field or record. Unterminated texts sit at the very end of a
// readable page, so that reading one byte too many faults in every build.
// (Null records, types and tables out of range are the put and dump tests' cases,
// indices out of range the records tests'.)
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "guardedText.h"
#include "scratchTables.h"
#include "tableModel.h"

namespace {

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

// ---- The store ------------------------------------------------------------------

class storeArgumentTest : public scratchTest {};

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

}  // namespace
