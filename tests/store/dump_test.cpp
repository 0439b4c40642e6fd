// The table dump: the exact text on standard output for each table, and what
// is reported instead when there is nothing to print.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "coutCapture.h"
#include "storeTest.h"

using namespace storeTestSupport;

namespace {

// Sets only the description and the part number. The remaining five fields of the stanza keep
// their default, which prints as nothing, so the expected texts show only the spaces that separate
// them: with an empty `pn` the description is followed by six spaces, with a part number that is
// followed by five.
fru_stanza fruNamed(const std::string& ds, const char* pn = "")
{
    fru_stanza fru;
    fru.setDS(ds.c_str(), 30);
    fru.setPN(pn, 12);
    return fru;
}

// Two samples differ only in their own chip and in the timestamp, so the text of one can be
// derived from the text of the other by replacing those two parts.
smaVPD smaSample(unsigned int chip, const char* stamp)
{
    smaVPD r = smaRecord(loc_id_t(1, 0, SMA, 2, 3, chip), stamp, mtms("9119-FHA", "CEC0001"));
    r.setSmafru(fruNamed("SMA adapter", "12R3456"));
    // The neighbor is on chip 5, so "chip 4" occurs just once in the text of a chip 4 sample.
    r.setNeighborid(loc_id_t(1, 1, SMA, 2, 3, 5));
    return r;
}

// The text of `smaSample(4, "2026-12-22 10:00:00")`, byte for byte. Spaces before a line end and
// double spaces are part of the compared format, so an editor that strips or merges blanks breaks
// the test.
const char smaSampleText[] = "location id:  nwk 1 plane 0 type 1 frame 2 slot 3 chip 4 \n"
                             "sma fru:     SMA adapter 12R3456     \n"
                             "CEC_mtms:    9119-FHA*CEC0001\n"
                             "neighbor_id:  nwk 1 plane 1 type 1 frame 2 slot 3 chip 5 \n"
                             "timestamp: 2026-12-22 10:00:00\n";

bpaVPD bpaSample()
{
    bpaVPD r = bpaRecord(loc_id_t(2, 0, BPA, 7, 2, 0), "2026-12-22 11:00:00", mtms("9458-100", "BPA0001"));
    r.setBpc1(fruNamed("BPC 1", "45H1234"));
    // No part number here, so this stanza covers an empty field in the middle of the line.
    r.setBpc2(fruNamed("BPC 2"));
    // Every stanza gets its side and index in its name, such as "BPD 2-1", so a stanza printed in
    // the wrong place or twice changes the text. The loop fills all four arrays by turns, while
    // the dump prints each array as a block.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        r.setBpr1(fruNamed("BPR 1-" + n), i);
        r.setBpd1(fruNamed("BPD 1-" + n), i);
        r.setBpr2(fruNamed("BPR 2-" + n), i);
        r.setBpd2(fruNamed("BPD 2-" + n), i);
    }
    return r;
}

// The spacing differs from line to line, as in the two "bpc fru:" lines, and the last line is the
// timestamp without a label. All of it is compared exactly.
const char bpaSampleText[] = "location id:    nwk 2 plane 0 type 3 frame 7 slot 2 chip 0 \n"
                             "frame mtms:    9458-100*BPA0001\n"
                             "bpa1:  \n"
                             "bpc fru:       BPC 1 45H1234     \n"
                             "bpr fru:       BPR 1-0       \n"
                             "bpr fru:       BPR 1-1       \n"
                             "bpr fru:       BPR 1-2       \n"
                             "bpd fru:       BPD 1-0       \n"
                             "bpd fru:       BPD 1-1       \n"
                             "bpd fru:       BPD 1-2       \n"
                             "bpa2: \n"
                             "bpc fru:      BPC 2      \n"
                             "bpr fru:       BPR 2-0       \n"
                             "bpr fru:       BPR 2-1       \n"
                             "bpr fru:       BPR 2-2       \n"
                             "bpd fru:       BPD 2-0       \n"
                             "bpd fru:       BPD 2-1       \n"
                             "bpd fru:       BPD 2-2       \n"
                             "2026-12-22 11:00:00\n";

// Riser i connects chip 0 of cage i to port i and chip 1 of cage i to port -i.
chassisVPD chassisSample()
{
    chassisVPD r = chassisRecord(loc_id_t(0, 0, CHASSIS, 12, 3, 0), "2026-12-22 12:00:00", mtms("7045-SW4", "SW00001"));
    r.setSWfru(fruNamed("Switch", "41V2222"));
    r.setDca1(fruNamed("DCA 1"));
    r.setDca2(fruNamed("DCA 2"));
    for (int i = 0; i < 16; ++i) {
        const unsigned int cage = static_cast<unsigned int>(i);
        r.setNeighbor1(loc_id_t(0, 0, SMA, 1, cage, 0), i);
        r.setPort1(i, i);
        r.setNeighbor2(loc_id_t(0, 1, SMA, 1, cage, 1), i);
        // Negative ports check that the number is printed with its sign. Riser 3 has ports 3 and
        // -3; riser 0 has port 0 twice.
        r.setPort2(-i, i);
        r.setRiser(fruNamed("Riser " + std::to_string(i)), i);
    }
    return r;
}

// Builds the text for `chassisSample()`, so a change to the ports, cages or names there has to be
// repeated here.
std::string chassisSampleText()
{
    std::string text = "location id:  nwk 0 plane 0 type 5 frame 12 slot 3 chip 0 \n"
                       "switch mtms:\n 7045-SW4*SW00001\n"
                       "switch fru: \n Switch 41V2222     \n"
                       "dca1 fru: \n DCA 1      \n"
                       "dca2 fru: \n DCA 2      \n"
                       "riser card data include neighbor info:  \n";
    for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i);
        // Zero has no sign, so riser 0 needs "0" where the others get "-" before the number.
        text += "\nneighbor1:  nwk 0 plane 0 type 1 frame 1 slot " + n + " chip 0  port " + n +
                "\nneighbor2:  nwk 0 plane 1 type 1 frame 1 slot " + n + " chip 1  port " + (i == 0 ? "0" : "-" + n) +
                "\nriser fru: Riser " + n + "      \n";
    }
    return text + "2026-12-22 12:00:00\n";
}

}  // namespace

class dumpTest : public storeTest {
protected:
    // The dump's standard output; its result must be 0 whatever it prints.
    std::string dump(table_t table)
    {
        // The capture has to exist before the dump starts, and its text is read while it is still
        // alive.
        coutCapture out;
        // A fatal ASSERT cannot be used in a function that returns a value, so a wrong result is
        // recorded and the text is still returned.
        EXPECT_EQ(db->showVPD(table), 0);
        return out.text();
    }
};

// Each record is followed by one empty line; records come in file order.
TEST_F(dumpTest, printsHeaderAndEveryRecordOfEachTable)
{
    const smaVPD sma4 = smaSample(4, "2026-12-22 10:00:00");
    const smaVPD sma5 = smaSample(5, "2026-12-22 10:00:01");
    const bpaVPD bpa = bpaSample();
    const chassisVPD chassis = chassisSample();
    for (const smaVPD* r : {&sma4, &sma5})
        ASSERT_EQ(db->putVPD(r->getLocid(), r), 0);
    ASSERT_EQ(db->putVPD(bpa.getLocid(), &bpa), 0);
    ASSERT_EQ(db->putVPD(chassis.getLocid(), &chassis), 0);

    std::string sma5Text = smaSampleText;
    // Both replacements keep the length of the text, and `find` returns the first match, which is
    // the record's own location.
    sma5Text.replace(sma5Text.find("chip 4"), 6, "chip 5");
    sma5Text.replace(sma5Text.find("10:00:00"), 8, "10:00:01");
    const std::string expected[] = {
        std::string("show SMA table:\n") + smaSampleText + "\n" + sma5Text + "\n",
        std::string("show BPA table:\n") + bpaSampleText + "\n",
        "show chassis table:\n" + chassisSampleText() + "\n",
    };

    EXPECT_EQ(dump(SMA_TABLE), expected[0]);
    EXPECT_EQ(dump(BPA_TABLE), expected[1]);
    EXPECT_EQ(dump(CHASSIS_TABLE), expected[2]);
    expectNoReport();

    // The same files print the same text on a read-only store.
    reopenReadOnly();
    EXPECT_EQ(dump(SMA_TABLE), expected[0]);
    EXPECT_EQ(dump(BPA_TABLE), expected[1]);
    EXPECT_EQ(dump(CHASSIS_TABLE), expected[2]);
    expectNoReport();
}

// A partial record at the end of the file is not printed and not reported.
TEST_F(dumpTest, smaFileOf400BytesPrintsTwoRecords)
{
    // Two whole records of 160 bytes and 80 bytes of a third make the 400. The two whole ones are
    // identical, which shows that the dump prints what the file holds and does not merge records
    // with the same location.
    const bytes_t third = scratch::bytesOf(smaSample(6, "2026-12-22 10:00:02"));
    scratch::writeFile(scratch::SMA_FILE,
                       scratch::concat({scratch::bytesOf(smaSample(4, "2026-12-22 10:00:00")),
                                        scratch::bytesOf(smaSample(4, "2026-12-22 10:00:00")), slice(third, 0, 80)}));
    EXPECT_EQ(dump(SMA_TABLE), std::string("show SMA table:\n") + smaSampleText + "\n" + smaSampleText + "\n");
    expectNoReport();
}

TEST_F(dumpTest, emptyTablePrintsTheHeaderAloneAndIsReported)
{
    const struct {
        table_t table;
        const char* file;
        std::size_t shortLength;
        const char* header;
        const char* message;
    } cases[] = {
        {SMA_TABLE, scratch::SMA_FILE, 100, "show SMA table:\n", "The sma table is empty "},
        {BPA_TABLE, scratch::BPA_FILE, 1507, "show BPA table:\n", "The bpa table is empty "},
        {CHASSIS_TABLE, scratch::CHASSIS_FILE, 2283, "show chassis table:\n", "The switch chassis table is empty "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // A file shorter than one record counts as empty, just like a file of zero bytes.
        for (std::size_t length : {std::size_t(0), c.shortLength}) {
            scratch::writeFile(c.file, bytes_t(length, 0x41));
            // Each pass leaves one report behind, so the trace is emptied before the next one is
            // counted.
            trace.clear();
            EXPECT_EQ(dump(c.table), c.header);
            expectOneReport(TRACE_NOTIFY, "showVPD", 0, c.message);
        }
    }
}

TEST_F(dumpTest, unknownTablePrintsNothingAndIsReported)
{
    // One stored record gives the dump something it could wrongly print and the file comparison
    // below something to compare.
    const smaVPD sma = smaSample(4, "2026-12-22 10:00:00");
    ASSERT_EQ(db->putVPD(sma.getLocid(), &sma), 0);
    const char* const files[] = {scratch::SMA_FILE, scratch::BPA_FILE, scratch::CHASSIS_FILE};
    std::vector<bytes_t> before;
    for (const char* file : files)
        before.push_back(scratch::readFile(file));
    for (int value : {0, 4, -1, 100, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(value);
        trace.clear();
        EXPECT_EQ(dump(static_cast<table_t>(value)), "");
        expectOneReport(TRACE_NOTIFY, "showVPD", 0, "unknown table name " + std::to_string(value));
    }
    for (std::size_t f = 0; f < 3; ++f)
        EXPECT_EQ(scratch::readFile(files[f]), before[f]) << files[f];
}

// After a dump has read to the end, the next operation still starts at the first record.
TEST_F(dumpTest, nextOperationStartsAtTheFirstRecord)
{
    const smaVPD sma4 = smaSample(4, "2026-12-22 10:00:00");
    const smaVPD sma5 = smaSample(5, "2026-12-22 10:00:01");
    ASSERT_EQ(db->putVPD(sma4.getLocid(), &sma4), 0);
    ASSERT_EQ(db->putVPD(sma5.getLocid(), &sma5), 0);

    // Reading to the end moves the position in the file. A query that went on from there would
    // find neither of the two records.
    dump(SMA_TABLE);
    std::list<smaVPD> found;
    EXPECT_EQ(db->getSMAvpd(2, 3, 1, found), 0);
    EXPECT_EQ(found.size(), 2u);

    // The query has read the file since the first dump, so a second dump brings the position to
    // the end again before the store.
    dump(SMA_TABLE);
    // Same location as `sma4` with another timestamp. The store must find the first record and
    // overwrite it; a search begun at the end would miss it and append a third record.
    const smaVPD replacement = smaSample(4, "replacement");
    ASSERT_EQ(db->putVPD(replacement.getLocid(), &replacement), 0);
    EXPECT_EQ(scratch::readFile(scratch::SMA_FILE),
              scratch::concat({scratch::bytesOf(replacement), scratch::bytesOf(sma5)}));
    expectNoReport();
}
