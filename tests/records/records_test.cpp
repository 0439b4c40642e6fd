// Byte layouts, defaults, copies and printers of the VPD records.
//
// The records are the table-file format, so every check here looks at the bytes
// of an object at the offsets where the file keeps each field.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "guardedText.h"
#include "recordLayout.h"
#include "scratchTables.h"
#include "vpdDB.h"

namespace {

// Lets the tests read and write any byte of a record, gaps included. Access through unsigned char
// is allowed for an object of any type.
template <typename T>
unsigned char* rawBytes(T& object)
{
    return reinterpret_cast<unsigned char*>(&object);
}

// The const form, for records that a test only looks at.
template <typename T>
const unsigned char* rawBytes(const T& object)
{
    return reinterpret_cast<const unsigned char*>(&object);
}

// Takes the string's length and not its first NUL, so texts with embedded NULs, such as the
// 17-byte mtms images below, come over whole.
bytes_t textBytes(const std::string& text)
{
    return bytes_t(text.begin(), text.end());
}

// Bytes 1 to 255 with a NUL now and then, so that text fields come with and
// without a NUL inside their capacity.
bytes_t randomBytes(std::size_t size, unsigned int seed)
{
    // A fixed seed gives the same bytes on each run and platform, since the standard fixes the
    // output of mt19937. A failure can be repeated from its seed.
    std::mt19937 generator(seed);
    bytes_t bytes(size);
    for (unsigned char& b : bytes) {
        const unsigned int r = static_cast<unsigned int>(generator());
        // About one byte in eight becomes NUL; the others fall in 1 to 255. For example, 16 gives
        // 0 because 16 % 8 is 0, 510 gives 1 + 0 = 1, and 509 gives 1 + 254 = 255.
        b = r % 8 == 0 ? 0 : static_cast<unsigned char>(1 + r % 255);
    }
    return bytes;
}

// A record whose every byte, gaps and terminator bytes included, holds a random
// value, as a record read from a file written by another program may.
template <typename T>
T randomRecord(unsigned int seed)
{
    // The bytes are copied over the finished object, not set through its setters, which would
    // clear what lies behind a NUL. Callers initialise a new object from the result; assigning it
    // to an existing one would leave that object's gaps and terminators in place.
    T record;
    const bytes_t bytes = randomBytes(sizeof(T), seed);
    std::memcpy(rawBytes(record), bytes.data(), bytes.size());
    return record;
}

// Storage filled with a pattern the compiler must keep, so that bytes a
// constructor leaves alone show up as the pattern.
template <typename T>
struct patternedStorage {
    // Placement new needs storage aligned for T, which a plain byte array does not promise.
    alignas(T) unsigned char bytes[sizeof(T)];
    explicit patternedStorage(unsigned char pattern)
    {
        std::memset(bytes, pattern, sizeof bytes);
        // The empty assembler statement takes the address and claims to touch memory, so the
        // compiler has to carry out the memset. Without it the fill could be dropped as a dead
        // store, because an object is constructed over the bytes before anyone reads them.
        asm volatile("" : : "r"(bytes) : "memory");
    }
};

template <typename T>
std::string textOf(T& value)
{
    std::ostringstream out;
    // The printing itself happens inside this check. It also confirms that the printer returns the
    // stream it was given, without which chained output would not work.
    EXPECT_EQ(&(out << value), &out) << "a printer returns its stream";
    return out.str();
}

using namespace recordLayout;

// Everything the record types hold, as the file layout places it.
template <typename T>
const layout_t& layoutOf();

// The general template is declared without a body, so a record type used in the typed tests
// without a specialisation here fails to link instead of being checked against a wrong layout.
template <>
const layout_t& layoutOf<mtms>()
{
    return mtmsLayout();
}

template <>
const layout_t& layoutOf<fru_stanza>()
{
    return fruLayout();
}

template <>
const layout_t& layoutOf<riser_vpd_t>()
{
    return riserLayout();
}

template <>
const layout_t& layoutOf<smaVPD>()
{
    return smaLayout();
}

template <>
const layout_t& layoutOf<chassisVPD>()
{
    return chassisLayout();
}

template <>
const layout_t& layoutOf<bpaVPD>()
{
    return bpaLayout();
}

// What assigning source to target must leave in the target.
// Ranges copied whole are copied whole, texts (up to their capacity) are copied
// up to their NUL and filled with NUL behind it; the gaps and terminator bytes
// keep what the target held.
bytes_t expectedAssignment(const layout_t& layout, const bytes_t& source, bytes_t target)
{
    // target is a copy of the bytes before the assignment. Whatever neither loop touches, the gaps
    // and terminator bytes, keeps its old value without further code.
    for (const range_t& r : layout.whole)
        for (std::size_t i = 0; i < r.size; ++i)
            target[r.offset + i] = source[r.offset + i];
    // The size of a text range is its capacity without the terminator byte, so the terminator is
    // left out of the expectation on purpose.
    for (const range_t& r : layout.texts) {
        bool ended = false;
        for (std::size_t i = 0; i < r.size; ++i) {
            // Once a NUL has been seen the flag stays set, and the rest of the text becomes NUL
            // whatever the source holds. A four-character text with the bytes '1', '2', NUL, 'X'
            // gives '1', '2', NUL, NUL.
            ended = ended || source[r.offset + i] == 0;
            target[r.offset + i] = ended ? 0 : source[r.offset + i];
        }
    }
    return target;
}

// The spaces at both ends belong to the printed form; record printers put their own label directly
// in front of it.
const char ZERO_LOCATION[] = " nwk 0 plane 0 type 0 frame 0 slot 0 chip 0 ";

}  // namespace

// ---- loc_id_t -----------------------------------------------------------------

TEST(locationTest, packsFieldsAtFixedBits)
{
    // The word is kept with its lowest byte first. In the last case network 5 and plane 1 share
    // the top four bits as 0xB, type 14 is 0xE, frame 0xABC, cage 0x5A and chip 9 follow, which
    // makes 0xBEABC5A9 and in file order A9 C5 AB BE.
    struct Case {
        unsigned int network, plane, type, frame, cage, chip;
        bytes_t bytes;  // the word in file order
    } const cases[] = {
        {1, 0, CHASSIS, 12, 3, 0, {0x30, 0xC0, 0x00, 0x25}}, {0, 0, 0, 4095, 0, 15, {0x0F, 0xF0, 0xFF, 0x00}},
        {7, 1, 0, 0, 0, 0, {0x00, 0x00, 0x00, 0xF0}},        {0, 0, 0, 0, 255, 0, {0xF0, 0x0F, 0x00, 0x00}},
        {0, 0, 15, 0, 0, 0, {0x00, 0x00, 0x00, 0x0F}},       {0, 1, 0, 0, 0, 0, {0x00, 0x00, 0x00, 0x10}},
        {7, 0, 0, 0, 0, 0, {0x00, 0x00, 0x00, 0xE0}},        {5, 1, 14, 0xABC, 0x5A, 9, {0xA9, 0xC5, 0xAB, 0xBE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        // The setters are called from the lowest field to the highest on a zero word. The result
        // must equal that of the constructor, which takes the same values in the opposite order.
        loc_id_t set;
        set.setChip(c.chip);
        set.setCage(c.cage);
        set.setFrame(c.frame);
        set.setType(c.type);
        set.setPlane(c.plane);
        set.setNetwork(c.network);
        EXPECT_EQ(scratch::bytesOf(set), c.bytes);
        EXPECT_EQ(scratch::bytesOf(loc_id_t(c.network, c.plane, c.type, c.frame, c.cage, c.chip)), c.bytes);

        loc_id_t read;
        // The getters are checked on bytes put there directly, so that a setter and a getter that
        // shared the same wrong shift could not hide each other.
        std::memcpy(rawBytes(read), c.bytes.data(), 4);
        EXPECT_EQ(read.getNetwork(), c.network);
        EXPECT_EQ(read.getPlane(), c.plane);
        EXPECT_EQ(read.getType(), c.type);
        EXPECT_EQ(read.getFrame(), c.frame);
        EXPECT_EQ(read.getCage(), c.cage);
        EXPECT_EQ(read.getChip(), c.chip);
    }
    EXPECT_EQ(loc_id_t(1, 0, CHASSIS, 12, 3, 0).toInt(), 0x2500C030u);
}

// A setter changes its field only, and a value wider than the field is cut to it.
TEST(locationTest, setterChangesOnlyItsField)
{
    // The six masks do not overlap and cover the 32 bits of the word: 4 for the chip, 8 for the
    // cage, 12 for the frame, 4 for the type, 1 for the plane and 3 for the network.
    struct Case {
        const char* field;
        void (loc_id_t::*set)(unsigned int);
        std::uint32_t mask;  // the field's bits in the word
    } const cases[] = {
        {"chip", &loc_id_t::setChip, 0x0000000Fu},   {"cage", &loc_id_t::setCage, 0x00000FF0u},
        {"frame", &loc_id_t::setFrame, 0x00FFF000u}, {"type", &loc_id_t::setType, 0x0F000000u},
        {"plane", &loc_id_t::setPlane, 0x10000000u}, {"network", &loc_id_t::setNetwork, 0xE0000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // These are the largest values of the fields, so the word starts as 0xFFFFFFFF and
        // clearing one field must leave exactly the complement of its mask.
        loc_id_t id(7, 1, 15, 4095, 255, 15);
        (id.*c.set)(0);
        EXPECT_EQ(id.toInt(), ~c.mask) << "an all-ones word after the field was set to 0";

        // A mixed pattern shows damage to neighboring bits in both directions. For the chip, the
        // wide value turns 0x5A5A5A5A into 0x5A5A5A5F, and the 0 afterwards turns it into
        // 0x5A5A5A50.
        loc_id_t mixed(0x5A5A5A5Au);
        (mixed.*c.set)(0xFFFFFFFFu);
        EXPECT_EQ(mixed.toInt(), 0x5A5A5A5Au | c.mask) << "a value wider than the field";
        (mixed.*c.set)(0);
        EXPECT_EQ(mixed.toInt(), 0x5A5A5A5Au & ~c.mask);
    }
}

TEST(locationTest, defaultIsTheZeroWord)
{
    patternedStorage<loc_id_t> storage(0xA5);
    // Constructed over bytes of 0xA5, so a zero word can come from the constructor only and not
    // from memory that happened to be zero.
    const loc_id_t* id = new (storage.bytes) loc_id_t;
    EXPECT_EQ(scratch::bytesOf(*id), bytes_t(4, 0));
    EXPECT_EQ(scratch::bytesOf(loc_id_t(0u)), bytes_t(4, 0));
}

TEST(locationTest, printsEveryFieldWithItsLabel)
{
    loc_id_t none;
    EXPECT_EQ(textOf(none), ZERO_LOCATION);
    loc_id_t chassis(1, 0, CHASSIS, 12, 3, 0);
    EXPECT_EQ(textOf(chassis), " nwk 1 plane 0 type 5 frame 12 slot 3 chip 0 ");
    loc_id_t widest(7, 1, 15, 4095, 255, 15);
    EXPECT_EQ(textOf(widest), " nwk 7 plane 1 type 15 frame 4095 slot 255 chip 15 ");

    // Frame 12 appears as "c", so the printer must not set a number base of its own; the other
    // values are below 10 and look the same in both bases.
    std::ostringstream hex;
    hex << std::hex << chassis;
    EXPECT_EQ(hex.str(), " nwk 1 plane 0 type 5 frame c slot 3 chip 0 ") << "the caller's base is kept";
}

// ---- fru_stanza and mtms: layout, setters, printers, equality ------------------

TEST(textRecordTest, fieldsLieAtTheirOffsets)
{
    // Each case fills one of the two setters and leaves the other empty. An empty std::function
    // tests as false, which is how the loop picks the record type.
    struct Case {
        const char* name;
        std::function<void(fru_stanza&, const char*, int)> setFru;
        std::function<void(mtms&, const char*, int)> setMtms;
        range_t field;  // size: the character capacity
    } const cases[] = {
        {"ds", &fru_stanza::setDS, nullptr, FRU_DS}, {"pn", &fru_stanza::setPN, nullptr, FRU_PN},
        {"ec", &fru_stanza::setEC, nullptr, FRU_EC}, {"fn", &fru_stanza::setFN, nullptr, FRU_FN},
        {"sn", &fru_stanza::setSN, nullptr, FRU_SN}, {"cc", &fru_stanza::setCC, nullptr, FRU_CC},
        {"yl", &fru_stanza::setYL, nullptr, FRU_YL}, {"tm", nullptr, &mtms::setTM, MTMS_TM},
        {"se", nullptr, &mtms::setSE, MTMS_SE},
    };
    // The 36 characters are all different and more than the widest field of 30 takes, so a text
    // shifted by one byte cannot match by accident.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text fills the field to its capacity; the four-character CC field gets "ABCD". The
        // terminator byte and the rest of the record must stay zero.
        const std::string text = letters.substr(0, c.field.size);
        bytes_t got;
        bytes_t expected;
        if (c.setFru) {
            fru_stanza fru;
            c.setFru(fru, text.c_str(), static_cast<int>(text.size()));
            got = scratch::bytesOf(fru);
            expected.assign(FRU_SIZE, 0);
        } else {
            mtms m;
            c.setMtms(m, text.c_str(), static_cast<int>(text.size()));
            got = scratch::bytesOf(m);
            expected.assign(MTMS_SIZE, 0);
        }
        std::memcpy(expected.data() + c.field.offset, text.data(), text.size());
        EXPECT_EQ(got, expected);
    }

    fru_stanza fru;
    // The getters hand out pointers into the record, not copies, so the address has to be the
    // field's offset from the start of the object.
    EXPECT_EQ(fru.getPN(), reinterpret_cast<char*>(rawBytes(fru)) + FRU_PN.offset);
    EXPECT_EQ(fru.getYL(), reinterpret_cast<char*>(rawBytes(fru)) + FRU_YL.offset);
    mtms m;
    EXPECT_EQ(m.getSE(), reinterpret_cast<char*>(rawBytes(m)) + MTMS_SE.offset);
}

namespace {

// A field's bytes after a set: the text, then NUL to the end of the field.
bytes_t fieldOf(const std::string& text, std::size_t width)
{
    // width counts the terminator byte, so a text of two characters in the CC field is followed by
    // three NULs to make 5 bytes. The text must not be longer than width.
    bytes_t field(width, 0);
    std::copy(text.begin(), text.end(), field.begin());
    return field;
}

// Every text setter that takes a length, on a record filled with 0x5A so that a
// byte written outside the field, or one left of what the field held, shows.
struct textSetter_t {
    const char* name;
    range_t field;  // size: the character capacity; the terminator byte follows
    bool inMtms;
    void (*setFru)(fru_stanza&, const char*, int);
    void (*setMtms)(mtms&, const char*, int);
};

// Lambdas without captures convert to plain function pointers. In each row the pointer for the
// other record type is null, and inMtms must agree with the one that is set.
const textSetter_t TEXT_SETTERS[] = {
    {"setDS", FRU_DS, false, [](fru_stanza& f, const char* t, int n) { f.setDS(t, n); }, nullptr},
    {"setPN", FRU_PN, false, [](fru_stanza& f, const char* t, int n) { f.setPN(t, n); }, nullptr},
    {"setEC", FRU_EC, false, [](fru_stanza& f, const char* t, int n) { f.setEC(t, n); }, nullptr},
    {"setFN", FRU_FN, false, [](fru_stanza& f, const char* t, int n) { f.setFN(t, n); }, nullptr},
    {"setSN", FRU_SN, false, [](fru_stanza& f, const char* t, int n) { f.setSN(t, n); }, nullptr},
    {"setCC", FRU_CC, false, [](fru_stanza& f, const char* t, int n) { f.setCC(t, n); }, nullptr},
    {"setYL", FRU_YL, false, [](fru_stanza& f, const char* t, int n) { f.setYL(t, n); }, nullptr},
    {"setTM", MTMS_TM, true, nullptr, [](mtms& m, const char* t, int n) { m.setTM(t, n); }},
    {"setSE", MTMS_SE, true, nullptr, [](mtms& m, const char* t, int n) { m.setSE(t, n); }},
};

// Applies the setter to a record whose every byte is 0x5A; returns the record's bytes.
bytes_t afterSet(const textSetter_t& s, const char* text, int length)
{
    // inMtms decides which of the two pointers may be called. The object is overwritten after its
    // constructor has run, so the zeros that made are gone and the setter has to clear the field
    // itself.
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

}  // namespace

// The texts end a readable page, so that a setter reading one byte past the
// length or the capacity faults in every build.
TEST(textRecordTest, everySetterKeepsToItsFieldWhateverItIsGiven)
{
    // A mark and not a length: no text here is that long, so it cannot be mistaken for a real
    // number of characters.
    const std::size_t CAPACITY = SIZE_MAX;
    const struct {
        const char* what;
        std::string text;  // the caller's bytes; no NUL is added
        int length;
        bool isNull;
        bool sizedToField;          // instead of text and length: capacity + beyond 'Q', unterminated,
        std::size_t beyond;         // passed with that length
        std::size_t expectedChars;  // how many of text's bytes the field takes; CAPACITY for its capacity
    } cases[] = {
        {"null text", "", 5, true, false, 0, 0},
        {"length 0", "QQQQ", 0, false, false, 0, 0},
        {"length -1", "QQQQ", -1, false, false, 0, 0},
        {"negative length", "QQQQ", -3, false, false, 0, 0},
        {"INT_MIN length", "QQQQ", INT_MIN, false, false, 0, 0},
        {"over-long terminated text", std::string(100, 'Q') + '\0', 101, false, false, 0, CAPACITY},
        {"unterminated text of the field's capacity", "", 0, false, true, 0, CAPACITY},
        {"unterminated text one past the capacity", "", 0, false, true, 1, CAPACITY},
        {"unterminated text shorter than the field", "QQQ", 3, false, false, 0, 3},
        {"length shorter than the text", "QQQQQQQQQQ", 2, false, false, 0, 2},
        {"NUL inside the length", std::string("QQ\0QQ", 5), 5, false, false, 0, 2},
    };
    // Each of the nine setters runs through all the cases. An empty result, as for a null text or
    // a length of 0 or less, still means a cleared field: none of the 0x5A filling may be left in
    // it.
    for (const textSetter_t& s : TEXT_SETTERS) {
        const std::size_t capacity = s.field.size;
        const std::size_t width = capacity + 1;
        for (const auto& c : cases) {
            // For the sized cases the text depends on the setter. With beyond 1 the CC field,
            // which holds 4, is given five 'Q's and the length 5, and must take four of them.
            const std::string bytes = c.sizedToField ? std::string(capacity + c.beyond, 'Q') : c.text;
            const int length = c.sizedToField ? static_cast<int>(capacity + c.beyond) : c.length;
            // The guarded text ends where readable memory ends. The null case builds it as well
            // but passes a null pointer with a length of 5, so the length alone does not stop the
            // setter from reading.
            const guardedText text(bytes);
            const bytes_t after = afterSet(s, c.isNull ? nullptr : text.get(), length);
            const std::size_t chars = c.expectedChars == CAPACITY ? capacity : c.expectedChars;
            // The field is compared with its terminator byte included, so a setter must also write
            // the NUL behind a text that fills the capacity.
            EXPECT_EQ(bytes_t(after.begin() + static_cast<long>(s.field.offset),
                              after.begin() + static_cast<long>(s.field.offset + width)),
                      fieldOf(std::string(chars, 'Q'), width))
                << s.name << ", " << c.what;
            // Bytes in front of the field and behind its terminator must still hold 0x5A. The
            // assertion ends the test at the first wrong byte instead of reporting up to a hundred
            // of them.
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (i < s.field.offset || i >= s.field.offset + width) {
                    ASSERT_EQ(after[i], 0x5A) << s.name << ", " << c.what << ": byte " << i << " outside the field";
                }
            }
        }
    }
}

// The text-taking constructors put each text under the setters' rules.
TEST(textRecordTest, fruStanzaConstructorTakesNullUnterminatedAndOverlongTexts)
{
    // A null text counts as an empty one for each of the seven fields, so the whole stanza is
    // zero.
    const fru_stanza empty(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(scratch::bytesOf(empty), bytes_t(FRU_SIZE, 0));

    // Each text exactly its field's capacity long and with no NUL behind it.
    const guardedText ds(std::string(30, 'd')), pn(std::string(12, 'p')), ec(std::string(12, 'e')),
        fn(std::string(12, 'f')), sn(std::string(12, 's')), cc(std::string(4, 'c')), yl(std::string(15, 'y'));
    const fru_stanza full(ds.get(), pn.get(), ec.get(), fn.get(), sn.get(), cc.get(), yl.get());
    // Each width is the capacity plus one terminator byte: 31 + 4 * 13 + 5 + 16 = 104, the size of
    // a stanza.
    const bytes_t expected = scratch::concat({fieldOf(std::string(30, 'd'), 31), fieldOf(std::string(12, 'p'), 13),
                                              fieldOf(std::string(12, 'e'), 13), fieldOf(std::string(12, 'f'), 13),
                                              fieldOf(std::string(12, 's'), 13), fieldOf(std::string(4, 'c'), 5),
                                              fieldOf(std::string(15, 'y'), 16)});
    EXPECT_EQ(scratch::bytesOf(full), expected);

    // Texts longer than their fields are cut at the capacity, the terminator byte NUL.
    fru_stanza longTexts("0123456789012345678901234567890123", "ABCDEFGHIJKLMNO", "", "", "", "CCCCCC",
                         "YYYYYYYYYYYYYYYYYYY");
    // The description is cut to 30 characters, the part number to 12, CC to 4 and YL to 15. The
    // four spaces before "CCCC" come from the three empty fields between it and the part number.
    EXPECT_EQ(textOf(longTexts), "012345678901234567890123456789 ABCDEFGHIJKL    CCCC YYYYYYYYYYYYYYY");
    EXPECT_EQ(rawBytes(longTexts)[FRU_DS.offset + FRU_DS.size], 0);
    EXPECT_EQ(rawBytes(longTexts)[FRU_PN.offset + FRU_PN.size], 0);
    EXPECT_EQ(rawBytes(longTexts)[FRU_CC.offset + FRU_CC.size], 0);
    EXPECT_EQ(rawBytes(longTexts)[FRU_YL.offset + FRU_YL.size], 0);
}

TEST(textRecordTest, mtmsConstructorTakesNullUnterminatedAndOverlongTexts)
{
    // With one argument the constructor reads a combined text and with two it takes the type-model
    // and serial apart; both treat null as empty.
    EXPECT_EQ(scratch::bytesOf(mtms(nullptr, nullptr)), bytes_t(MTMS_SIZE, 0));
    EXPECT_EQ(scratch::bytesOf(mtms(nullptr)), bytes_t(MTMS_SIZE, 0));
    const guardedText tm(std::string(8, 'T')), se(std::string(7, 'S'));
    EXPECT_EQ(scratch::bytesOf(mtms(tm.get(), se.get())),
              scratch::concat({fieldOf(std::string(8, 'T'), 9), fieldOf(std::string(7, 'S'), 8)}));
    // "9125-F2A-LONG" is cut to its first 8 characters and "02123456789" to its first 7, so the
    // record equals one built from the short texts.
    EXPECT_EQ(scratch::bytesOf(mtms("9125-F2A-LONG", "02123456789")), scratch::bytesOf(mtms("9125-F2A", "0212345")));
}

// The one-text form is "type-model*serial" as the printer writes it: at most 8
// characters, a '*', at most 7 characters, so it reads at most 16 bytes. A text
// with no '*' among its first 9 characters is a type-model alone.
TEST(textRecordTest, mtmsFromOneTextReadsAtMostTheLongestTextForm)
{
    // The cases end at a guarded page, so they also fix how far the search for '*' may go.
    // "ABCDEFGHI" ends after 9 bytes without one and a tenth may not be read. A '*' behind a NUL
    // or at position 10 is not a separator, which leaves the serial empty.
    const struct {
        std::string text;  // no NUL is added
        std::string tm;
        std::string se;
    } cases[] = {
        {"ABCDEFGHI", "ABCDEFGH", ""},
        {"AB*CDEFGHI", "AB", "CDEFGHI"},
        {"ABCDEFGH*1234567", "ABCDEFGH", "1234567"},
        {"9125F2A*0212345", "9125F2A", "0212345"},
        {"*1234567", "", "1234567"},
        {std::string("ABC*12\0", 7), "ABC", "12"},
        {std::string("AB\0*1234567", 11), "AB", ""},
        {std::string("ABCDEFGHIJ*12\0", 14), "ABCDEFGH", ""},
    };
    for (const auto& c : cases) {
        const guardedText text(c.text);
        const mtms m(text.get());
        // The comparison covers all 17 bytes, 9 for the type-model and 8 for the serial, so unused
        // bytes must be NUL and a cut text must have its terminator.
        EXPECT_EQ(scratch::bytesOf(m), scratch::concat({fieldOf(c.tm, 9), fieldOf(c.se, 8)})) << c.text;
    }
}

TEST(textRecordTest, printersShowThePrintablePrefix)
{
    const char* const fruNames[] = {"ds", "pn", "ec", "fn", "sn", "cc", "yl"};
    // A printer stops at the first byte that is not printable ASCII, here NUL, tab, 0x7F, 0x80 or
    // above, or at the capacity. Spaces and '~' are printed. Where raw is one longer than the
    // capacity, its last character lies in the terminator byte and must not appear.
    struct Case {
        int field;    // 0 to 6: ds to yl of a fru_stanza; 7, 8: tm, se of an mtms
        bytes_t raw;  // written from the field's first byte, terminator byte included
        std::string shown;
    } const cases[] = {
        {0, textBytes("0123456789012345678901234567890"), "012345678901234567890123456789"},
        {0, {'A', 'B', '\t', 'C', 'D'}, "AB"},
        {0, {0xC4, 'A', 'B'}, ""},
        {0, {'A', 0x7F, 'B'}, "A"},
        {0, {'A', 0x80, 'B'}, "A"},
        {0, {0, 'A', 'B'}, ""},
        {1, textBytes(" a~b "), " a~b "},
        {5, textBytes("12345"), "1234"},
        {6, textBytes("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNO"},
        {7, textBytes("912345678"), "91234567"},
        {7, {'9', '1', 0, '2', '5'}, "91"},
        {8, textBytes("02123456"), "0212345"},
        {8, {'0', 0xFF}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field < 7 ? fruNames[c.field] : c.field == 7 ? "tm" : "se");
        if (c.field < 7) {
            fru_stanza fru;
            // The bytes go in behind the setter's back, since a setter would put a NUL into the
            // terminator byte and drop what follows a NUL.
            std::memcpy(rawBytes(fru) + FRU_FIELDS[c.field].offset, c.raw.data(), c.raw.size());
            std::string expected;
            // Seven fields are joined by six single spaces, and empty fields keep their
            // separators. For CC with "1234" the line is five spaces, the text and one more space.
            for (int i = 0; i < 7; ++i)
                expected += (i == 0 ? "" : " ") + (i == c.field ? c.shown : "");
            EXPECT_EQ(textOf(fru), expected);
        } else {
            mtms m;
            std::memcpy(rawBytes(m) + (c.field == 7 ? MTMS_TM : MTMS_SE).offset, c.raw.data(), c.raw.size());
            EXPECT_EQ(textOf(m), c.field == 7 ? c.shown + "*" : "*" + c.shown);
        }
    }

    fru_stanza emptyFru;
    // Six spaces, the separators between seven empty fields.
    EXPECT_EQ(textOf(emptyFru), "      ");
    mtms emptyMtms;
    EXPECT_EQ(textOf(emptyMtms), "*");
    fru_stanza full("Switch chassis", "12R8866", "H12345", "44V1234", "YL10JA12345", "28E5", "YL1012345678901");
    EXPECT_EQ(textOf(full), "Switch chassis 12R8866 H12345 44V1234 YL10JA12345 28E5 YL1012345678901");
    mtms cec("9125F2A", "0212345");
    EXPECT_EQ(textOf(cec), "9125F2A*0212345");
}

TEST(textRecordTest, mtmsEqualityIsBounded)
{
    // The images need an explicit length of 17 because they hold NULs. The literals are split
    // where the serial begins: "\0" followed directly by the digits of "0212345" would be read as
    // one octal escape.
    struct Case {
        const char* name;
        bytes_t a;  // 17 bytes each: tm (9), se (8)
        bytes_t b;
        bool equal;
    } const cases[] = {
        {"same texts",
         textBytes(std::string("9125F2A\0\0"
                               "0212345\0",
                               17)),
         textBytes(std::string("9125F2A\0\0"
                               "0212345\0",
                               17)),
         true},
        {"terminator bytes differ", textBytes("9125-F2AX0212345Y"), textBytes("9125-F2AQ0212345Z"), true},
        {"bytes behind a common NUL differ",
         textBytes(std::string("ABC\0XXXXX"
                               "01\0YYYYY",
                               17)),
         textBytes(std::string("ABC\0ZZZZZ"
                               "01\0QQQQQ",
                               17)),
         true},
        {"tm differs at its last character", textBytes("9125-F2AX0212345Y"), textBytes("9125-F2BX0212345Y"), false},
        {"se differs at its last character", textBytes("9125-F2AX0212345Y"), textBytes("9125-F2AX0212346Y"), false},
        {"one tm is a prefix of the other",
         textBytes(std::string("ABC\0\0\0\0\0\0"
                               "01\0\0\0\0\0\0",
                               17)),
         textBytes(std::string("ABCD\0\0\0\0\0"
                               "01\0\0\0\0\0\0",
                               17)),
         false},
        {"se differs",
         textBytes(std::string("ABC\0\0\0\0\0\0"
                               "01\0\0\0\0\0\0",
                               17)),
         textBytes(std::string("ABC\0\0\0\0\0\0"
                               "02\0\0\0\0\0\0",
                               17)),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes are asserted first because the copies below always take 17 bytes from each
        // image.
        ASSERT_EQ(c.a.size(), 17u);
        ASSERT_EQ(c.b.size(), 17u);
        mtms a;
        mtms b;
        std::memcpy(rawBytes(a), c.a.data(), 17);
        std::memcpy(rawBytes(b), c.b.data(), 17);
        EXPECT_EQ(a == b, c.equal);
        // Compared in both directions, since a comparison that took its bound from one side only
        // could give different answers.
        EXPECT_EQ(b == a, c.equal);
    }
}

TEST(textRecordTest, fruAssignmentKeepsTerminatorAndDropsLeftovers)
{
    fru_stanza source;
    // Ten bytes: "12345", the NUL, and "XYZW" as leftovers that the assignment must not carry
    // over.
    std::memcpy(rawBytes(source) + FRU_PN.offset, "12345\0XYZW", 10);
    fru_stanza target;
    // Twelve letters fill the capacity and 0x7E lies in the terminator byte. After the assignment
    // the letters from 'F' on must be NUL, while 0x7E must still be there.
    std::memcpy(rawBytes(target) + FRU_PN.offset, "ABCDEFGHIJKL\x7E", 13);
    target = source;
    EXPECT_EQ(bytes_t(rawBytes(target) + FRU_PN.offset, rawBytes(target) + FRU_EC.offset),
              (bytes_t{'1', '2', '3', '4', '5', 0, 0, 0, 0, 0, 0, 0, 0x7E}));
}

// ---- Defaults, copy construction and assignment of every record type ----------

// Names the typed tests after the record type.
struct recordTypeName {
    // GoogleTest calls this for each type in the list and appends the name to the test's. The last
    // return stands for whatever was not matched, so a type added to the lists needs its own
    // branch or it appears as bpaVPD.
    template <typename T>
    static std::string GetName(int)
    {
        if (std::is_same<T, mtms>::value)
            return "mtms";
        if (std::is_same<T, fru_stanza>::value)
            return "fru_stanza";
        if (std::is_same<T, riser_vpd_t>::value)
            return "riser_vpd_t";
        if (std::is_same<T, smaVPD>::value)
            return "smaVPD";
        if (std::is_same<T, chassisVPD>::value)
            return "chassisVPD";
        return "bpaVPD";
    }
};

template <typename T>
class recordTypeTest : public ::testing::Test {
};

using recordTypes = ::testing::Types<mtms, fru_stanza, riser_vpd_t, smaVPD, chassisVPD, bpaVPD>;
// A type added to this list also needs a layoutOf specialisation, which the assignment test looks
// up.
TYPED_TEST_SUITE(recordTypeTest, recordTypes, recordTypeName);

// A riser has no constructor of its own; chassisVPD() sets its 16 risers.
template <typename T>
class recordDefaultTest : public ::testing::Test {
};

using constructedTypes = ::testing::Types<mtms, fru_stanza, smaVPD, chassisVPD, bpaVPD>;
TYPED_TEST_SUITE(recordDefaultTest, constructedTypes, recordTypeName);

TYPED_TEST(recordDefaultTest, setsEveryByteToZero)
{
    patternedStorage<TypeParam> storage(0xA5);
    // There are no parentheses behind TypeParam, so nothing is zeroed on behalf of the
    // constructor. A byte it leaves alone still holds 0xA5 and fails the comparison.
    TypeParam* record = new (storage.bytes) TypeParam;
    EXPECT_EQ(scratch::bytesOf(*record), bytes_t(sizeof(TypeParam), 0));
    // An object made by placement new is not destroyed with its storage, so the destructor is
    // called by hand.
    record->~TypeParam();
}

TYPED_TEST(recordTypeTest, copyConstructionCopiesEveryByte)
{
    // Random bytes reach the gaps and terminators too, which a copy has to bring along, unlike an
    // assignment. The 0x5A in the storage shows where a byte was not copied.
    const TypeParam source = randomRecord<TypeParam>(7);
    patternedStorage<TypeParam> storage(0x5A);
    TypeParam* copy = new (storage.bytes) TypeParam(source);
    EXPECT_EQ(scratch::bytesOf(*copy), scratch::bytesOf(source));
    copy->~TypeParam();
}

TYPED_TEST(recordTypeTest, assignmentIsBoundedAndLeavesGapsAndTerminators)
{
    // Four different pairs put the NULs at different places in the texts. The seeds are 100 apart,
    // so source and target never start from the same seed.
    for (unsigned int seed = 1; seed <= 4; ++seed) {
        const TypeParam source = randomRecord<TypeParam>(seed);
        TypeParam target = randomRecord<TypeParam>(seed + 100);
        // Worked out before the assignment, because it needs the target's old gap and terminator
        // bytes.
        const bytes_t expected =
            expectedAssignment(layoutOf<TypeParam>(), scratch::bytesOf(source), scratch::bytesOf(target));
        target = source;
        EXPECT_EQ(scratch::bytesOf(target), expected) << "seed " << seed;
    }
}

// ---- Table records: layout through the accessors ------------------------------

namespace {

// A location, a type-model-serial and a stanza whose bytes the layout cases look for.
const loc_id_t MARK_LOC(1, 0, CHASSIS, 12, 3, 0);  // 30 C0 00 25
// Network 1 and type 5 give 0x25 in the top byte, and frame 12 and cage 3 give 0xC030 below it,
// stored from the lowest byte up.
const bytes_t MARK_LOC_BYTES = {0x30, 0xC0, 0x00, 0x25};
const char MARK_TIMESTAMP[] = "Mon Dec 22 10:00:00 2025 UTC";  // 28 characters, no NUL in the field

// Both texts are 7 characters long, so the type-model leaves one byte of its capacity zero and the
// serial fills its own.
mtms markMtms()
{
    return mtms("9125F2A", "0212345");
}

// ds "D" at byte 0 and yl "Y" at byte 88, the first and last field of a stanza.
fru_stanza markFru()
{
    return fru_stanza("D", "", "", "", "", "", "Y");
}

// Bytes expected at an offset counted from the start of the record; a list of them describes what
// differs from an all-zero record.
struct patch_t {
    std::size_t offset;
    bytes_t bytes;
};

// offset is where the mtms starts within the record. In the BPA record that is 32, so the
// type-model is expected at 32 and the serial 9 bytes later at 41.
std::vector<patch_t> mtmsAt(std::size_t offset)
{
    return {{offset + MTMS_TM.offset, textBytes("9125F2A")}, {offset + MTMS_SE.offset, textBytes("0212345")}};
}

// offset is where the stanza starts. Finding 'D' at its first byte and 'Y' 88 bytes later shows
// that the whole stanza lies in place and not just its beginning.
std::vector<patch_t> fruAt(std::size_t offset)
{
    return {{offset + FRU_DS.offset, {'D'}}, {offset + FRU_YL.offset, {'Y'}}};
}

// One setter call together with the bytes it must leave behind in a new record.
template <typename T>
struct layoutCase_t {
    const char* name;
    std::function<void(T&)> set;
    std::vector<patch_t> patches;  // the only non-zero bytes afterwards
};

template <typename T>
void expectLayout(const std::vector<layoutCase_t<T>>& cases)
{
    for (const layoutCase_t<T>& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new record, which its constructor has set to zero. A setter that
        // also wrote elsewhere, or an element stored at another index, therefore fails the
        // comparison of the whole record.
        T record;
        c.set(record);
        bytes_t expected(sizeof(T), 0);
        for (const patch_t& p : c.patches)
            std::memcpy(expected.data() + p.offset, p.bytes.data(), p.bytes.size());
        EXPECT_EQ(scratch::bytesOf(record), expected);
    }
}

}  // namespace

// Tables are arrays of these objects' bytes, so sizeof has to equal the record size in the file.
// Padding that a compiler added at the end or between members would move all the records that
// follow.
TEST(tableRecordTest, recordSizes)
{
    EXPECT_EQ(sizeof(smaVPD), sma::SIZE);
    EXPECT_EQ(sizeof(chassisVPD), chassis::SIZE);
    EXPECT_EQ(sizeof(bpaVPD), bpa::SIZE);
    EXPECT_EQ(sizeof(riser_vpd_t), riser::SIZE);
    EXPECT_EQ(sizeof(fru_stanza), FRU_SIZE);
    EXPECT_EQ(sizeof(mtms), MTMS_SIZE);
}

TEST(tableRecordTest, smaFieldsLieAtTheirOffsets)
{
    fru_stanza fru = markFru();
    mtms m = markMtms();
    // The location and the neighbor get the same bytes and differ in their offsets only, so
    // setters that were mixed up would fail both cases.
    expectLayout<smaVPD>({
        {"loc_id", [](smaVPD& r) { r.setLocid(MARK_LOC); }, {{sma::LOC_ID, MARK_LOC_BYTES}}},
        {"sma_fru", [&](smaVPD& r) { r.setSmafru(fru); }, fruAt(sma::SMA_FRU)},
        {"cec_mtms", [&](smaVPD& r) { r.setCECmtms(m); }, mtmsAt(sma::CEC_MTMS)},
        {"neighbor_id", [](smaVPD& r) { r.setNeighborid(MARK_LOC); }, {{sma::NEIGHBOR_ID, MARK_LOC_BYTES}}},
        {"timestamp", [](smaVPD& r) { r.setTimestamp(MARK_TIMESTAMP); }, {{sma::TIMESTAMP, textBytes(MARK_TIMESTAMP)}}},
    });
}

TEST(tableRecordTest, chassisFieldsLieAtTheirOffsets)
{
    fru_stanza fru = markFru();
    mtms m = markMtms();
    // Risers 0, 7 and 15 fix the start and the stride of the array. Ports are four bytes with the
    // lowest first: 258 is 02 01 00 00 and -2 is FE FF FF FF. The value 0x11223344 has four
    // different bytes, so any other byte order shows.
    expectLayout<chassisVPD>({
        {"loc_id", [](chassisVPD& r) { r.setLocid(MARK_LOC); }, {{chassis::LOC_ID, MARK_LOC_BYTES}}},
        {"sw_mtms", [&](chassisVPD& r) { r.setSWmtms(m); }, mtmsAt(chassis::SW_MTMS)},
        {"sw_fru", [&](chassisVPD& r) { r.setSWfru(fru); }, fruAt(chassis::SW_FRU)},
        {"dca1_fru", [&](chassisVPD& r) { r.setDca1(fru); }, fruAt(chassis::DCA1_FRU)},
        {"dca2_fru", [&](chassisVPD& r) { r.setDca2(fru); }, fruAt(chassis::DCA2_FRU)},
        {"riser 0 nbr1",
         [](chassisVPD& r) { r.setNeighbor1(MARK_LOC, 0); },
         {{chassis::riserAt(0) + riser::NBR1, MARK_LOC_BYTES}}},
        {"riser 0 port1",
         [](chassisVPD& r) { r.setPort1(0x11223344, 0); },
         {{chassis::riserAt(0) + riser::PORT1, {0x44, 0x33, 0x22, 0x11}}}},
        {"riser 0 nbr2",
         [](chassisVPD& r) { r.setNeighbor2(MARK_LOC, 0); },
         {{chassis::riserAt(0) + riser::NBR2, MARK_LOC_BYTES}}},
        {"riser 0 port2",
         [](chassisVPD& r) { r.setPort2(-1, 0); },
         {{chassis::riserAt(0) + riser::PORT2, {0xFF, 0xFF, 0xFF, 0xFF}}}},
        {"riser 0 fru", [&](chassisVPD& r) { r.setRiser(fru, 0); }, fruAt(chassis::riserAt(0) + riser::RISER_FRU)},
        {"riser 7 port2",
         [](chassisVPD& r) { r.setPort2(258, 7); },
         {{chassis::riserAt(7) + riser::PORT2, {0x02, 0x01, 0x00, 0x00}}}},
        {"riser 15 nbr1",
         [](chassisVPD& r) { r.setNeighbor1(MARK_LOC, 15); },
         {{chassis::riserAt(15) + riser::NBR1, MARK_LOC_BYTES}}},
        {"riser 15 port1",
         [](chassisVPD& r) { r.setPort1(-2, 15); },
         {{chassis::riserAt(15) + riser::PORT1, {0xFE, 0xFF, 0xFF, 0xFF}}}},
        {"riser 15 nbr2",
         [](chassisVPD& r) { r.setNeighbor2(MARK_LOC, 15); },
         {{chassis::riserAt(15) + riser::NBR2, MARK_LOC_BYTES}}},
        {"riser 15 port2",
         [](chassisVPD& r) { r.setPort2(7, 15); },
         {{chassis::riserAt(15) + riser::PORT2, {0x07, 0x00, 0x00, 0x00}}}},
        {"riser 15 fru", [&](chassisVPD& r) { r.setRiser(fru, 15); }, fruAt(chassis::riserAt(15) + riser::RISER_FRU)},
        {"timestamp",
         [](chassisVPD& r) { r.setTimestamp(MARK_TIMESTAMP); },
         {{chassis::TIMESTAMP, textBytes(MARK_TIMESTAMP)}}},
    });
}

TEST(tableRecordTest, bpaFieldsLieAtTheirOffsets)
{
    fru_stanza fru = markFru();
    mtms m = markMtms();
    // The arrays are probed at their ends, or at the first two elements for bpr2_fru. As each
    // stanza array lies next to other stanzas, a wrong base or stride would put the marks into a
    // neighbor.
    expectLayout<bpaVPD>({
        {"loc_id", [](bpaVPD& r) { r.setLocid(MARK_LOC); }, {{bpa::LOC_ID, MARK_LOC_BYTES}}},
        {"timestamp", [](bpaVPD& r) { r.setTimestamp(MARK_TIMESTAMP); }, {{bpa::TIMESTAMP, textBytes(MARK_TIMESTAMP)}}},
        {"frame_mtms", [&](bpaVPD& r) { r.setMtms(m); }, mtmsAt(bpa::FRAME_MTMS)},
        {"bpc1_fru", [&](bpaVPD& r) { r.setBpc1(fru); }, fruAt(bpa::BPC1_FRU)},
        {"bpr1_fru 0", [&](bpaVPD& r) { r.setBpr1(fru, 0); }, fruAt(bpa::unitAt(bpa::BPR1_FRU, 0))},
        {"bpr1_fru 2", [&](bpaVPD& r) { r.setBpr1(fru, 2); }, fruAt(bpa::unitAt(bpa::BPR1_FRU, 2))},
        {"bpd1_fru 0", [&](bpaVPD& r) { r.setBpd1(fru, 0); }, fruAt(bpa::unitAt(bpa::BPD1_FRU, 0))},
        {"bpd1_fru 2", [&](bpaVPD& r) { r.setBpd1(fru, 2); }, fruAt(bpa::unitAt(bpa::BPD1_FRU, 2))},
        {"bpc2_fru", [&](bpaVPD& r) { r.setBpc2(fru); }, fruAt(bpa::BPC2_FRU)},
        {"bpr2_fru 0", [&](bpaVPD& r) { r.setBpr2(fru, 0); }, fruAt(bpa::unitAt(bpa::BPR2_FRU, 0))},
        {"bpr2_fru 1", [&](bpaVPD& r) { r.setBpr2(fru, 1); }, fruAt(bpa::unitAt(bpa::BPR2_FRU, 1))},
        {"bpd2_fru 0", [&](bpaVPD& r) { r.setBpd2(fru, 0); }, fruAt(bpa::unitAt(bpa::BPD2_FRU, 0))},
        {"bpd2_fru 2", [&](bpaVPD& r) { r.setBpd2(fru, 2); }, fruAt(bpa::unitAt(bpa::BPD2_FRU, 2))},
    });
}

TEST(tableRecordTest, getterOfAnEmbeddedRecordIsAByteCopy)
{
    // Random bytes also fill the terminator positions. A getter that built its result through the
    // setters or by assignment would lose them and fail here.
    const smaVPD sma = randomRecord<smaVPD>(11);
    const chassisVPD chassis = randomRecord<chassisVPD>(12);
    const bpaVPD bpa = randomRecord<bpaVPD>(13);
    // Keeps the getter's result as bytes, next to the record it came from and the offset where the
    // same bytes must stand.
    struct Case {
        const char* name;
        bytes_t got;
        const unsigned char* record;
        std::size_t offset;
    } const cases[] = {
        {"smaVPD::getCECmtms", scratch::bytesOf(sma.getCECmtms()), rawBytes(sma), sma::CEC_MTMS},
        {"smaVPD::getSmafru", scratch::bytesOf(sma.getSmafru()), rawBytes(sma), sma::SMA_FRU},
        {"chassisVPD::getSWmtms", scratch::bytesOf(chassis.getSWmtms()), rawBytes(chassis), chassis::SW_MTMS},
        {"chassisVPD::getDca2", scratch::bytesOf(chassis.getDca2()), rawBytes(chassis), chassis::DCA2_FRU},
        {"chassisVPD::getRiser 15", scratch::bytesOf(chassis.getRiser(15)), rawBytes(chassis),
         chassis::riserAt(15) + riser::RISER_FRU},
        {"bpaVPD::getMtms", scratch::bytesOf(bpa.getMtms()), rawBytes(bpa), bpa::FRAME_MTMS},
        {"bpaVPD::getBpd2 2", scratch::bytesOf(bpa.getBpd2(2)), rawBytes(bpa), bpa::unitAt(bpa::BPD2_FRU, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length comes from the result itself, 17 bytes for an mtms and 104 for a stanza, so
        // one loop serves both.
        EXPECT_EQ(c.got, bytes_t(c.record + c.offset, c.record + c.offset + c.got.size()));
    }
}

// setTimestamp takes no length: it reads at most the 28 bytes of the field.
TEST(tableRecordTest, timestampSetterCutsAt28AndClearsTheRest)
{
    // Exactly as long as the field with no NUL behind it: a search for the end that went on to a
    // 29th byte would fault.
    const guardedText unterminated(std::string(28, 'T'));
    const std::string forty(40, 'T');
    // stored always has 28 bytes, the length copied into the expectations below. "10:00" is
    // therefore followed by 23 NULs.
    struct Case {
        const char* what;
        const char* text;
        std::string stored;  // all 28 bytes of the field
    } const cases[] = {
        {"over-long", "Mon Dec 22 10:00:00 2025 UTC+01", "Mon Dec 22 10:00:00 2025 UTC"},
        {"40 characters", forty.c_str(), std::string(28, 'T')},
        {"28 bytes without a NUL, ending readable memory", unterminated.get(), std::string(28, 'T')},
        {"short", "10:00", std::string("10:00") + std::string(23, '\0')},
        {"empty", "", std::string(28, '\0')},
        {"null", nullptr, std::string(28, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smaVPD sma;
        chassisVPD chassis;
        bpaVPD bpa;
        // The fields are first filled with 28 characters, so that a shorter, empty or null text
        // has something to clear. A setter that ended after its own NUL would leave the tail of
        // the old timestamp.
        sma.setTimestamp(MARK_TIMESTAMP);
        chassis.setTimestamp(MARK_TIMESTAMP);
        bpa.setTimestamp(MARK_TIMESTAMP);
        sma.setTimestamp(c.text);
        chassis.setTimestamp(c.text);
        bpa.setTimestamp(c.text);
        bytes_t expectedSma(sma::SIZE, 0);
        bytes_t expectedChassis(chassis::SIZE, 0);
        bytes_t expectedBpa(bpa::SIZE, 0);
        std::memcpy(expectedSma.data() + sma::TIMESTAMP, c.stored.data(), TIMESTAMP_SIZE);
        std::memcpy(expectedChassis.data() + chassis::TIMESTAMP, c.stored.data(), TIMESTAMP_SIZE);
        std::memcpy(expectedBpa.data() + bpa::TIMESTAMP, c.stored.data(), TIMESTAMP_SIZE);
        EXPECT_EQ(scratch::bytesOf(sma), expectedSma);
        EXPECT_EQ(scratch::bytesOf(chassis), expectedChassis);
        // In a BPA record the timestamp takes bytes 4 to 31 and the frame's type-model starts at
        // 32. A NUL written behind the 28 characters would fall into the next field, which this
        // comparison of the full record would show.
        EXPECT_EQ(scratch::bytesOf(bpa), expectedBpa) << "frame_mtms follows the timestamp";
        // The timestamp getters also return a pointer into the record, so a caller can write the
        // field through it, as a later test does.
        EXPECT_EQ(sma.getTimestamp(), reinterpret_cast<char*>(rawBytes(sma)) + sma::TIMESTAMP);
        EXPECT_EQ(chassis.getTimestamp(), reinterpret_cast<char*>(rawBytes(chassis)) + chassis::TIMESTAMP);
        EXPECT_EQ(bpa.getTimestamp(), reinterpret_cast<char*>(rawBytes(bpa)) + bpa::TIMESTAMP);
    }
}

TEST(tableRecordTest, indexOutsideTheArrayChangesAndDeliversNothing)
{
    // The values next to both ends, -1 and 16 for sixteen risers, -1 and 3 for three units, and
    // the extremes of int, where computing an offset before checking the index would overflow.
    const int badRisers[] = {-1, 16, 17, INT_MIN, INT_MAX};
    const int badUnits[] = {-1, 3, 4, INT_MIN, INT_MAX};
    fru_stanza fru = markFru();

    // The record is random, so a write at a wrong place would almost surely change some byte; in a
    // zero record a stray zero would go unseen.
    chassisVPD chassis = randomRecord<chassisVPD>(21);
    const bytes_t chassisBefore = scratch::bytesOf(chassis);
    for (int i : badRisers) {
        SCOPED_TRACE(i);
        chassis.setRiser(fru, i);
        chassis.setNeighbor1(MARK_LOC, i);
        chassis.setNeighbor2(MARK_LOC, i);
        chassis.setPort1(5, i);
        chassis.setPort2(5, i);
        EXPECT_EQ(scratch::bytesOf(chassis), chassisBefore);
        // A bad index gives a stanza of 104 zero bytes, which a caller cannot tell from a riser
        // that was never filled in.
        EXPECT_EQ(scratch::bytesOf(chassis.getRiser(i)), bytes_t(104, 0));
        riser_vpd_t riser = randomRecord<riser_vpd_t>(22);
        const bytes_t riserBefore = scratch::bytesOf(riser);
        // Here the caller can tell: the result is -1 and the output record keeps what it held.
        EXPECT_EQ(chassis.getRiserStruct(riser, i), -1);
        EXPECT_EQ(scratch::bytesOf(riser), riserBefore);
    }

    bpaVPD bpa = randomRecord<bpaVPD>(23);
    const bytes_t bpaBefore = scratch::bytesOf(bpa);
    for (int i : badUnits) {
        SCOPED_TRACE(i);
        bpa.setBpr1(fru, i);
        bpa.setBpd1(fru, i);
        bpa.setBpr2(fru, i);
        bpa.setBpd2(fru, i);
        EXPECT_EQ(scratch::bytesOf(bpa), bpaBefore);
        EXPECT_EQ(scratch::bytesOf(bpa.getBpr1(i)), bytes_t(104, 0));
        EXPECT_EQ(scratch::bytesOf(bpa.getBpd1(i)), bytes_t(104, 0));
        EXPECT_EQ(scratch::bytesOf(bpa.getBpr2(i)), bytes_t(104, 0));
        EXPECT_EQ(scratch::bytesOf(bpa.getBpd2(i)), bytes_t(104, 0));
    }

    // The first and the last element are within reach (of records with zero
    // terminator bytes, which an assignment keeps).
    chassisVPD zeroChassis;
    // Guards against a range check that is too strict at either end.
    for (int i : {0, 15}) {
        SCOPED_TRACE(i);
        zeroChassis.setRiser(fru, i);
        // i + 1 is never 0, so a port read from an element that was not written, which holds 0,
        // cannot pass: riser 0 gets 1 and riser 15 gets 16.
        zeroChassis.setPort1(i + 1, i);
        riser_vpd_t riser;
        EXPECT_EQ(zeroChassis.getRiserStruct(riser, i), 0);
        EXPECT_EQ(riser.port1, i + 1);
        EXPECT_EQ(scratch::bytesOf(zeroChassis.getRiser(i)), scratch::bytesOf(fru));
    }
    bpaVPD zeroBpa;
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        zeroBpa.setBpr1(fru, i);
        zeroBpa.setBpd2(fru, i);
        EXPECT_EQ(scratch::bytesOf(zeroBpa.getBpr1(i)), scratch::bytesOf(fru));
        EXPECT_EQ(scratch::bytesOf(zeroBpa.getBpd2(i)), scratch::bytesOf(fru));
    }
}

TEST(tableRecordTest, riserStructIsAssignedFromItsElement)
{
    chassisVPD chassis;
    fru_stanza fru = markFru();
    chassis.setNeighbor1(MARK_LOC, 5);
    chassis.setPort1(-1, 5);
    chassis.setNeighbor2(loc_id_t(2, 1, SMA, 20, 4, 7), 5);
    chassis.setPort2(12, 5);
    chassis.setRiser(fru, 5);

    // The target starts with random bytes because the riser is assigned and not copied as raw
    // memory. Its stanza's terminator bytes must survive the call.
    riser_vpd_t riser = randomRecord<riser_vpd_t>(31);
    const bytes_t before = scratch::bytesOf(riser);
    EXPECT_EQ(chassis.getRiserStruct(riser, 5), 0);
    // The source is the span from riser 5 up to the start of riser 6, the element as it lies
    // inside the chassis, taken straight from memory and not through a getter.
    const bytes_t expected = expectedAssignment(
        layoutOf<riser_vpd_t>(),
        bytes_t(rawBytes(chassis) + chassis::riserAt(5), rawBytes(chassis) + chassis::riserAt(6)), before);
    EXPECT_EQ(scratch::bytesOf(riser), expected);
    EXPECT_EQ(riser.nbr1.toInt(), 0x2500C030u);
    EXPECT_EQ(riser.port1, -1);
    EXPECT_EQ(riser.port2, 12);
}

// ---- Table records: printers --------------------------------------------------

TEST(tableRecordTest, defaultSmaText)
{
    smaVPD sma;
    // An empty stanza still prints its six separators, which follow the five spaces of the label,
    // and an empty mtms prints the '*' alone.
    EXPECT_EQ(textOf(sma), "location id:  nwk 0 plane 0 type 0 frame 0 slot 0 chip 0 \n"
                           "sma fru:           \n"
                           "CEC_mtms:    *\n"
                           "neighbor_id:  nwk 0 plane 0 type 0 frame 0 slot 0 chip 0 \n"
                           "timestamp: \n");
}

TEST(tableRecordTest, filledSmaText)
{
    smaVPD sma;
    sma.setLocid(loc_id_t(1, 0, SMA, 12, 3, 5));
    fru_stanza fru("SMA adapter", "12R8866", "H12345", "44V1234", "YL10JA12345", "28E5", "YL1012345678901");
    sma.setSmafru(fru);
    mtms cec("9125F2A", "0212345");
    sma.setCECmtms(cec);
    // The neighbor differs from the record's own location in plane and chip, so a printer that
    // showed one of them twice would fail.
    sma.setNeighborid(loc_id_t(1, 1, SMA, 12, 3, 4));
    sma.setTimestamp(MARK_TIMESTAMP);
    // The timestamp fills its 28 bytes without a NUL, so the printer has to end it by the field's
    // size.
    EXPECT_EQ(textOf(sma), "location id:  nwk 1 plane 0 type 1 frame 12 slot 3 chip 5 \n"
                           "sma fru:     SMA adapter 12R8866 H12345 44V1234 YL10JA12345 28E5 YL1012345678901\n"
                           "CEC_mtms:    9125F2A*0212345\n"
                           "neighbor_id:  nwk 1 plane 1 type 1 frame 12 slot 3 chip 4 \n"
                           "timestamp: Mon Dec 22 10:00:00 2025 UTC\n");
}

TEST(tableRecordTest, timestampPrintsItsPrintablePrefix)
{
    // The three broken timestamps start with a NUL, hold a tab after "10:00" and hold 0xC4 there.
    // Printing stops in front of that byte, although printable characters follow it.
    struct Case {
        std::string raw;  // the 28 bytes of the field
        const char* shown;
    } const cases[] = {
        {"Mon Dec 22 10:00:00 2025 UTC", "Mon Dec 22 10:00:00 2025 UTC"},
        {std::string("\0Mon Dec 22 10:00:00 2025 UT", 28), ""},
        {std::string("10:00\t22 Dec", 12) + std::string(16, 'x'), "10:00"},
        {std::string("10:00\xC4", 6) + std::string(22, 'x'), "10:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_EQ(c.raw.size(), 28u);
        smaVPD sma;
        // Written through the pointer from the getter to place bytes behind a NUL or a control
        // character exactly as a file may hold them.
        std::memcpy(sma.getTimestamp(), c.raw.data(), 28);
        EXPECT_EQ(textOf(sma), std::string("location id:  nwk 0 plane 0 type 0 frame 0 slot 0 chip 0 \n"
                                           "sma fru:           \n"
                                           "CEC_mtms:    *\n"
                                           "neighbor_id:  nwk 0 plane 0 type 0 frame 0 slot 0 chip 0 \n"
                                           "timestamp: ") +
                                   c.shown + "\n");
    }
}

TEST(tableRecordTest, chassisText)
{
    chassisVPD chassis;
    chassis.setLocid(loc_id_t(1, 0, CHASSIS, 12, 3, 0));
    chassis.setSWmtms(mtms("7874-240", "1012345"));
    chassis.setSWfru(fru_stanza("Switch chassis", "", "", "", "", "", ""));
    chassis.setDca1(fru_stanza("DCA 1", "", "", "", "", "", ""));
    chassis.setDca2(fru_stanza("DCA 2", "", "", "", "", "", ""));
    chassis.setNeighbor1(loc_id_t(1, 0, SMA, 20, 2, 0), 0);
    chassis.setPort1(3, 0);
    chassis.setNeighbor2(loc_id_t(1, 1, SMA, 20, 2, 1), 0);
    chassis.setPort2(-1, 0);
    chassis.setRiser(fru_stanza("Riser 0", "", "", "", "", "", ""), 0);
    // Riser 15 gets no second neighbor but a second port, so the text shows that the printer takes
    // neighbor and port each from its own member.
    chassis.setNeighbor1(loc_id_t(2, 0, SMA, 21, 4, 7), 15);
    chassis.setPort1(-1, 15);
    chassis.setPort2(12, 15);
    chassis.setRiser(fru_stanza("Riser 15", "", "", "", "", "", ""), 15);
    chassis.setTimestamp("2025-12-22T10:00:00Z");

    std::string expected = "location id:  nwk 1 plane 0 type 5 frame 12 slot 3 chip 0 \n"
                           "switch mtms:\n"
                           " 7874-240*1012345\n"
                           "switch fru: \n"
                           " Switch chassis      \n"
                           "dca1 fru: \n"
                           " DCA 1      \n"
                           "dca2 fru: \n"
                           " DCA 2      \n"
                           "riser card data include neighbor info:  \n"
                           "\n"
                           "neighbor1:  nwk 1 plane 0 type 1 frame 20 slot 2 chip 0  port 3\n"
                           "neighbor2:  nwk 1 plane 1 type 1 frame 20 slot 2 chip 1  port -1\n"
                           "riser fru: Riser 0      \n";
    // Risers 1 to 14 were not set. They are printed all the same, with location and port 0, so the
    // text always has sixteen blocks.
    for (int i = 1; i <= 14; ++i)
        expected += "\n"
                    "neighbor1:  nwk 0 plane 0 type 0 frame 0 slot 0 chip 0  port 0\n"
                    "neighbor2:  nwk 0 plane 0 type 0 frame 0 slot 0 chip 0  port 0\n"
                    "riser fru:       \n";
    // The last riser differs from the first in all its values, and the timestamp ends the text on
    // a line without a label.
    expected += "\n"
                "neighbor1:  nwk 2 plane 0 type 1 frame 21 slot 4 chip 7  port -1\n"
                "neighbor2:  nwk 0 plane 0 type 0 frame 0 slot 0 chip 0  port 12\n"
                "riser fru: Riser 15      \n"
                "2025-12-22T10:00:00Z\n";
    EXPECT_EQ(textOf(chassis), expected);
}

TEST(tableRecordTest, bpaTextSeparatesItsTwoGroupsDifferently)
{
    bpaVPD bpa;
    bpa.setLocid(loc_id_t(1, 0, BPA, 12, 0, 0));
    // A timestamp of 28 characters with printable frame_mtms bytes right behind it.
    bpa.setTimestamp(MARK_TIMESTAMP);
    mtms frame("9458-100", "99200G1");
    bpa.setMtms(frame);
    // Row 0 names the stanzas of the first group and row 1 those of the second, so each line of
    // the text can be traced to one setter and index.
    const char* const names[2][3] = {{"A0", "A1", "A2"}, {"B0", "B1", "B2"}};
    fru_stanza bpc1("BPC A", "", "", "", "", "", "");
    fru_stanza bpc2("BPC B", "", "", "", "", "", "");
    bpa.setBpc1(bpc1);
    bpa.setBpc2(bpc2);
    for (int i = 0; i < 3; ++i) {
        // The joined string is a temporary that lives until the stanza has been constructed, which
        // is long enough because the stanza holds its characters itself.
        fru_stanza bpr1((std::string("BPR ") + names[0][i]).c_str(), "", "", "", "", "", "");
        fru_stanza bpd1((std::string("BPD ") + names[0][i]).c_str(), "", "", "", "", "", "");
        fru_stanza bpr2((std::string("BPR ") + names[1][i]).c_str(), "", "", "", "", "", "");
        fru_stanza bpd2((std::string("BPD ") + names[1][i]).c_str(), "", "", "", "", "", "");
        bpa.setBpr1(bpr1, i);
        bpa.setBpd1(bpd1, i);
        bpa.setBpr2(bpr2, i);
        bpa.setBpd2(bpd2, i);
    }
    // The spacing is part of what is checked. "bpa1:" is followed by two spaces and "bpa2:" by
    // one, and the first "bpc fru:" by seven and the second by six. The BPR and BPD lines end with
    // one space more than the six separators of a stanza with a description only.
    EXPECT_EQ(textOf(bpa), "location id:    nwk 1 plane 0 type 3 frame 12 slot 0 chip 0 \n"
                           "frame mtms:    9458-100*99200G1\n"
                           "bpa1:  \n"
                           "bpc fru:       BPC A      \n"
                           "bpr fru:       BPR A0       \n"
                           "bpr fru:       BPR A1       \n"
                           "bpr fru:       BPR A2       \n"
                           "bpd fru:       BPD A0       \n"
                           "bpd fru:       BPD A1       \n"
                           "bpd fru:       BPD A2       \n"
                           "bpa2: \n"
                           "bpc fru:      BPC B      \n"
                           "bpr fru:       BPR B0       \n"
                           "bpr fru:       BPR B1       \n"
                           "bpr fru:       BPR B2       \n"
                           "bpd fru:       BPD B0       \n"
                           "bpd fru:       BPD B1       \n"
                           "bpd fru:       BPD B2       \n"
                           "Mon Dec 22 10:00:00 2025 UTC\n");
}

TEST(tableRecordTest, gapBytesChangeNoTextAndNoComparison)
{
    smaVPD clean;
    clean.setLocid(loc_id_t(1, 0, SMA, 12, 3, 5));
    // With both texts at full capacity there is no NUL in front of the terminators, so a printer
    // or comparison that did not stop at 8 and 7 characters would run into the 'Z' written there.
    mtms cec("9125-F2A", "0212345");  // both texts fill their capacity
    clean.setCECmtms(cec);
    // A copy of every byte, so the two records differ in nothing but the five bytes changed below.
    smaVPD dirty(clean);
    // The gap and the terminator bytes of cec_mtms.
    const std::size_t untouched[] = {sma::GAP, sma::GAP + 1, sma::GAP + 2,
                                     sma::CEC_MTMS + MTMS_TM.offset + MTMS_TM.size,
                                     sma::CEC_MTMS + MTMS_SE.offset + MTMS_SE.size};
    for (std::size_t offset : untouched)
        rawBytes(dirty)[offset] = 'Z';
    EXPECT_EQ(textOf(dirty), textOf(clean));
    // Compared through mtms equality, because a comparison of raw bytes would report the changed
    // terminators as a difference.
    EXPECT_TRUE(dirty.getCECmtms() == clean.getCECmtms());
}
