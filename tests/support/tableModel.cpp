/*
 * Works out from the raw bytes of a table file what the store's queries must answer, and compares
 * that with what they do answer. expectQueriesMatchFile() cuts the file into records, runs the
 * checks for that kind of table and then checks the printed dump. The expected results come from
 * scans in file order over the bytes, using offsets from recordLayout, so they do not depend on
 * the store's own search. filledRecord() and store() supply the records to put in. Checks use
 * EXPECT, so a mismatch is reported and the remaining queries still run.
 */
#include "tableModel.h"

#include "coutCapture.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <set>
#include <sstream>
#include <utility>

namespace tableModel {

// Reads four bytes with the lowest first: 10 32 54 76 in hexadecimal gives 0x76543210. Bytes at to
// at + 3 must exist, as nothing is checked here.
std::uint32_t wordAt(const bytes_t& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The mask drops the top byte and the lowest four bits of the location word: 0x12345678 becomes
// 0x00345670. For a table with the chip in its key the chip is put back in, so two chips of one
// cage get different keys there but the same key in the other tables.
std::uint32_t keyOf(const tableKind_t& kind, std::uint32_t word)
{
    const std::uint32_t frameAndCage = word & 0x00FFFFF0u;
    return kind.chipInKey ? frameAndCage | chipOf(word) : frameAndCage;
}

std::vector<bytes_t> wholeRecords(const tableKind_t& kind, const bytes_t& file)
{
    std::vector<bytes_t> records;
    // A partial record at the end is left out. An SMA file of 400 bytes gives two records of 160,
    // and the last 80 bytes are ignored.
    for (std::size_t at = 0; at + kind.size <= file.size(); at += kind.size)
        records.emplace_back(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + kind.size));
    return records;
}

namespace {

// Makes texts that depend on the store number and on salt, the member's own number, so that a
// mixed-up member or an older record shows. For seq 4 and salt 2 they are "FRU 2 of store 4",
// "P30", "EC2", "F4", "S4x2", "6" and "YL6".
fru_stanza fruFor(unsigned int seq, unsigned int salt)
{
    char ds[40], pn[16], ec[16], fn[16], sn[16], cc[8], yl[20];
    std::snprintf(ds, sizeof ds, "FRU %u of store %u", salt, seq);
    std::snprintf(pn, sizeof pn, "P%u", seq * 7 + salt);
    std::snprintf(ec, sizeof ec, "EC%u", salt);
    std::snprintf(fn, sizeof fn, "F%u", seq);
    std::snprintf(sn, sizeof sn, "S%ux%u", seq, salt);
    // The remainder keeps the text within the four characters that this field holds.
    std::snprintf(cc, sizeof cc, "%u", (seq + salt) % 10000);
    std::snprintf(yl, sizeof yl, "YL%u", seq ^ salt);
    return fru_stanza(ds, pn, ec, fn, sn, cc, yl);
}

mtms mtmsFor(const char* typeModel, unsigned int seq)
{
    char serial[16];
    // Seven digits fill the serial field exactly: 42 becomes "0000042". Store numbers that differ
    // by a multiple of 10000000 share a serial.
    std::snprintf(serial, sizeof serial, "%07u", seq % 10000000);
    return mtms(typeModel, serial);
}

void stampFor(char (&stamp)[40], unsigned int seq)
{
    // The fixed part has 17 characters and a 32-bit number at most 10, so the stamp stays within
    // the 28 bytes of the field. Taking the array by reference keeps sizeof at 40 instead of the
    // size of a pointer.
    std::snprintf(stamp, sizeof stamp, "2026-01-01 store %u", seq);
}

// Copies sizeof(Record) bytes over a default-constructed object, so the bytes given must be at
// least that many.
template <typename Record>
Record fromBytes(const bytes_t& bytes)
{
    Record r;
    std::memcpy(static_cast<void*>(&r), bytes.data(), sizeof r);
    return r;
}

// Compares type-model and serial as bounded texts. Bytes after a terminator do not count, and a
// field without one is read no further than its 8 or 7 characters.
bool equalMtms(const unsigned char* a, const unsigned char* b)
{
    const char* x = reinterpret_cast<const char*>(a);
    const char* y = reinterpret_cast<const char*>(b);
    using recordLayout::MTMS_SE;
    using recordLayout::MTMS_TM;
    return std::strncmp(x + MTMS_TM.offset, y + MTMS_TM.offset, MTMS_TM.size) == 0 &&
           std::strncmp(x + MTMS_SE.offset, y + MTMS_SE.offset, MTMS_SE.size) == 0;
}

// Adapter 1 has chips 0, 1, 4 and 5, adapter 2 has chips 2, 3, 6 and 7. Any other adapter number
// matches no chip, so a query for it is expected to find nothing.
bool chipOfAdapter(unsigned int chip, unsigned int adapter)
{
    if (adapter == 1)
        return chip == 0 || chip == 1 || chip == 4 || chip == 5;
    if (adapter == 2)
        return chip == 2 || chip == 3 || chip == 6 || chip == 7;
    return false;
}

// A frame argument that no 12-bit frame field can equal.
const unsigned int NO_FRAME = 4096;

// The (frame, cage) pairs of the records in file order, each once, and one that no record has.
std::vector<std::pair<unsigned int, unsigned int>> frameCageKeys(const std::vector<bytes_t>& records)
{
    std::vector<std::pair<unsigned int, unsigned int>> keys;
    std::set<std::pair<unsigned int, unsigned int>> seen;
    for (const bytes_t& r : records) {
        const std::uint32_t w = wordAt(r, 0);
        // insert() reports true only for a pair not seen before, so the set filters duplicates
        // while the vector keeps the file order.
        if (seen.insert({frameOf(w), cageOf(w)}).second)
            keys.push_back({frameOf(w), cageOf(w)});
    }
    keys.push_back({NO_FRAME, 0});
    // Pairs the first frame with cage 256, which would turn into cage 0 if it were cut to eight
    // bits. The line before has already added a key, so front() is valid even for an empty list.
    keys.push_back({keys.front().first, 256});
    return keys;
}

std::vector<unsigned int> frameKeys(const std::vector<bytes_t>& records)
{
    std::vector<unsigned int> keys;
    std::set<unsigned int> seen;
    for (const bytes_t& r : records)
        if (seen.insert(frameOf(wordAt(r, 0))).second)
            keys.push_back(frameOf(wordAt(r, 0)));
    keys.push_back(NO_FRAME);
    return keys;
}

// A query that lists: 0 with the expected elements, 4 when there are none.
int listResult(const std::vector<bytes_t>& expected)
{
    return expected.empty() ? 4 : 0;
}

// A query that assigns one record: with a match, the location word and the 28
// timestamp bytes are copied whole; without one, the target keeps every byte.
template <typename Record>
void expectAssigned(const tableKind_t& kind, int rc, const Record& target, const bytes_t& before, const bytes_t* first,
                    const char* what)
{
    // The caller takes its copy of the target before the query, so this comparison finds even a
    // single byte written without a match.
    const bytes_t after = scratch::bytesOf(target);
    if (first == nullptr) {
        EXPECT_EQ(rc, 4) << what;
        EXPECT_EQ(after, before) << what << ": the record was changed without a match";
        return;
    }
    EXPECT_EQ(rc, 0) << what;
    EXPECT_EQ(wordAt(after, 0), wordAt(*first, 0)) << what;
    // Just the location and the timestamp are compared here. For a BPA record the timestamp is
    // bytes 4 to 31, for an SMA record bytes 132 to 159.
    EXPECT_EQ(bytes_t(after.begin() + static_cast<long>(kind.timestampAt),
                      after.begin() + static_cast<long>(kind.timestampAt + recordLayout::TIMESTAMP_SIZE)),
              bytes_t(first->begin() + static_cast<long>(kind.timestampAt),
                      first->begin() + static_cast<long>(kind.timestampAt + recordLayout::TIMESTAMP_SIZE)))
        << what;
}

// The earliest match in the file wins when several records share the frame and cage. The pointer
// leads into records and is valid only as long as that list is unchanged; null means no match.
const bytes_t* firstWithFrameAndCage(const std::vector<bytes_t>& records, unsigned int frame, unsigned int cage)
{
    for (const bytes_t& r : records)
        if (frameOf(wordAt(r, 0)) == frame && cageOf(wordAt(r, 0)) == cage)
            return &r;
    return nullptr;
}

const bytes_t* firstWithMtms(const tableKind_t& kind, const std::vector<bytes_t>& records, const bytes_t& key)
{
    for (const bytes_t& r : records)
        if (equalMtms(r.data() + kind.mtmsAt, key.data()))
            return &r;
    return nullptr;
}

// The type-model-serial keys to ask for: each record's own, and one made up.
std::vector<bytes_t> mtmsKeys(const tableKind_t& kind, const std::vector<bytes_t>& records)
{
    std::vector<bytes_t> keys;
    for (const bytes_t& r : records)
        keys.emplace_back(r.begin() + static_cast<long>(kind.mtmsAt),
                          r.begin() + static_cast<long>(kind.mtmsAt + recordLayout::MTMS_SIZE));
    // Asks for a key made up here, to cover the case without a match.
    keys.push_back(scratch::bytesOf(mtms("none-TM", "none-S")));
    return keys;
}

// Checks the CEC list and then the SMA lists by frame, cage and adapter, and returns the number of
// queries made. That is one plus four for each key: records in two cages give four keys and so 17
// queries.
int checkSma(vpdDB& db, const std::vector<bytes_t>& records)
{
    int queries = 0;
    std::list<loc_id_t> ids;
    std::list<mtms> cecMtms;
    const int rc = db.getCECmtms(ids, cecMtms);
    ++queries;
    std::vector<std::uint32_t> expectedIds;
    std::vector<bytes_t> expectedMtms;
    std::set<std::uint32_t> cecs;
    for (const bytes_t& r : records) {
        // The chip is masked out, so all chips of one cage count as one CEC. The first of them in
        // the file gives the expected location and type-model-serial.
        if (cecs.insert(wordAt(r, 0) & 0x00FFFFF0u).second) {
            expectedIds.push_back(wordAt(r, 0));
            expectedMtms.emplace_back(r.begin() + static_cast<long>(SMA_KIND.mtmsAt),
                                      r.begin() + static_cast<long>(SMA_KIND.mtmsAt + recordLayout::MTMS_SIZE));
        }
    }
    EXPECT_EQ(rc, records.empty() ? 4 : 0) << "getCECmtms";
    std::vector<std::uint32_t> gotIds;
    for (const loc_id_t& id : ids)
        gotIds.push_back(id.toInt());
    EXPECT_EQ(gotIds, expectedIds) << "getCECmtms locations";
    EXPECT_EQ(scratch::bytesOfEach(cecMtms), expectedMtms) << "getCECmtms type-model-serials";

    // For an empty table the keys come from one record of zero bytes, so the queries still run.
    // The expected lists are built from the real records and are therefore empty.
    for (const auto& key : frameCageKeys(records.empty() ? std::vector<bytes_t>{bytes_t(160, 0)} : records)) {
        // Adapters 0 and 3 lie just outside the two that have chips and must give the result for
        // no match.
        for (unsigned int adapter = 0; adapter <= 3; ++adapter) {
            std::list<smaVPD> got;
            const int found = db.getSMAvpd(key.first, key.second, adapter, got);
            ++queries;
            std::vector<bytes_t> expected;
            for (const bytes_t& r : records) {
                const std::uint32_t w = wordAt(r, 0);
                if (frameOf(w) == key.first && cageOf(w) == key.second && chipOfAdapter(chipOf(w), adapter))
                    expected.push_back(r);
            }
            EXPECT_EQ(found, listResult(expected)) << "getSMAvpd " << key.first << "/" << key.second << "/" << adapter;
            EXPECT_EQ(scratch::bytesOfEach(got), expected)
                << "getSMAvpd " << key.first << "/" << key.second << "/" << adapter;
        }
    }
    return queries;
}

// Makes nine queries by network, one for each frame and cage key and one for each
// type-model-serial key. A file with one record thus takes 9 + 3 + 2 = 14.
int checkBpa(vpdDB& db, const std::vector<bytes_t>& records)
{
    int queries = 0;
    for (unsigned int network = 0; network <= 8; ++network) {
        std::list<bpaVPD> got;
        const int rc = db.getBPAvpdNW(network, got);
        ++queries;
        std::vector<bytes_t> expected;
        for (const bytes_t& r : records)
            if (networkOf(wordAt(r, 0)) == network)
                expected.push_back(r);
        EXPECT_EQ(rc, listResult(expected)) << "getBPAvpdNW " << network;
        EXPECT_EQ(scratch::bytesOfEach(got), expected) << "getBPAvpdNW " << network;
    }
    for (const auto& key : frameCageKeys(records.empty() ? std::vector<bytes_t>{bytes_t(1508, 0)} : records)) {
        bpaVPD target;
        // Each query gets a fresh target and a copy of its bytes, so that nothing left by an
        // earlier match can pass for an answer.
        const bytes_t before = scratch::bytesOf(target);
        const int rc = db.getBPAvpd(key.first, key.second, target);
        ++queries;
        expectAssigned(BPA_KIND, rc, target, before, firstWithFrameAndCage(records, key.first, key.second),
                       "getBPAvpd by frame and cage");
    }
    for (const bytes_t& key : mtmsKeys(BPA_KIND, records)) {
        bpaVPD target;
        const bytes_t before = scratch::bytesOf(target);
        const int rc = db.getBPAvpd(fromBytes<mtms>(key), target);
        ++queries;
        expectAssigned(BPA_KIND, rc, target, before, firstWithMtms(BPA_KIND, records, key),
                       "getBPAvpd by type-model-serial");
    }
    return queries;
}

// Follows the same pattern as checkBpa(), with two more list queries for each frame. One record
// gives two frame keys, and so 9 + 4 + 3 + 2 = 18 queries.
int checkChassis(vpdDB& db, const std::vector<bytes_t>& records)
{
    int queries = 0;
    for (unsigned int network = 0; network <= 8; ++network) {
        std::list<chassisVPD> got;
        const int rc = db.getSwitchvpdNW(network, got);
        ++queries;
        std::vector<bytes_t> expected;
        for (const bytes_t& r : records)
            if (networkOf(wordAt(r, 0)) == network)
                expected.push_back(r);
        EXPECT_EQ(rc, listResult(expected)) << "getSwitchvpdNW " << network;
        EXPECT_EQ(scratch::bytesOfEach(got), expected) << "getSwitchvpdNW " << network;
    }
    for (unsigned int frame : frameKeys(records)) {
        std::vector<bytes_t> expected;
        std::vector<bytes_t> expectedMtms;
        for (const bytes_t& r : records) {
            if (frameOf(wordAt(r, 0)) == frame) {
                expected.push_back(r);
                expectedMtms.emplace_back(r.begin() + static_cast<long>(CHASSIS_KIND.mtmsAt),
                                          r.begin() + static_cast<long>(CHASSIS_KIND.mtmsAt + recordLayout::MTMS_SIZE));
            }
        }
        std::list<chassisVPD> got;
        // Both list queries for a frame must agree on the same records: one returns them whole,
        // the other just their type-model-serials, in file order.
        EXPECT_EQ(db.getSwitchvpd(frame, got), listResult(expected)) << "getSwitchvpd by frame " << frame;
        EXPECT_EQ(scratch::bytesOfEach(got), expected) << "getSwitchvpd by frame " << frame;
        std::list<mtms> gotMtms;
        EXPECT_EQ(db.getSwitchmtms(frame, gotMtms), listResult(expected)) << "getSwitchmtms " << frame;
        EXPECT_EQ(scratch::bytesOfEach(gotMtms), expectedMtms) << "getSwitchmtms " << frame;
        queries += 2;
    }
    for (const auto& key : frameCageKeys(records.empty() ? std::vector<bytes_t>{bytes_t(2284, 0)} : records)) {
        chassisVPD target;
        const bytes_t before = scratch::bytesOf(target);
        const int rc = db.getSwitchvpd(key.first, key.second, target);
        ++queries;
        expectAssigned(CHASSIS_KIND, rc, target, before, firstWithFrameAndCage(records, key.first, key.second),
                       "getSwitchvpd by frame and cage");
    }
    for (const bytes_t& key : mtmsKeys(CHASSIS_KIND, records)) {
        chassisVPD target;
        const bytes_t before = scratch::bytesOf(target);
        const int rc = db.getSwitchvpd(fromBytes<mtms>(key), target);
        ++queries;
        expectAssigned(CHASSIS_KIND, rc, target, before, firstWithMtms(CHASSIS_KIND, records, key),
                       "getSwitchvpd by type-model-serial");
    }
    return queries;
}

}  // namespace

// Builds a record through the library's setters and returns its bytes. The salts differ between
// the FRUs of a record, so two swapped members cannot look alike, and the same arguments give the
// same field values again. A kind that is neither SMA nor BPA is built as a chassis.
bytes_t filledRecord(const tableKind_t& kind, loc_id_t where, unsigned int seq)
{
    char stamp[40];
    stampFor(stamp, seq);
    if (kind.type == SMA) {
        smaVPD r;
        r.setLocid(where);
        r.setSmafru(fruFor(seq, 1));
        r.setCECmtms(mtmsFor("9125-F2A", seq));
        // Flipping the lowest bit of the chip pairs neighbours: chip 4 points to 5, and 5 to 4.
        r.setNeighborid(loc_id_t(where.getNetwork(), 1, SMA, where.getFrame(), where.getCage(), where.getChip() ^ 1));
        r.setTimestamp(stamp);
        return scratch::bytesOf(r);
    }
    if (kind.type == BPA) {
        bpaVPD r;
        r.setLocid(where);
        r.setTimestamp(stamp);
        r.setMtms(mtmsFor("9458-100", seq));
        r.setBpc1(fruFor(seq, 2));
        r.setBpc2(fruFor(seq, 3));
        for (int i = 0; i < bpaVPD::UNITS; ++i) {
            const unsigned int u = static_cast<unsigned int>(i);
            r.setBpr1(fruFor(seq, 10 + u), i);
            r.setBpd1(fruFor(seq, 20 + u), i);
            r.setBpr2(fruFor(seq, 30 + u), i);
            r.setBpd2(fruFor(seq, 40 + u), i);
        }
        return scratch::bytesOf(r);
    }
    chassisVPD r;
    r.setLocid(where);
    r.setSWmtms(mtmsFor("7045-SW4", seq));
    r.setSWfru(fruFor(seq, 4));
    r.setDca1(fruFor(seq, 5));
    r.setDca2(fruFor(seq, 6));
    for (int i = 0; i < chassisVPD::RISERS; ++i) {
        const unsigned int u = static_cast<unsigned int>(i);
        r.setRiser(fruFor(seq, 50 + u), i);
        r.setNeighbor1(loc_id_t(where.getNetwork(), 0, SMA, where.getFrame(), u, 0), i);
        r.setNeighbor2(loc_id_t(where.getNetwork(), 1, SMA, where.getFrame(), u, 1), i);
        // The ports differ from riser to riser, and the second one is negative from riser 1 on.
        // With seq 7, riser 3 gets ports 10 and -3.
        r.setPort1(static_cast<int>(seq % 100000) + i, i);
        r.setPort2(-i, i);
    }
    r.setTimestamp(stamp);
    return scratch::bytesOf(r);
}

// putVPD receives a bare pointer without a length, so the record must be of the kind that the
// location's type selects.
int store(vpdDB& db, loc_id_t where, const bytes_t& record)
{
    return db.putVPD(where, record.data());
}

// The text is copied into the result before the capture ends and std::cout gets its former buffer
// back.
std::string dump(vpdDB& db, table_t table)
{
    coutCapture out;
    db.showVPD(table);
    return out.text();
}

// The file argument must hold the bytes of the table that db reads, since every expectation is
// derived from it. The return value counts the queries made, the dump included, so a caller can
// tell how much was checked.
int expectQueriesMatchFile(vpdDB& db, const tableKind_t& kind, const bytes_t& file)
{
    const std::vector<bytes_t> records = wholeRecords(kind, file);
    int queries = 0;
    if (kind.type == SMA)
        queries += checkSma(db, records);
    else if (kind.type == BPA)
        queries += checkBpa(db, records);
    else
        queries += checkChassis(db, records);

    // The dump: its header line, then one text per whole record, each starting with its location.
    const std::string text = dump(db, kind.table);
    ++queries;
    const char* header = kind.type == SMA   ? "show SMA table:\n"
                         : kind.type == BPA ? "show BPA table:\n"
                                            : "show chassis table:\n";
    EXPECT_EQ(text.compare(0, std::strlen(header), header), 0) << "showVPD header";
    std::size_t printed = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 12, "location id:") == 0)
            ++printed;
    EXPECT_EQ(printed, records.size()) << "showVPD prints every whole record once";
    if (records.empty()) {
        // Without records, nothing may follow the header, which the count of locations alone would
        // not show.
        EXPECT_EQ(text, header);
    }
    return queries;
}

}  // namespace tableModel
