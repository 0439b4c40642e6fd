// The queries of the three tables: what they deliver, in which order, by
// assignment or by copy, and what they report when they deliver nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "recordLayout.h"
#include "storeTest.h"

using namespace storeTestSupport;

namespace {

using recordLayout::layout_t;
using recordLayout::range_t;

// A record as another writer may have left it: bytes behind each text's NUL,
// terminator bytes and gap bytes hold values that no text holds.
bytes_t withStrayBytes(bytes_t record, const layout_t& layout)
{
    // Each text occupies f.size + 1 bytes, the last one being its terminator byte. The text's own
    // first NUL stays in place, so the record still reads as the same texts and only the bytes a
    // reader should ignore are changed.
    for (const range_t& f : layout.texts) {  // size: the capacity; the terminator byte follows
        std::size_t i = f.offset;
        while (i < f.offset + f.size && record[i] != 0)
            ++i;
        // Stepping past the NUL first keeps the text's length. A text that fills its whole
        // capacity has no NUL there, so i ends up beyond the capacity and the loop writes nothing.
        for (++i; i < f.offset + f.size; ++i)
            record[i] = 0x77;
        record[f.offset + f.size] = 0x66;
    }
    for (const range_t& gap : layout.gaps)
        for (std::size_t i = 0; i < gap.size; ++i)
            record[gap.offset + i] = 0x55;
    return record;
}

// Assigning source to target: every text up to its NUL and NUL behind it, all other
// members whole; the target keeps its terminator bytes and gap bytes.
bytes_t assigned(const bytes_t& target, const bytes_t& source, const layout_t& layout)
{
    // Starting from the source takes over every member that is neither text nor gap. The two loops
    // below then correct just the ranges where assignment differs from a plain byte copy.
    bytes_t result = source;
    for (const range_t& f : layout.texts) {
        // Once set, the flag stays set to the end of the capacity, so bytes behind the first NUL
        // are zeroed even where the source holds others. For a capacity of 5, a source of A, B,
        // NUL, 0x77, 0x77 gives A, B, NUL, NUL, NUL.
        bool ended = false;
        for (std::size_t i = f.offset; i < f.offset + f.size; ++i) {
            ended = ended || source[i] == 0;
            if (ended)
                result[i] = 0;
        }
        // The terminator byte lies outside the capacity and comes from the target. With a target
        // filled with 0xEE it must still be 0xEE afterwards, although withStrayBytes put 0x66 into
        // the source.
        result[f.offset + f.size] = target[f.offset + f.size];
    }
    for (const range_t& gap : layout.gaps)
        for (std::size_t i = 0; i < gap.size; ++i)
            result[gap.offset + i] = target[gap.offset + i];
    return result;
}

// Builds a key from raw bytes, so that the bytes behind a NUL and the terminator bytes can be
// chosen freely, which building it from two texts would not allow. The parameter accepts arrays of
// exactly 18 characters: 17 bytes of key and the literal's closing NUL.
mtms mtmsOf(const char (&bytes)[18])
{
    mtms m;
    std::memcpy(static_cast<void*>(&m), bytes, sizeof m);
    return m;
}

}  // namespace

// Every caller-owned result starts out holding something, so that a query that
// must not touch it can be seen not to.
class queryTest : public storeTest {
protected:
    void SetUp() override
    {
        storeTest::SetUp();
        // The old entries lie at frame 100, cage 100, a place that no query in these tests asks
        // for. An old entry in a result therefore was there before the call, and one that is
        // missing was removed by it.
        idList = {smaAt(100, 100, 1)};
        mtmsList = {mtms("OLD", "0000000")};
        smaList = {smaRecord(smaAt(100, 100, 1), "old")};
        bpaList = {bpaRecord(bpaAt(100, 100), "old")};
        chassisList = {chassisRecord(chassisAt(100, 100), "old")};
        // 0xEE differs from zero and from the stray values 0x77, 0x66 and 0x55, so a byte that a
        // query wrote, cleared or copied from a record can be told from one it left alone.
        fillWith(bpaTarget, 0xEE);
        fillWith(chassisTarget, 0xEE);
    }

    // Holds only while no query of the test has delivered into these members, because it compares
    // them with the values from SetUp. The two single records are compared byte by byte, so a
    // write to a gap or terminator byte counts as a change too.
    void expectCallerDataUnchanged()
    {
        EXPECT_EQ(idList.size(), 1u);
        EXPECT_EQ(idList.front().toInt(), smaAt(100, 100, 1).toInt());
        EXPECT_EQ(mtmsList.size(), 1u);
        EXPECT_EQ(scratch::bytesOf(mtmsList.front()), scratch::bytesOf(mtms("OLD", "0000000")));
        EXPECT_EQ(stampsOf(smaList), (std::vector<std::string>{"old"}));
        EXPECT_EQ(stampsOf(bpaList), (std::vector<std::string>{"old"}));
        EXPECT_EQ(stampsOf(chassisList), (std::vector<std::string>{"old"}));
        EXPECT_EQ(scratch::bytesOf(bpaTarget), filledBytes<bpaVPD>(0xEE));
        EXPECT_EQ(scratch::bytesOf(chassisTarget), filledBytes<chassisVPD>(0xEE));
    }

    // The tests use the timestamp text as a label for each record. Collecting the labels in list
    // order lets one comparison check which records arrived, in which order and how often.
    template <typename List>
    static std::vector<std::string> stampsOf(const List& list)
    {
        std::vector<std::string> stamps;
        for (const auto& r : list)
            stamps.push_back(timestampOf(r.getTimestamp()));
        return stamps;
    }

    // One query that may deliver nothing, with the reports it then sends.
    struct query_t {
        const char* entity;
        // The call runs when the loop reaches it, not when the table of queries is built. The
        // lambdas reach db through the fixture, so they use whichever store is open at that
        // moment, even after db has been reset to a new one.
        std::function<int()> call;
    };

    std::list<loc_id_t> idList;
    std::list<mtms> mtmsList;
    std::list<smaVPD> smaList;
    std::list<bpaVPD> bpaList;
    std::list<chassisVPD> chassisList;
    bpaVPD bpaTarget;
    chassisVPD chassisTarget;
};

// A table of no whole record is empty, whatever the reason: no bytes, fewer than
// one record, or a table whose first read fails.
TEST_F(queryTest, emptyTablesDeliverNothingAndSayWhich)
{
    const struct {
        query_t query;
        // The texts are not uniform: those of getBPAvpdNW and of getSwitchvpd by mtms end in a
        // blank, which belongs to the expected message.
        const char* message;
    } queries[] = {
        {{"getCECmtms", [&] { return db->getCECmtms(idList, mtmsList); }}, "The sma table is empty"},
        {{"getSMAvpd", [&] { return db->getSMAvpd(0, 0, 1, smaList); }}, "The sma table is empty"},
        {{"getBPAvpdNW", [&] { return db->getBPAvpdNW(0, bpaList); }}, "The bpa table is empty "},
        {{"getBPAvpd", [&] { return db->getBPAvpd(0, 0, bpaTarget); }}, "The bpa table is empty"},
        {{"getBPAvpd", [&] { return db->getBPAvpd(mtms(), bpaTarget); }}, "The bpa table is empty"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(0, 0, chassisTarget); }}, "The switch chassis table is empty"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(0, chassisList); }}, "The switch chassis table is empty"},
        {{"getSwitchvpdNW", [&] { return db->getSwitchvpdNW(0, chassisList); }}, "The switch chassis table is empty"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(mtms(), chassisTarget); }},
         "The switch chassis table is empty "},
        {{"getSwitchmtms", [&] { return db->getSwitchmtms(0, mtmsList); }}, "The switch chassis table is empty"},
    };
    // The record size goes with each file because the second variant needs a file of exactly size
    // - 1 bytes, the longest one that still holds no whole record.
    const std::pair<const char*, std::size_t> tables[] = {{scratch::SMA_FILE, sizeof(smaVPD)},
                                                          {scratch::BPA_FILE, sizeof(bpaVPD)},
                                                          {scratch::CHASSIS_FILE, sizeof(chassisVPD)}};

    for (const char* variant : {"no bytes", "one byte short of a record", "unreadable"}) {
        SCOPED_TRACE(variant);
        // The store is closed before its files are exchanged and a new one is opened afterwards,
        // so that it opens the files of this variant and not the ones they replace.
        db.reset();
        for (const auto& table : tables) {
            // All-zero bytes: the head of a record of frame 0, cage 0, network 0, which every query above asks for.
            if (std::string(variant) == "unreadable") {
                // A directory under the table's name can be opened for reading, but each read from
                // it fails. The unlink is asserted, so the file must exist when this variant
                // starts; the default store opened at the end of the previous round provides it.
                ASSERT_EQ(unlink(scratch::path(table.first).c_str()), 0);
                ASSERT_EQ(mkdir(scratch::path(table.first).c_str(), 0755), 0);
            } else {
                scratch::writeFile(table.first, bytes_t(std::string(variant) == "no bytes" ? 0 : table.second - 1, 0));
            }
        }
        // The argument opens the store read-only. A directory cannot be opened for writing, so the
        // unreadable variant depends on it; the other two variants use the same mode.
        db.reset(new vpdDB(1));
        for (const auto& q : queries) {
            SCOPED_TRACE(q.query.entity);
            trace.clear();
            // Queries return 4 when they deliver nothing and 0 when they deliver something. The
            // same 4 stands for an empty table here and for a key without a match in the next
            // test; only the message tells them apart.
            EXPECT_EQ(q.query.call(), 4);
            expectOneReport(TRACE_NOTIFY, q.query.entity, 0, q.message);
            expectCallerDataUnchanged();
        }
        // Removes what the variant left behind, directories included, before the next one starts.
        // The store opened last runs without the read-only argument and so creates the table files
        // again.
        db.reset();
        scratch::resetDataDir();
        db.reset(new vpdDB());
    }
}

TEST_F(queryTest, noMatchDeliversNothingAndNamesTheKey)
{
    // With all of chips 0 to 7 on file for frame 1, cage 2, the queries for adapters 0 and 3 below
    // can fail only because of the adapter number, not for want of a record.
    for (unsigned int chip = 0; chip < 8; ++chip) {
        const smaVPD sma = smaRecord(smaAt(1, 2, chip), "sma");
        ASSERT_EQ(db->putVPD(sma.getLocid(), &sma), 0);
    }
    const bpaVPD bpa = bpaRecord(bpaAt(7, 2, 1), "bpa", mtms("9458-100", "BPA0001"));
    const chassisVPD chassis = chassisRecord(chassisAt(3, 1, 1), "chassis", mtms("7045-SW4", "SW00001"));
    ASSERT_EQ(db->putVPD(bpa.getLocid(), &bpa), 0);
    ASSERT_EQ(db->putVPD(chassis.getLocid(), &chassis), 0);

    // Arguments are compared whole: values beyond a field's width name no record.
    const struct {
        // The large keys would hit a stored record if they were cut to the width of a location
        // field. Cage has 8 bits, so 258 would become 2 and 257 would become 1; frame has 12 bits,
        // so 4097, 4103 and 4099 would become 1, 7 and 3; network has 3 bits, so 9 would become 1.
        // The messages print keys as signed numbers, which turns 4294967295 into -1.
        query_t query;
        const char* message;
    } queries[] = {
        {{"getSMAvpd", [&] { return db->getSMAvpd(1, 2, 0, smaList); }},
         "The specified frame 1, cage 2 is not in the smaTbl"},
        {{"getSMAvpd", [&] { return db->getSMAvpd(1, 2, 3, smaList); }},
         "The specified frame 1, cage 2 is not in the smaTbl"},
        {{"getSMAvpd", [&] { return db->getSMAvpd(1, 258, 1, smaList); }},
         "The specified frame 1, cage 258 is not in the smaTbl"},
        {{"getSMAvpd", [&] { return db->getSMAvpd(4097, 2, 1, smaList); }},
         "The specified frame 4097, cage 2 is not in the smaTbl"},
        {{"getSMAvpd", [&] { return db->getSMAvpd(4294967295u, 4294967294u, 1, smaList); }},
         "The specified frame -1, cage -2 is not in the smaTbl"},
        {{"getBPAvpdNW", [&] { return db->getBPAvpdNW(2, bpaList); }},
         "The specified network 2 is not find in the bpaTbl"},
        {{"getBPAvpdNW", [&] { return db->getBPAvpdNW(9, bpaList); }},
         "The specified network 9 is not find in the bpaTbl"},
        {{"getBPAvpdNW", [&] { return db->getBPAvpdNW(4294967295u, bpaList); }},
         "The specified network -1 is not find in the bpaTbl"},
        {{"getBPAvpd", [&] { return db->getBPAvpd(7, 258, bpaTarget); }},
         "The specified frame 7, cage 258 is not find in the bpaTbl"},
        {{"getBPAvpd", [&] { return db->getBPAvpd(4103, 2, bpaTarget); }},
         "The specified frame 4103, cage 2 is not find in the bpaTbl"},
        {{"getBPAvpd", [&] { return db->getBPAvpd(mtms("9458-100", "BPA0002"), bpaTarget); }},
         "The specified mtms is not find in the bpaTbl"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(5, 1, chassisTarget); }},
         "The specified frame 5, cage 1 is not find in the chassisTable"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(3, 257, chassisTarget); }},
         "The specified frame 3, cage 257 is not find in the chassisTable"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(5, chassisList); }},
         "The specified frame 5 is not find in the chassisTable"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(4099, chassisList); }},
         "The specified frame 4099 is not find in the chassisTable"},
        {{"getSwitchvpdNW", [&] { return db->getSwitchvpdNW(8, chassisList); }},
         "The specified network 8 is not find in the chassisTable"},
        {{"getSwitchvpdNW", [&] { return db->getSwitchvpdNW(9, chassisList); }},
         "The specified network 9 is not find in the chassisTable"},
        {{"getSwitchvpdNW", [&] { return db->getSwitchvpdNW(4294967295u, chassisList); }},
         "The specified network -1 is not find in the chassisTable"},
        {{"getSwitchvpd", [&] { return db->getSwitchvpd(mtms("7045-SW4", "SW00002"), chassisTarget); }},
         "The specified switch mtms not find in the chassisTable"},
        {{"getSwitchmtms", [&] { return db->getSwitchmtms(5, mtmsList); }},
         "The specified frame 5 is not in the chassis table"},
        {{"getSwitchmtms", [&] { return db->getSwitchmtms(4099, mtmsList); }},
         "The specified frame 4099 is not in the chassis table"},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.message);
        trace.clear();
        EXPECT_EQ(q.query.call(), 4);
        // Query reports carry location 0, unlike those of putVPD, which carry the location of the
        // record. The key that was asked for appears in the text alone, and for an mtms key the
        // text says just that it was not found.
        expectOneReport(TRACE_NOTIFY, q.query.entity, 0, q.message);
        expectCallerDataUnchanged();
    }
}

// Each CEC once, by its first record in file order; later records are compared with
// every listed location, the caller's own included, but the first record never is.
TEST_F(queryTest, cecListHasEachCecOnceByItsFirstRecord)
{
    // Network 3, plane 1 and chip 5 are set so that the check on the delivered ids can see that
    // the record's whole location is appended, not just its frame and cage.
    const smaVPD first = smaRecord(loc_id_t(3, 1, SMA, 1, 2, 5), "first", mtms("9119-FHA", "CEC0001"));
    const smaVPD other = smaRecord(smaAt(1, 3, 0), "other", mtms("9119-FHA", "CEC0002"));
    // Same frame and cage as the first record but another chip and another serial. It must not be
    // listed, which shows that a CEC is told by frame and cage and not by its mtms.
    const smaVPD sameCec = smaRecord(smaAt(1, 2, 1), "same CEC", mtms("9119-FHA", "CEC0009"));
    scratch::writeFile(scratch::SMA_FILE,
                       scratch::concat({scratch::bytesOf(first), scratch::bytesOf(other), scratch::bytesOf(sameCec)}));

    // In the second case the listed location shares only frame and cage with the record at 1/3,
    // not network, type or chip, and still suppresses it. In the third the first record is
    // appended although its CEC is listed already. The last two cases share just the frame or just
    // the cage with 1/3, which is not enough to suppress it.
    const struct {
        const char* what;
        std::vector<loc_id_t> listed;
        std::vector<const smaVPD*> appended;
    } cases[] = {
        {"nothing listed", {}, {&first, &other}},
        {"a location of frame 1, cage 3 listed", {loc_id_t(5, 1, BPA, 1, 3, 9)}, {&first}},
        {"the first record's CEC listed", {smaAt(1, 2, 7)}, {&first, &other}},
        {"frame 1, cage 4 listed", {smaAt(1, 4, 0)}, {&first, &other}},
        {"frame 2, cage 3 listed", {smaAt(2, 3, 0)}, {&first, &other}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::list<loc_id_t> ids(c.listed.begin(), c.listed.end());
        // The two lists run in parallel, one mtms for each location, so the caller's mtms list
        // starts with as many entries as the location list. New pairs are expected behind them,
        // with the old entries unchanged.
        std::list<mtms> mtmses(c.listed.size(), mtms("LISTED", "0"));
        trace.clear();
        EXPECT_EQ(db->getCECmtms(ids, mtmses), 0);
        expectNoReport();

        std::vector<unsigned int> expectedIds;
        std::vector<bytes_t> expectedMtms(c.listed.size(), scratch::bytesOf(mtms("LISTED", "0")));
        for (const loc_id_t& id : c.listed)
            expectedIds.push_back(id.toInt());
        for (const smaVPD* r : c.appended) {
            expectedIds.push_back(r->getLocid().toInt());
            expectedMtms.push_back(scratch::bytesOf(r->getCECmtms()));
        }
        std::vector<unsigned int> gotIds;
        for (const loc_id_t& id : ids)
            gotIds.push_back(id.toInt());
        std::vector<bytes_t> gotMtms;
        for (const mtms& m : mtmses)
            gotMtms.push_back(scratch::bytesOf(m));
        EXPECT_EQ(gotIds, expectedIds);
        EXPECT_EQ(gotMtms, expectedMtms);
    }
}

TEST_F(queryTest, adapterSelectsItsChipsInFileOrder)
{
    // One CEC's 16 chips in mixed order, and chips of CECs next to it.
    std::vector<bytes_t> table;
    // Adapter 1 owns chips 0, 1, 4 and 5, adapter 2 owns 2, 3, 6 and 7. Read in this order the
    // file gives 0, 4, 1, 5 and 7, 3, 6, 2, so a result sorted by chip would fail. Chips 8 to 15
    // belong to neither adapter.
    for (unsigned int chip : {7u, 0u, 3u, 4u, 1u, 6u, 2u, 5u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
        table.push_back(scratch::bytesOf(smaRecord(smaAt(1, 2, chip), std::to_string(chip).c_str())));
    // Chip 0 would be chosen for adapter 1 by its number alone. Each of these two records differs
    // from the key in one field only, so both cage and frame have to be compared.
    table.push_back(scratch::bytesOf(smaRecord(smaAt(1, 3, 0), "cage 3")));
    table.push_back(scratch::bytesOf(smaRecord(smaAt(2, 2, 0), "frame 2")));
    scratch::writeFile(scratch::SMA_FILE, scratch::concat(table));

    const struct {
        unsigned int adapter;
        std::vector<std::string> chips;
    } cases[] = {{1, {"0", "4", "1", "5"}}, {2, {"7", "3", "6", "2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("adapter " + std::to_string(c.adapter));
        std::list<smaVPD> found = {smaRecord(smaAt(100, 100, 1), "old")};
        EXPECT_EQ(db->getSMAvpd(1, 2, c.adapter, found), 0);
        std::vector<std::string> expected = {"old"};
        expected.insert(expected.end(), c.chips.begin(), c.chips.end());
        EXPECT_EQ(stampsOf(found), expected);
    }
    expectNoReport();
}

// Lists receive copies of every byte of the file record; single records are
// assigned member by member, keeping the target's terminator and gap bytes.
TEST_F(queryTest, listsCopyEveryByteSingleRecordsAreAssigned)
{
    smaVPD smaSource = smaRecord(smaAt(1, 2, 0), "sma", mtms("9119", "CEC"));
    fru_stanza fru;
    fru.setDS(("SMA adapter"), 30);
    fru.setSN(("YL10ABCDEFGH"), 12);
    smaSource.setSmafru(fru);
    bytes_t sma = scratch::bytesOf(smaSource);
    // The gap and terminator bytes are set in the raw copy, since they belong to no member that a
    // setter would write. SMA records are delivered in lists only, so a few marked bytes are
    // enough here and no expected assignment is worked out.
    for (std::size_t i = 0; i < recordLayout::GAP_SIZE; ++i)
        sma[recordLayout::sma::GAP + i] = 0x55;
    sma[recordLayout::sma::CEC_MTMS + recordLayout::MTMS_TM.size] = 0x66;  // terminator of the CEC's type-model
    scratch::writeFile(scratch::SMA_FILE, sma);

    bpaVPD bpaSource = bpaRecord(bpaAt(7, 2, 1), "bpa", mtms("9458-100", "BPA0001"));
    bpaSource.setBpc1(fru);
    bpaSource.setBpd2(fru, 2);
    const bytes_t bpa = withStrayBytes(scratch::bytesOf(bpaSource), recordLayout::bpaLayout());
    scratch::writeFile(scratch::BPA_FILE, bpa);

    chassisVPD chassisSource = chassisRecord(chassisAt(3, 1, 1), "chassis", mtms("7045-SW4", "SW00001"));
    chassisSource.setDca2(fru);
    chassisSource.setRiser(fru, 15);
    chassisSource.setNeighbor1(smaAt(1, 2, 0), 15);
    chassisSource.setPort2(-1, 15);
    const bytes_t chassis = withStrayBytes(scratch::bytesOf(chassisSource), recordLayout::chassisLayout());
    scratch::writeFile(scratch::CHASSIS_FILE, chassis);

    EXPECT_EQ(db->getSMAvpd(1, 2, 1, smaList), 0);
    EXPECT_EQ(db->getBPAvpdNW(1, bpaList), 0);
    EXPECT_EQ(db->getSwitchvpd(3, chassisList), 0);
    // The second query appends the same record again. The list then holds the old entry, the
    // record found by frame and the record found by network, which is why the second and the last
    // element are both compared below.
    EXPECT_EQ(db->getSwitchvpdNW(1, chassisList), 0);
    ASSERT_EQ(smaList.size(), 2u);
    ASSERT_EQ(bpaList.size(), 2u);
    ASSERT_EQ(chassisList.size(), 3u);
    EXPECT_EQ(scratch::bytesOf(smaList.back()), sma);
    EXPECT_EQ(scratch::bytesOf(bpaList.back()), bpa);
    EXPECT_EQ(scratch::bytesOf(*std::next(chassisList.begin())), chassis);
    EXPECT_EQ(scratch::bytesOf(chassisList.back()), chassis);

    const bytes_t before = filledBytes<bpaVPD>(0xEE);
    EXPECT_EQ(db->getBPAvpd(7, 2, bpaTarget), 0);
    EXPECT_EQ(scratch::bytesOf(bpaTarget), assigned(before, bpa, recordLayout::bpaLayout()));
    // The target is filled again because it already holds the expected record. Without this, a
    // second query that returned 0 and wrote nothing would pass.
    fillWith(bpaTarget, 0xEE);
    EXPECT_EQ(db->getBPAvpd(mtms("9458-100", "BPA0001"), bpaTarget), 0);
    EXPECT_EQ(scratch::bytesOf(bpaTarget), assigned(before, bpa, recordLayout::bpaLayout()));

    const bytes_t chassisBefore = filledBytes<chassisVPD>(0xEE);
    EXPECT_EQ(db->getSwitchvpd(3, 1, chassisTarget), 0);
    EXPECT_EQ(scratch::bytesOf(chassisTarget), assigned(chassisBefore, chassis, recordLayout::chassisLayout()));
    fillWith(chassisTarget, 0xEE);
    EXPECT_EQ(db->getSwitchvpd(mtms("7045-SW4", "SW00001"), chassisTarget), 0);
    EXPECT_EQ(scratch::bytesOf(chassisTarget), assigned(chassisBefore, chassis, recordLayout::chassisLayout()));
    expectNoReport();
}

TEST_F(queryTest, bpaRecordsByNetworkFrameAndCageAndMtms)
{
    const mtms shared("9458-100", "BPA0001");
    // Two records share an mtms and two share frame 7, cage 2, each time with something different
    // in between or around them. Every single-record query below that meets such a pair must
    // deliver the one that stands first in the file.
    const bpaVPD records[] = {bpaRecord(bpaAt(7, 1, 1), "7/1 nw 1", shared),
                              bpaRecord(bpaAt(7, 2, 3), "7/2 nw 3", mtms("9458-100", "BPA0002")),
                              bpaRecord(bpaAt(8, 2, 1), "8/2 nw 1", shared),
                              bpaRecord(bpaAt(7, 2, 0), "7/2 nw 0", mtms("9458-100", "BPA0003"))};
    std::vector<bytes_t> table;
    for (const bpaVPD& r : records)
        table.push_back(scratch::bytesOf(r));
    scratch::writeFile(scratch::BPA_FILE, scratch::concat(table));

    EXPECT_EQ(db->getBPAvpdNW(1, bpaList), 0);
    EXPECT_EQ(stampsOf(bpaList), (std::vector<std::string>{"old", "7/1 nw 1", "8/2 nw 1"}));
    EXPECT_EQ(db->getBPAvpdNW(1, bpaList), 0);  // appended again, not deduplicated
    EXPECT_EQ(stampsOf(bpaList), (std::vector<std::string>{"old", "7/1 nw 1", "8/2 nw 1", "7/1 nw 1", "8/2 nw 1"}));

    const struct {
        unsigned int frame, cage;
        const char* found;
    } byLocation[] = {{7, 1, "7/1 nw 1"}, {7, 2, "7/2 nw 3"}, {8, 2, "8/2 nw 1"}};
    for (const auto& c : byLocation) {
        bpaVPD found;
        EXPECT_EQ(db->getBPAvpd(c.frame, c.cage, found), 0);
        EXPECT_EQ(timestampOf(found.getTimestamp()), c.found);
    }
    bpaVPD found;
    EXPECT_EQ(db->getBPAvpd(shared, found), 0);
    EXPECT_EQ(timestampOf(found.getTimestamp()), "7/1 nw 1");
    EXPECT_EQ(db->getBPAvpd(mtms("9458-100", "BPA0003"), found), 0);
    EXPECT_EQ(timestampOf(found.getTimestamp()), "7/2 nw 0");
    expectNoReport();
}

TEST_F(queryTest, switchRecordsByFrameCageNetworkAndMtms)
{
    const mtms shared("7045-SW4", "SW00001");
    const chassisVPD records[] = {chassisRecord(chassisAt(3, 1, 1), "3/1", shared),
                                  chassisRecord(chassisAt(4, 1, 2), "4/1", mtms("7045-SW4", "SW00002")),
                                  chassisRecord(chassisAt(3, 2, 2), "3/2", shared)};
    // The three records differ in frame or cage, so each putVPD appends and the file order is the
    // order of this array. Two records with equal frame and cage could not be stored this way, as
    // the second would replace the first.
    for (const chassisVPD& r : records)
        ASSERT_EQ(db->putVPD(r.getLocid(), &r), 0);

    EXPECT_EQ(db->getSwitchvpd(3, chassisList), 0);
    EXPECT_EQ(stampsOf(chassisList), (std::vector<std::string>{"old", "3/1", "3/2"}));
    // The list still holds the result of the query by frame, so 3/2 appears twice: once for frame
    // 3 and once for network 2.
    EXPECT_EQ(db->getSwitchvpdNW(2, chassisList), 0);
    EXPECT_EQ(stampsOf(chassisList), (std::vector<std::string>{"old", "3/1", "3/2", "4/1", "3/2"}));

    EXPECT_EQ(db->getSwitchmtms(3, mtmsList), 0);
    std::vector<bytes_t> gotMtms;
    for (const mtms& m : mtmsList)
        gotMtms.push_back(scratch::bytesOf(m));
    // One mtms is delivered for each record of the frame. Both switches of frame 3 carry the
    // shared mtms, and it is listed twice, not merged.
    EXPECT_EQ(gotMtms, (std::vector<bytes_t>{scratch::bytesOf(mtms("OLD", "0000000")), scratch::bytesOf(shared),
                                             scratch::bytesOf(shared)}));

    chassisVPD found;
    EXPECT_EQ(db->getSwitchvpd(3, 2, found), 0);
    EXPECT_EQ(timestampOf(found.getTimestamp()), "3/2");
    EXPECT_EQ(db->getSwitchvpd(shared, found), 0);
    EXPECT_EQ(timestampOf(found.getTimestamp()), "3/1");  // the earlier of two equal
    EXPECT_EQ(db->getSwitchvpd(mtms("7045-SW4", "SW00002"), found), 0);
    EXPECT_EQ(timestampOf(found.getTimestamp()), "4/1");
    expectNoReport();
}

// The first record of a frame and cage wins, also when a later one has them too.
TEST_F(queryTest, firstMatchInFileOrderWins)
{
    // Record a shares only the frame with the key 7/2 and record c only the cage. Both b and d
    // match it, and b also differs from a plain location in network and chip, which must not count
    // against it.
    const bpaVPD bpa[] = {bpaRecord(bpaAt(7, 1), "a"), bpaRecord(loc_id_t(1, 1, BPA, 7, 2, 3), "b"),
                          bpaRecord(bpaAt(8, 2), "c"), bpaRecord(bpaAt(7, 2), "d")};
    const chassisVPD chassis[] = {chassisRecord(chassisAt(7, 1), "a"), chassisRecord(chassisAt(7, 2, 1, 3), "b"),
                                  chassisRecord(chassisAt(8, 2), "c"), chassisRecord(chassisAt(7, 2), "d")};
    std::vector<bytes_t> bpaBytes, chassisBytes;
    for (const bpaVPD& r : bpa)
        bpaBytes.push_back(scratch::bytesOf(r));
    for (const chassisVPD& r : chassis)
        chassisBytes.push_back(scratch::bytesOf(r));
    // The tables are written directly, because putVPD would find b when storing d and replace it,
    // leaving no duplicate to test.
    scratch::writeFile(scratch::BPA_FILE, scratch::concat(bpaBytes));
    scratch::writeFile(scratch::CHASSIS_FILE, scratch::concat(chassisBytes));

    EXPECT_EQ(db->getBPAvpd(7, 2, bpaTarget), 0);
    EXPECT_EQ(timestampOf(bpaTarget.getTimestamp()), "b");
    EXPECT_EQ(db->getSwitchvpd(7, 2, chassisTarget), 0);
    EXPECT_EQ(timestampOf(chassisTarget.getTimestamp()), "b");
    expectNoReport();
}

// The type-model-serial keys compare 8 and 7 characters up to a common NUL; the
// bytes behind it and the terminator bytes never count.
TEST_F(queryTest, mtmsKeysCompareTextsOnly)
{
    // The literal is split behind \x01 because a hexadecimal escape takes in every hex digit that
    // follows, and the serial begins with digits. The 17 bytes are 8 of type-model, a terminator,
    // 7 of serial and a terminator.
    const char stored[18] = "ABCD\0xyz\x01"
                            "1234567\x02";
    bpaVPD bpa = bpaRecord(bpaAt(7, 2), "bpa", mtmsOf(stored));
    chassisVPD chassis = chassisRecord(chassisAt(3, 1), "chassis", mtmsOf(stored));
    // Write the stored bytes as they are: the records' setters copy texts only.
    bytes_t bpaBytes = scratch::bytesOf(bpa);
    bytes_t chassisBytes = scratch::bytesOf(chassis);
    // The copy covers the 17 bytes of the key and leaves out the literal's closing NUL, which
    // would overwrite the byte behind the key. 32 and 4 are the offsets of the mtms in the BPA and
    // the chassis record.
    std::memcpy(&bpaBytes[32], stored, 17);
    std::memcpy(&chassisBytes[4], stored, 17);
    scratch::writeFile(scratch::BPA_FILE, bpaBytes);
    scratch::writeFile(scratch::CHASSIS_FILE, chassisBytes);

    const struct {
        const char* what;
        char key[18];
        bool matches;
    } cases[] = {
        {"other bytes behind the common NUL",
         "ABCD\0qqq\x01"
         "1234567\x02",
         true},
        {"other terminator bytes",
         "ABCD\0xyz\x7F"
         "1234567\x7F",
         true},
        {"serial differs in its 7th character",
         "ABCD\0xyz\x01"
         "1234568\x02",
         false},
        {"type-model one character shorter",
         "ABC\0\0xyz\x01"
         "1234567\x02",
         false},
        {"type-model one character longer",
         "ABCDE\0yz\x01"
         "1234567\x02",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        EXPECT_EQ(db->getBPAvpd(mtmsOf(c.key), bpaTarget), c.matches ? 0 : 4);
        EXPECT_EQ(db->getSwitchvpd(mtmsOf(c.key), chassisTarget), c.matches ? 0 : 4);
        // Each of the two failed queries sends one report of its own, hence 2 for a key that does
        // not match and none for one that does.
        EXPECT_EQ(trace.reports().size(), c.matches ? 0u : 2u);
    }
}

// A table of two records followed by 100 bytes: the 100 bytes are the head of a
// record that every query would deliver, and none does.
TEST_F(queryTest, partialTailRecordIsNeverDelivered)
{
    // The first 100 bytes include the whole mtms of a BPA record (bytes 32 to 48) and of a chassis
    // record (bytes 4 to 20), so a query that looked at the tail would find its key there.
    const auto head = [](const bytes_t& record) { return slice(record, 0, 100); };
    const mtms tailMtms("TAIL", "0000009");
    scratch::writeFile(scratch::SMA_FILE, scratch::concat({scratch::bytesOf(smaRecord(smaAt(1, 2, 0), "r0")),
                                                           scratch::bytesOf(smaRecord(smaAt(1, 2, 1), "r1")),
                                                           head(scratch::bytesOf(smaRecord(smaAt(1, 5, 4), "")))}));
    scratch::writeFile(scratch::BPA_FILE,
                       scratch::concat({scratch::bytesOf(bpaRecord(bpaAt(7, 1, 1), "r0")),
                                        scratch::bytesOf(bpaRecord(bpaAt(8, 1, 1), "r1")),
                                        head(scratch::bytesOf(bpaRecord(bpaAt(9, 9, 1), "tail", tailMtms)))}));
    scratch::writeFile(scratch::CHASSIS_FILE,
                       scratch::concat({scratch::bytesOf(chassisRecord(chassisAt(3, 1, 1), "r0")),
                                        scratch::bytesOf(chassisRecord(chassisAt(3, 2, 1), "r1")),
                                        head(scratch::bytesOf(chassisRecord(chassisAt(3, 9, 1), "", tailMtms)))}));

    std::list<loc_id_t> ids;
    std::list<mtms> cecs;
    EXPECT_EQ(db->getCECmtms(ids, cecs), 0);
    // Both whole records belong to frame 1, cage 2 and count as one CEC. The tail is of cage 5, so
    // delivering it would make the size 2.
    EXPECT_EQ(ids.size(), 1u);
    std::list<smaVPD> sma;
    EXPECT_EQ(db->getSMAvpd(1, 2, 1, sma), 0);
    EXPECT_EQ(stampsOf(sma), (std::vector<std::string>{"r0", "r1"}));
    EXPECT_EQ(db->getSMAvpd(1, 5, 1, sma), 4);

    std::list<bpaVPD> bpa;
    EXPECT_EQ(db->getBPAvpdNW(1, bpa), 0);
    EXPECT_EQ(stampsOf(bpa), (std::vector<std::string>{"r0", "r1"}));
    EXPECT_EQ(db->getBPAvpd(9, 9, bpaTarget), 4);
    EXPECT_EQ(db->getBPAvpd(tailMtms, bpaTarget), 4);

    std::list<chassisVPD> chassis;
    EXPECT_EQ(db->getSwitchvpd(3, chassis), 0);
    EXPECT_EQ(db->getSwitchvpdNW(1, chassis), 0);
    // Frame and network query each deliver both whole records into the same list, so the pair
    // appears twice. The tail has frame 3 and network 1 as well and would show up as an empty
    // label.
    EXPECT_EQ(stampsOf(chassis), (std::vector<std::string>{"r0", "r1", "r0", "r1"}));
    EXPECT_EQ(db->getSwitchvpd(3, 9, chassisTarget), 4);
    EXPECT_EQ(db->getSwitchvpd(tailMtms, chassisTarget), 4);
    std::list<mtms> switches;
    EXPECT_EQ(db->getSwitchmtms(3, switches), 0);
    EXPECT_EQ(switches.size(), 2u);
    EXPECT_EQ(trace.reports().size(), 5u);  // the five not-found reports
}

// The time comes from the SMA file's status by its name, not from the records.
TEST_F(queryTest, cecTimestampIsTheSmaFilesModificationTime)
{
    const std::string smaPath = scratch::path(scratch::SMA_FILE);
    // Sets access and modification time to a fixed moment long past, so that any later write to
    // the file shows as a much newer time.
    const auto setOld = [&] {
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, smaPath.c_str(), times, 0), 0);
    };
    setOld();
    time_t cec_time = 0;
    EXPECT_EQ(db->getCECtimestamp(cec_time), 0);
    EXPECT_EQ(cec_time, 1000000000);

    // Storing into the other two tables must leave the reported time as it is, since it belongs to
    // the SMA file alone.
    const bpaVPD bpa = bpaRecord(bpaAt(1, 1), "bpa");
    const chassisVPD chassis = chassisRecord(chassisAt(1, 1), "chassis");
    ASSERT_EQ(db->putVPD(bpa.getLocid(), &bpa), 0);
    ASSERT_EQ(db->putVPD(chassis.getLocid(), &chassis), 0);
    EXPECT_EQ(db->getCECtimestamp(cec_time), 0);
    EXPECT_EQ(cec_time, 1000000000);

    // The second of slack in the comparisons below allows for a file time taken from a clock that
    // runs slightly behind time(). It cannot hide a missing update, as the old time lies years
    // back.
    const time_t before = time(nullptr);
    const smaVPD sma = smaRecord(smaAt(1, 1, 0), "sma");
    ASSERT_EQ(db->putVPD(sma.getLocid(), &sma), 0);
    EXPECT_EQ(db->getCECtimestamp(cec_time), 0);
    EXPECT_GE(cec_time, before - 1);

    setOld();  // a replacement in place counts too
    ASSERT_EQ(db->putVPD(sma.getLocid(), &sma), 0);
    EXPECT_EQ(db->getCECtimestamp(cec_time), 0);
    EXPECT_GE(cec_time, before - 1);
    expectNoReport();

    // The store still has the file open, but its name is gone.
    ASSERT_EQ(unlink(smaPath.c_str()), 0);
    // A value that no earlier step produced, to show that a failed call leaves the caller's
    // variable alone. The failure is returned as -1, not as the 4 of a query that finds nothing.
    cec_time = 12345;
    EXPECT_EQ(db->getCECtimestamp(cec_time), -1);
    EXPECT_EQ(cec_time, 12345);
    expectOneReport(TRACE_NOTIFY, "getCECtimestamp", 0, "the file status is not available");
}
