// Table files written byte by byte at the record offsets (tests/data/golden,
// made by make_golden.py without the library): the store must read them as the
// records they hold, and the records built through the accessors must have
// exactly their bytes, on the 32-bit target as on a 64-bit host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <sstream>
#include <string>

#include "scratchTables.h"
#include "vpdDB.h"

namespace {

// The text of a field: up to its first NUL, at most its capacity.
std::string textOf(const char* field, std::size_t capacity)
{
    // The bound is tested before the byte is read, so a field that fills its capacity without a
    // NUL, such as a 28-character timestamp, is not read past its end.
    std::size_t n = 0;
    while (n < capacity && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

// Joins the two bounded texts in the printer's form, type-model, '*' and serial. A type-model of
// the full 8 characters, such as "9125-F2A", therefore does not run on into the serial behind it.
std::string mtmsText(const mtms& m)
{
    return textOf(m.getTM(), 8) + "*" + textOf(m.getSE(), 7);
}

// ---- The golden records, built through the accessors ---------------------------

smaVPD goldenSma(int n)
{
    // n is the record's index in the golden file, 0 or 1. Record 1 holds the full fields: a
    // description of 30 characters, a part number and a serial of 12, a type-model of 8 and a
    // timestamp of 28, next to empty EC and YL texts. A text changed here no longer matches the
    // golden file until that is made anew.
    smaVPD sma;
    if (n == 0) {
        sma.setLocid(loc_id_t(1, 0, SMA, 12, 3, 0));
        fru_stanza fru("SMA adapter", "12R8866", "H12345", "44V1234", "YL10JA12345", "28E5", "YL1012345678901");
        sma.setSmafru(fru);
        mtms cec("9125F2A", "0212345");
        sma.setCECmtms(cec);
        sma.setNeighborid(loc_id_t(1, 0, CHASSIS, 20, 1, 0));
        sma.setTimestamp("Mon Dec 22 10:00:00 2025");
    } else {
        sma.setLocid(loc_id_t(2, 1, SMA, 12, 4, 5));
        fru_stanza fru("SMA adapter of CEC 12/4 chip 5", "00P1234ABCDE", "", "44V1235", "YL10JA123456", "28E6", "");
        sma.setSmafru(fru);
        mtms cec("9125-F2A", "0212346");
        sma.setCECmtms(cec);
        sma.setNeighborid(loc_id_t(2, 1, CHASSIS, 20, 2, 0));
        sma.setTimestamp("Mon Dec 22 10:00:05 2025 UTC");
    }
    return sma;
}

std::string riserSerial(int i)
{
    // "YKRS", two digits and "000001" make 12 characters, the whole capacity of the serial field:
    // riser 7 gets "YKRS07000001". The 16-byte buffer leaves room for the NUL.
    char serial[16];
    std::snprintf(serial, sizeof serial, "YKRS%02d000001", i);
    return serial;
}

chassisVPD goldenChassis(int n)
{
    chassisVPD chassis;
    if (n == 0) {
        chassis.setLocid(loc_id_t(1, 0, CHASSIS, 12, 3, 0));
        chassis.setSWmtms(mtms("7874-240", "1012345"));
        chassis.setSWfru(
            fru_stanza("Switch chassis", "45D1234", "G12345", "45D1235", "YK10SW000001", "2C11", "YK1012000001"));
        chassis.setDca1(fru_stanza("DCA", "45D3000", "G33333", "45D3001", "YKDCA1000001", "2C13", ""));
        chassis.setDca2(fru_stanza("DCA", "45D3000", "G33333", "45D3001", "YKDCA2000001", "2C13", ""));
        // The index goes into cages and ports, so that an element read from the wrong place shows.
        // Riser 7 has cage 7 in both neighbors, port 7 for the first and port 23 for the second.
        for (int i = 0; i < 16; ++i) {
            const unsigned int cage = static_cast<unsigned int>(i);
            chassis.setNeighbor1(loc_id_t(1, 0, SMA, 20, cage, 0), i);
            chassis.setPort1(i, i);
            chassis.setNeighbor2(loc_id_t(1, 1, SMA, 21, cage, 1), i);
            // The last riser's second port is -1, so that the files also carry a negative port.
            chassis.setPort2(i == 15 ? -1 : 16 + i, i);
            const std::string name = "Riser " + std::to_string(i);
            // The string from riserSerial lives until the end of this statement, so its c_str()
            // stays valid while the stanza is built and stored in the riser.
            chassis.setRiser(
                fru_stanza(name.c_str(), "45D2000", "G22222", "45D2001", riserSerial(i).c_str(), "2C12", ""), i);
        }
        chassis.setTimestamp("Mon Dec 22 09:59:00 2025");
    } else {
        // Its risers were never filled in.
        chassis.setLocid(loc_id_t(2, 0, CHASSIS, 12, 4, 1));
        chassis.setSWmtms(mtms("7874-240", "1012346"));
        // The DCA stanzas are not set either. They, the neighbors and the ports stay zero from the
        // constructor, and the golden record must hold zero bytes there.
        chassis.setSWfru(fru_stanza("Switch chassis 2", "", "", "", "", "", ""));
        chassis.setTimestamp("Mon Dec 22 09:59:30 2025 UTC");
    }
    return chassis;
}

// The BPC, BPRs and BPDs of BPA 1 or 2 carry the unit number and a serial tail.
std::string unitSerial(const char* kind, int unit, int index, const char* tail)
{
    // An index below 0 leaves the index digit out. ("BPC", 1, -1, "02") gives "YBPC102" and
    // ("BPD", 1, 0, "02") gives "YBPD1002".
    return std::string("Y") + kind + std::to_string(unit) + (index >= 0 ? std::to_string(index) : "") + tail;
}

// ("BPR", 1, 2) gives "BPR 1-2", so the description alone tells which unit and element a stanza
// was stored in.
std::string unitName(const char* kind, int unit, int index)
{
    return std::string(kind) + " " + std::to_string(unit) + "-" + std::to_string(index);
}

bpaVPD goldenBpa(int n)
{
    // The tail is the end of every serial number built below, which keeps the serials of the two
    // records apart.
    const char* tail = n == 0 ? "01" : "02";
    bpaVPD bpa;
    if (n == 0) {
        bpa.setLocid(loc_id_t(1, 0, BPA, 12, 0, 0));
        bpa.setTimestamp("Mon Dec 22 09:58:00 2025");
        mtms frame("9458-100", "99200G1");
        bpa.setMtms(frame);
    } else {
        bpa.setLocid(loc_id_t(2, 0, BPA, 13, 0, 0));
        bpa.setTimestamp("Mon Dec 22 09:58:30 2025 UTC");
        mtms frame("9458-100", "99200G2");
        bpa.setMtms(frame);
    }
    // Both units run through the same code and differ in the unit digit of their texts and in the
    // setters that take them, so a setter that wrote into the other unit would give wrong bytes.
    for (int unit = 1; unit <= 2; ++unit) {
        fru_stanza bpc("BPC", "10N9876", "J12345", "10N9877", unitSerial("BPC", unit, -1, tail).c_str(), "2AB1",
                       "YH1099000001");
        if (unit == 1)
            bpa.setBpc1(bpc);
        else
            bpa.setBpc2(bpc);
        for (int i = 0; i < 3; ++i) {
            fru_stanza bpr(unitName("BPR", unit, i).c_str(), "10N8001", "", "",
                           unitSerial("BPR", unit, i, tail).c_str(), "2AB2", "");
            fru_stanza bpd(unitName("BPD", unit, i).c_str(), "10N8002", "", "",
                           unitSerial("BPD", unit, i, tail).c_str(), "2AB3", "");
            if (unit == 1) {
                bpa.setBpr1(bpr, i);
                bpa.setBpd1(bpd, i);
            } else {
                bpa.setBpr2(bpr, i);
                bpa.setBpd2(bpd, i);
            }
        }
    }
    return bpa;
}

// Record n of a golden table file, as its bytes.
bytes_t goldenRecord(const char* file, std::size_t size, std::size_t n)
{
    // The whole file is read again on each call. It must hold exactly two records, since both the
    // size check and the slice below count on that.
    const bytes_t all = scratch::sourceData(std::string("golden/") + file);
    EXPECT_EQ(all.size(), 2 * size) << file;
    // Record n is the bytes from n * size up to (n + 1) * size. For record 1 of the SMA file that
    // is bytes 160 to 319.
    return bytes_t(all.begin() + static_cast<long>(n * size), all.begin() + static_cast<long>((n + 1) * size));
}

class goldenTest : public scratchTest {
protected:
    void SetUp() override
    {
        // The base class must set up first, because the golden files are then written under the
        // table file names, where a store opened by a test looks for its tables.
        scratchTest::SetUp();
        for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
            scratch::writeFile(file, scratch::sourceData(std::string("golden/") + file));
    }
};

}  // namespace

// Needs no store and so no fixture: it compares the objects in memory with the file's bytes. The
// sizes 160, 2284 and 1508 are the record sizes of the SMA, chassis and BPA tables.
TEST(goldenRecordTest, recordsBuiltThroughTheAccessorsHaveTheGoldenBytes)
{
    for (std::size_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const int i = static_cast<int>(n);
        EXPECT_EQ(scratch::bytesOf(goldenSma(i)), goldenRecord(scratch::SMA_FILE, 160, n));
        EXPECT_EQ(scratch::bytesOf(goldenChassis(i)), goldenRecord(scratch::CHASSIS_FILE, 2284, n));
        EXPECT_EQ(scratch::bytesOf(goldenBpa(i)), goldenRecord(scratch::BPA_FILE, 1508, n));
    }
}

TEST_F(goldenTest, freshStoreWritesTheGoldenFiles)
{
    {
        // The store lives in a block of its own, so it is destroyed before the files are read back
        // and compared.
        vpdDB store;
        // Record 0 is stored before record 1, the order in which the golden files hold them. A
        // record of a new location lands behind the last whole record, so the order of the stores
        // can decide the order in the file.
        for (int n = 0; n < 2; ++n) {
            const smaVPD sma = goldenSma(n);
            const chassisVPD chassis = goldenChassis(n);
            const bpaVPD bpa = goldenBpa(n);
            // putVPD gets a location and a bare pointer to the record. The location's type has to
            // agree with the type of the object behind the pointer.
            EXPECT_EQ(store.putVPD(sma.getLocid(), &sma), 0);
            EXPECT_EQ(store.putVPD(chassis.getLocid(), &chassis), 0);
            EXPECT_EQ(store.putVPD(bpa.getLocid(), &bpa), 0);
        }
    }
    for (const char* file : {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE})
        EXPECT_EQ(scratch::readFile(file), scratch::sourceData(std::string("golden/") + file)) << file;
    EXPECT_TRUE(trace.reports().empty());
}

TEST_F(goldenTest, smaQueriesReadTheGoldenRecords)
{
    // The argument 0 opens the store for reading, which is all that the queries need.
    vpdDB store(0);
    std::list<smaVPD> adapter1;
    ASSERT_EQ(store.getSMAvpd(12, 3, 1, adapter1), 0);
    // The size is asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(adapter1.size(), 1u);
    const smaVPD& first = adapter1.front();
    EXPECT_EQ(scratch::bytesOf(first), goldenRecord(scratch::SMA_FILE, 160, 0));
    const loc_id_t where = first.getLocid();
    EXPECT_EQ(where.getNetwork(), 1u);
    EXPECT_EQ(where.getType(), static_cast<unsigned int>(SMA));
    EXPECT_EQ(where.getFrame(), 12u);
    EXPECT_EQ(where.getCage(), 3u);
    EXPECT_EQ(where.getChip(), 0u);
    EXPECT_EQ(textOf(first.getSmafru().getSN(), 12), "YL10JA12345");
    EXPECT_EQ(textOf(first.getSmafru().getYL(), 15), "YL1012345678901");
    EXPECT_EQ(mtmsText(first.getCECmtms()), "9125F2A*0212345");
    EXPECT_EQ(first.getNeighborid().getFrame(), 20u);
    EXPECT_EQ(first.getNeighborid().getType(), static_cast<unsigned int>(CHASSIS));
    EXPECT_EQ(textOf(first.getTimestamp(), 28), "Mon Dec 22 10:00:00 2025");

    std::list<smaVPD> chip5;
    // Chip 5 is found under adapter 1 like chip 0 above: chips with chip % 4 below 2 belong to
    // adapter 1, and 5 % 4 is 1.
    ASSERT_EQ(store.getSMAvpd(12, 4, 1, chip5), 0);
    ASSERT_EQ(chip5.size(), 1u);
    const smaVPD& second = chip5.front();
    EXPECT_EQ(scratch::bytesOf(second), goldenRecord(scratch::SMA_FILE, 160, 1));
    EXPECT_EQ(second.getLocid().getPlane(), 1u);
    EXPECT_EQ(second.getLocid().getChip(), 5u);
    EXPECT_EQ(textOf(second.getSmafru().getDS(), 30), "SMA adapter of CEC 12/4 chip 5");
    EXPECT_EQ(textOf(second.getSmafru().getPN(), 12), "00P1234ABCDE");
    EXPECT_EQ(mtmsText(second.getCECmtms()), "9125-F2A*0212346");
    EXPECT_EQ(textOf(second.getTimestamp(), 28), "Mon Dec 22 10:00:05 2025 UTC");

    std::list<loc_id_t> cecs;
    std::list<mtms> cecMtms;
    ASSERT_EQ(store.getCECmtms(cecs, cecMtms), 0);
    ASSERT_EQ(cecs.size(), 2u);
    ASSERT_EQ(cecMtms.size(), 2u);
    // Network 1 is 0x20000000, type 1 is 0x01000000, frame 12 is 0xC000 and cage 3 is 0x30. In the
    // next word network 2 gives 0x40000000, plane 1 gives 0x10000000, cage 4 gives 0x40 and chip 5
    // gives 5.
    EXPECT_EQ(cecs.front().toInt(), 0x2100C030u);
    EXPECT_EQ(cecs.back().toInt(), 0x5100C045u);
    EXPECT_EQ(mtmsText(cecMtms.front()), "9125F2A*0212345");
    EXPECT_EQ(mtmsText(cecMtms.back()), "9125-F2A*0212346");
    EXPECT_TRUE(trace.reports().empty());
}

TEST_F(goldenTest, bpaQueriesReadTheGoldenRecords)
{
    vpdDB store(0);
    std::list<bpaVPD> network1;
    ASSERT_EQ(store.getBPAvpdNW(1, network1), 0);
    EXPECT_EQ(scratch::bytesOfEach(network1), std::vector<bytes_t>{goldenRecord(scratch::BPA_FILE, 1508, 0)});

    bpaVPD byCage;
    // The result is assigned to byCage, which keeps its own gap and terminator bytes. The
    // comparison with the file holds because byCage starts as zeros and the golden record has
    // zeros there.
    ASSERT_EQ(store.getBPAvpd(13, 0, byCage), 0);
    EXPECT_EQ(scratch::bytesOf(byCage), goldenRecord(scratch::BPA_FILE, 1508, 1));
    EXPECT_EQ(byCage.getLocid().getNetwork(), 2u);
    EXPECT_EQ(textOf(byCage.getTimestamp(), 28), "Mon Dec 22 09:58:30 2025 UTC");
    EXPECT_EQ(mtmsText(byCage.getMtms()), "9458-100*99200G2");
    // The serials read as unit, index and tail: "YBPC102" is unit 1 without an index, "YBPD1002"
    // unit 1 index 0, and "YBPR2102" unit 2 index 1, each with tail "02" of record 1.
    EXPECT_EQ(textOf(byCage.getBpc1().getSN(), 12), "YBPC102");
    EXPECT_EQ(textOf(byCage.getBpc2().getYL(), 15), "YH1099000001");
    EXPECT_EQ(textOf(byCage.getBpr1(2).getDS(), 30), "BPR 1-2");
    EXPECT_EQ(textOf(byCage.getBpd1(0).getSN(), 12), "YBPD1002");
    EXPECT_EQ(textOf(byCage.getBpr2(1).getSN(), 12), "YBPR2102");
    EXPECT_EQ(textOf(byCage.getBpd2(2).getDS(), 30), "BPD 2-2");
    EXPECT_EQ(textOf(byCage.getBpd2(2).getCC(), 4), "2AB3");

    bpaVPD byMtms;
    ASSERT_EQ(store.getBPAvpd(mtms("9458-100", "99200G1"), byMtms), 0);
    EXPECT_EQ(scratch::bytesOf(byMtms), goldenRecord(scratch::BPA_FILE, 1508, 0));
    EXPECT_EQ(textOf(byMtms.getTimestamp(), 28), "Mon Dec 22 09:58:00 2025");
    EXPECT_TRUE(trace.reports().empty());
}

// Gap bytes, terminator bytes and timestamp bytes behind the first NUL mean
// nothing: a record whose such bytes hold other values is found and matched as
// the clean one, a copy in a list carries them, an assigned record keeps its own.
TEST_F(goldenTest, bytesWithoutMeaningTravelWithListCopiesOnly)
{
    // The fields of a BPA record end at byte 1505; these three bytes fill it up to 1508.
    const std::size_t gap[] = {1505, 1506, 1507};
    // The frame's type-model starts at 32 with 8 characters and its serial at 41 with 7, so their
    // terminators are bytes 40 and 48. The stanza at 49 has a 30-character description, and the
    // one at 881 ends with its YL terminator at 103.
    const std::size_t terminators[] = {40, 48, 49 + 30, 881 + 103};  // frame_mtms tm and se, bpc1 ds, bpr2[0] yl
    // The timestamp starts at byte 4. Its characters take positions 0 to 23 and its NUL position
    // 24, so position 26 lies behind the end of the text.
    const std::size_t behindTimestamp = 4 + 26;                      // the timestamp has 24 characters
    bytes_t dirty = goldenRecord(scratch::BPA_FILE, 1508, 0);
    for (std::size_t offset : gap)
        dirty[offset] = 'G';
    for (std::size_t offset : terminators)
        dirty[offset] = 'T';
    dirty[behindTimestamp] = 'S';
    scratch::writeFile(scratch::BPA_FILE, scratch::concat({dirty, goldenRecord(scratch::BPA_FILE, 1508, 1)}));

    vpdDB store(0);
    std::list<bpaVPD> network1;
    ASSERT_EQ(store.getBPAvpdNW(1, network1), 0);
    EXPECT_EQ(scratch::bytesOfEach(network1), std::vector<bytes_t>{dirty});

    bpaVPD target;
    unsigned char* targetBytes = reinterpret_cast<unsigned char*>(&target);
    // Lower-case marks in the target and upper-case ones in the file show, byte by byte, whose
    // value is left after the query.
    for (std::size_t offset : gap)
        targetBytes[offset] = 'g';
    for (std::size_t offset : terminators)
        targetBytes[offset] = 't';
    ASSERT_EQ(store.getBPAvpd(mtms("9458-100", "99200G1"), target), 0);
    // Starting from the file's bytes keeps the 'S' behind the timestamp's NUL in the expectation;
    // the gaps and terminators are then put back to what the target held.
    bytes_t expected = dirty;
    for (std::size_t offset : gap)
        expected[offset] = 'g';
    for (std::size_t offset : terminators)
        expected[offset] = 't';
    EXPECT_EQ(scratch::bytesOf(target), expected) << "all 28 timestamp bytes are copied, gaps and terminators are not";

    std::ostringstream dirtyText;
    std::ostringstream cleanText;
    bpaVPD clean = goldenBpa(0);
    // The printers end each text at its NUL or its capacity, so none of the marks may appear in
    // the output.
    dirtyText << network1.front();
    cleanText << clean;
    EXPECT_EQ(dirtyText.str(), cleanText.str());
    EXPECT_TRUE(trace.reports().empty());
}

TEST_F(goldenTest, chassisQueriesReadTheGoldenRecords)
{
    vpdDB store(0);
    std::list<chassisVPD> frame12;
    ASSERT_EQ(store.getSwitchvpd(12, frame12), 0);
    // The parentheses keep the comma between the two list elements from splitting the macro's
    // arguments. Both records lie in frame 12 and come in file order.
    EXPECT_EQ(scratch::bytesOfEach(frame12), (std::vector<bytes_t>{goldenRecord(scratch::CHASSIS_FILE, 2284, 0),
                                                                   goldenRecord(scratch::CHASSIS_FILE, 2284, 1)}));
    std::list<chassisVPD> network2;
    ASSERT_EQ(store.getSwitchvpdNW(2, network2), 0);
    EXPECT_EQ(scratch::bytesOfEach(network2), std::vector<bytes_t>{goldenRecord(scratch::CHASSIS_FILE, 2284, 1)});

    chassisVPD first;
    ASSERT_EQ(store.getSwitchvpd(12, 3, first), 0);
    EXPECT_EQ(scratch::bytesOf(first), goldenRecord(scratch::CHASSIS_FILE, 2284, 0));
    EXPECT_EQ(mtmsText(first.getSWmtms()), "7874-240*1012345");
    EXPECT_EQ(textOf(first.getSWfru().getEC(), 12), "G12345");
    EXPECT_EQ(textOf(first.getDca1().getSN(), 12), "YKDCA1000001");
    EXPECT_EQ(textOf(first.getDca2().getSN(), 12), "YKDCA2000001");
    EXPECT_EQ(textOf(first.getTimestamp(), 28), "Mon Dec 22 09:59:00 2025");
    // The first, a middle and the last riser; 15 is also the one whose second port is -1.
    for (int i : {0, 7, 15}) {
        SCOPED_TRACE(i);
        riser_vpd_t riser;
        ASSERT_EQ(first.getRiserStruct(riser, i), 0);
        EXPECT_EQ(riser.nbr1.getFrame(), 20u);
        EXPECT_EQ(riser.nbr1.getCage(), static_cast<unsigned int>(i));
        EXPECT_EQ(riser.port1, i);
        EXPECT_EQ(riser.nbr2.getPlane(), 1u);
        EXPECT_EQ(riser.nbr2.getChip(), 1u);
        EXPECT_EQ(riser.port2, i == 15 ? -1 : 16 + i);
        EXPECT_EQ(textOf(first.getRiser(i).getSN(), 12), riserSerial(i));
    }

    std::list<mtms> switches;
    ASSERT_EQ(store.getSwitchmtms(12, switches), 0);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(mtmsText(switches.front()), "7874-240*1012345");
    EXPECT_EQ(mtmsText(switches.back()), "7874-240*1012346");

    chassisVPD second;
    // Both chassis share the type-model "7874-240", so the serial has to decide which record is
    // found.
    ASSERT_EQ(store.getSwitchvpd(mtms("7874-240", "1012346"), second), 0);
    EXPECT_EQ(scratch::bytesOf(second), goldenRecord(scratch::CHASSIS_FILE, 2284, 1));
    EXPECT_EQ(second.getLocid().getChip(), 1u);
    EXPECT_EQ(textOf(second.getSWfru().getDS(), 30), "Switch chassis 2");
    EXPECT_EQ(textOf(second.getTimestamp(), 28), "Mon Dec 22 09:59:30 2025 UTC");
    EXPECT_TRUE(trace.reports().empty());
}
