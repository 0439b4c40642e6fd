// Parts that cannot be right: the sample fabric with one fault seeded at a
// time gives exactly that one finding, named with its slots.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "changeText.h"
#include "inventoryJson.h"
#include "partFindings.h"

using namespace vpdtool;

namespace {

// Reads the JSON file anew on each call, so a caller may alter the fabric it gets without
// affecting the next one.
fabric_t sample()
{
    std::ifstream in(std::string(VPD_EXAMPLES_DIR) + "/sample-fabric.json", std::ios::binary);
    return inventoryFromJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), false);
}

// Takes the stanza by value and returns the altered copy, so the fabric changes only once the
// caller passes the result back to a setter.
fru_stanza withSerial(fru_stanza fru, const char* serial)
{
    fru.setSN(serial, 12);
    return fru;
}

// Flattens a finding into one line that the cases can compare. Slots keep the order the finding
// lists them in, so that order is tested too, and the text goes in untrimmed: a serial of "unknown
// " gives "unknown :".
std::string described(const partFinding_t& f)
{
    std::string text = std::string(partProblemName(f.problem)) + " " + f.text + ":";
    for (const slotPlace_t& s : f.slots)
        text += " " + describeRecord(*s.table, s.location) + " " + s.slot;
    return text;
}

}  // namespace

TEST(PartFindings, EachSeededFaultGivesExactlyItsFinding)
{
    // The unaltered sample must give no findings, or the count of one below would not belong to
    // the seeded fault.
    EXPECT_TRUE(findImpossibleParts(sample()).empty());
    struct {
        const char* fault;
        // The first case writes one slot yet expects two in its finding, so it relies on the
        // sample already holding YL11107A0B31 in the sw_fru of frame 1 cage 5.
        std::function<void(fabric_t&)> seed;
        const char* finding;
    } cases[] = {
        {"one serial in two slots",
         [](fabric_t& f) { f.chassis[1].setDca1(withSerial(f.chassis[1].getDca1(), "YL11107A0B31")); },
         "serial in two slots YL11107A0B31: chassis frame 1 cage 5 sw_fru chassis frame 1 cage 6 dca1_fru"},
        {"all zeros", [](fabric_t& f) { f.sma[3].setSmafru(withSerial(f.sma[3].getSmafru(), "0000000")); },
         "placeholder serial 0000000: sma frame 1 cage 1 chip 3 sma_fru"},
        {"a word", [](fabric_t& f) { f.bpa[0].setBpr1(withSerial(f.bpa[0].getBpr1(1), "unknown "), 1); },
         "placeholder serial unknown : bpa frame 1 cage 1 bpr1_fru[1]"},
        {"blanks only", [](fabric_t& f) { f.chassis[0].setRiser(withSerial(f.chassis[0].getRiser(9), "   "), 9); },
         "placeholder serial    : chassis frame 1 cage 5 riser[9].riser_fru"},
        {"a serial without a part number",
         [](fabric_t& f) {
             // Only the part number of the copy changes; the serial in the expected finding comes
             // from the sample.
             fru_stanza fru = f.chassis[2].getDca2();
             fru.setPN("", 12);
             f.chassis[2].setDca2(fru);
         },
         "serial without part number YL12204C1D09: chassis frame 2 cage 5 dca2_fru"},
        {"a type that is not four characters, a dash and three",
         [](fabric_t& f) { f.chassis[3].setSWmtms(mtms("78740240", "0AB1078")); },
         "malformed type-model 78740240*0AB1078: chassis frame 2 cage 6 sw_mtms"},
    };
    for (const auto& c : cases) {
        fabric_t fabric = sample();
        c.seed(fabric);
        const std::vector<partFinding_t> findings = findImpossibleParts(fabric);
        // Must stop the test on a mismatch, since the next line reads findings[0]; the remaining
        // cases are then not run.
        ASSERT_EQ(findings.size(), 1u) << c.fault;
        EXPECT_EQ(described(findings[0]), c.finding) << c.fault;
    }
}

TEST(PartFindings, PlaceholdersAreTheListedOnesOnly)
{
    for (const char* serial : {"0000000", "XXXXXXX", "1", "1234567", "N/A", "none", "TBD  ", "   "})
        EXPECT_TRUE(isPlaceholderSerial(serial)) << serial;
    // Near misses: 0000001, 12345670 and UNKNOWNX show that resembling or starting with a
    // placeholder is not enough.
    for (const char* serial : {"YL10120A81C", "0000001", "123", "12345670", "UNKNOWNX", ""})
        EXPECT_FALSE(isPlaceholderSerial(serial)) << serial;
}
