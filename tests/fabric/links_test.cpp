// The join of the fabric's two views of its cabling, the cabling plan, the
// report's picture, and the escaping of record texts in the graph, the picture
// and the page, on small fabrics built in memory record by record.
#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

#include "fabricGraph.h"
#include "fabricLinks.h"
#include "fabricPicture.h"
#include "fabricReport.h"
#include "linkPlan.h"
#include "linksJson.h"
#include "markupText.h"
#include "occurrences.h"
#include "punchList.h"

using namespace vpdtool;

namespace {

// A location as its default constructor leaves it; as a neighbour it means that the end names
// nothing.
const loc_id_t NOTHING;

loc_id_t smaAt(unsigned int frame, unsigned int cage, unsigned int chip)
{
    return loc_id_t(0, 0, SMA, frame, cage, chip);
}

// The riser's index takes the chip's place in the location, while frame and cage are those of its
// chassis. The joined links therefore print it as "chassis frame 1 cage 5 riser 3".
loc_id_t riserAt(unsigned int frame, unsigned int cage, unsigned int index)
{
    return loc_id_t(0, 0, RISER, frame, cage, index);
}

// A fabric of one CEC (frame 1, cage 1) and one switch chassis (frame 1, cage 5),
// which a case cables end by end.
struct smallFabric {
    // Chip n stands at index n, which smaNames relies on; only chips 0 to 3 can be given a
    // neighbour.
    std::vector<smaVPD> sma;
    std::vector<chassisVPD> chassis;

    smallFabric()
    {
        for (unsigned int chip = 0; chip < 4; ++chip) {
            smaVPD s;
            s.setLocid(smaAt(1, 1, chip));
            sma.push_back(s);
        }
        chassisVPD c;
        c.setLocid(loc_id_t(0, 0, CHASSIS, 1, 5, 0));
        // Only the ports are set here. The neighbours stay as the record's constructor leaves
        // them, which the join takes as naming nothing, so a new fabric has no links at all.
        for (int i = 0; i < chassisVPD::RISERS; ++i) {
            c.setPort1(0, i);
            c.setPort2(0, i);
        }
        chassis.push_back(c);
    }
    // The SMA chip names the riser (or anything else).
    void smaNames(unsigned int chip, const loc_id_t& neighbour) { sma[chip].setNeighborid(neighbour); }
    // The riser names a neighbour in its first slot, towards the port.
    void riserNames(int index, const loc_id_t& neighbour, int port, int slot = 1)
    {
        // A riser has two slots, each with its own neighbour and port. Any slot number other than
        // 1 writes the second.
        if (slot == 1) {
            chassis[0].setNeighbor1(neighbour, index);
            chassis[0].setPort1(port, index);
        } else {
            chassis[0].setNeighbor2(neighbour, index);
            chassis[0].setPort2(port, index);
        }
    }
    // Writes the claim of both ends, which is what makes a link confirmed; a case that wants a
    // one-sided link calls just one of the two setters. The port belongs to the riser's claim, as
    // an SMA names none.
    void cable(unsigned int chip, int index, int port)
    {
        smaNames(chip, riserAt(1, 5, static_cast<unsigned int>(index)));
        riserNames(index, smaAt(1, 1, chip), port);
    }
};

// What a test expects of one link: its line as `vpdtool links` prints it.
std::vector<std::string> lines(const std::vector<link_t>& links)
{
    std::vector<std::string> out;
    for (const link_t& link : links)
        out.push_back(linkLine(link));
    return out;
}

}  // namespace

// ---- the join ------------------------------------------------------------------

TEST(linkJoinTest, eachStateFromTheEndsRecords)
{
    // Each case starts from an uncabled fabric and adds claims. The expected lines are compared in
    // order, so the order of the links that the join returns is checked along with their states.
    struct joinCase_t {
        const char* name;
        void (*cableUp)(smallFabric&);
        std::vector<std::string> expected;
    } cases[] = {
        {"both ends name each other",
         [](smallFabric& f) { f.cable(0, 3, 4); },
         {"confirmed    sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 3 port 4"}},
        {"the riser names nothing",
         [](smallFabric& f) { f.smaNames(0, riserAt(1, 5, 3)); },
         {"one-sided    sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 3: the riser names nothing"}},
        {"the SMA names nothing",
         [](smallFabric& f) { f.riserNames(3, smaAt(1, 1, 2), 4); },
         {"one-sided    sma frame 1 cage 1 chip 2 -- chassis frame 1 cage 5 riser 3 port 4: the SMA names nothing"}},
        {"the riser names another SMA, which names nothing",
         [](smallFabric& f) {
             // Two claims that do not answer each other are judged one by one. Riser 3 names chip
             // 1, which names nothing: one-sided. Chip 0 names riser 3, which names chip 1:
             // conflicting. The one-sided link comes first.
             f.smaNames(0, riserAt(1, 5, 3));
             f.riserNames(3, smaAt(1, 1, 1), 4);
         },
         {"one-sided    sma frame 1 cage 1 chip 1 -- chassis frame 1 cage 5 riser 3 port 4: the SMA names nothing",
          "conflicting  sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 3: the riser names sma frame 1 "
          "cage 1 chip 1"}},
        {"two cables swapped at the switch: four claims, four conflicts",
         [](smallFabric& f) {
             // Each chip names the riser of its own number and each riser names the other chip, so
             // none of the four claims is answered. The SMAs' claims come first and have no port;
             // the risers' claims carry ports 1 and 2.
             f.smaNames(0, riserAt(1, 5, 0));
             f.smaNames(1, riserAt(1, 5, 1));
             f.riserNames(0, smaAt(1, 1, 1), 1);
             f.riserNames(1, smaAt(1, 1, 0), 2);
         },
         {"conflicting  sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 0: the riser names sma frame 1 "
          "cage 1 chip 1",
          "conflicting  sma frame 1 cage 1 chip 1 -- chassis frame 1 cage 5 riser 1: the riser names sma frame 1 "
          "cage 1 chip 0",
          "conflicting  sma frame 1 cage 1 chip 1 -- chassis frame 1 cage 5 riser 0 port 1: the SMA names chassis "
          "frame 1 cage 5 riser 1",
          "conflicting  sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 1 port 2: the SMA names chassis "
          "frame 1 cage 5 riser 0"}},
        {"a riser whose slots name others besides",
         [](smallFabric& f) {
             // Neither slot of riser 8 names chip 0, so the conflict lists what both slots name.
             // Each slot's neighbour is also a link of its own, of the state other, with that
             // slot's port.
             f.smaNames(0, riserAt(1, 5, 8));
             f.riserNames(8, riserAt(2, 5, 8), 9);
             f.riserNames(8, loc_id_t(0, 0, ISB, 1, 5, 0), 17, 2);
         },
         {"conflicting  sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 8: the riser names chassis frame 2 "
          "cage 5 riser 8 and ISB nwk 0 plane 0 frame 1 cage 5 chip 0",
          "other        chassis frame 1 cage 5 riser 8 port 9 -- chassis frame 2 cage 5 riser 8",
          "other        chassis frame 1 cage 5 riser 8 port 17 -- ISB nwk 0 plane 0 frame 1 cage 5 chip 0"}},
        {"an SMA names a chassis that is not on file",
         [](smallFabric& f) { f.smaNames(2, riserAt(1, 6, 15)); },
         {"dangling     sma frame 1 cage 1 chip 2 -- chassis frame 1 cage 6 riser 15: no such switch chassis"}},
        {"a riser names an SMA that is not on file",
         [](smallFabric& f) { f.riserNames(15, smaAt(1, 2, 0), 16); },
         {"dangling     sma frame 1 cage 2 chip 0 -- chassis frame 1 cage 5 riser 15 port 16: no such SMA"}},
        {"an SMA's neighbour of another type",
         [](smallFabric& f) { f.smaNames(3, loc_id_t(0, 0, NSB, 1, 5, 2)); },
         {"other        sma frame 1 cage 1 chip 3 -- NSB nwk 0 plane 0 frame 1 cage 5 chip 2"}},
        {"a riser that names its SMA in both slots is one link, on the first slot's port",
         [](smallFabric& f) {
             // Slot 1 names chip 1 on port 3 and slot 2 names it again on port 7. The second claim
             // adds no link and does not change the port.
             f.cable(1, 2, 3);
             f.riserNames(2, smaAt(1, 1, 1), 7, 2);
         },
         {"confirmed    sma frame 1 cage 1 chip 1 -- chassis frame 1 cage 5 riser 2 port 3"}},
        {"network and plane are no part of the join",
         [](smallFabric& f) {
             // The SMA names network 3, plane 1 and the riser names network 2, plane 0, while both
             // records hold 0 and 0. Only frame, cage and chip or index decide the match.
             f.smaNames(0, loc_id_t(3, 1, RISER, 1, 5, 3));
             f.riserNames(3, loc_id_t(2, 0, SMA, 1, 1, 0), 4);
         },
         {"confirmed    sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 3 port 4"}},
    };
    for (const joinCase_t& c : cases) {
        // Built anew for each case, so that no claim of an earlier case is left in the records.
        smallFabric fabric;
        c.cableUp(fabric);
        EXPECT_EQ(lines(joinLinks(fabric.sma, fabric.chassis)), c.expected) << c.name;
    }
}

TEST(linkJoinTest, aLocationStoredTwiceCountsWithItsFirstRecord)
{
    smallFabric fabric;
    // The first records at both locations agree, on riser 0 port 1. The copies pushed behind them
    // disagree in both tables, so counting either one would add a link or spoil the confirmed one.
    fabric.cable(0, 0, 1);
    smaVPD second = fabric.sma[0];
    second.setNeighborid(riserAt(1, 5, 9));  // a stale copy that the store's queries never find
    fabric.sma.push_back(second);
    chassisVPD stale = fabric.chassis[0];
    // If this later chassis record won, riser 0 would name nothing and the link would fall to
    // one-sided.
    stale.setNeighbor1(NOTHING, 0);
    fabric.chassis.push_back(stale);

    EXPECT_EQ(
        lines(joinLinks(fabric.sma, fabric.chassis)),
        std::vector<std::string>{"confirmed    sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 0 port 1"});
}

TEST(linkJoinTest, countsAndExitRuleLeaveNeighboursOfOtherTypesOut)
{
    smallFabric fabric;
    fabric.cable(0, 0, 1);
    // A riser's neighbour that is no SMA is counted apart: the summary still says 1 link, and the
    // fabric still passes as all confirmed.
    fabric.riserNames(9, loc_id_t(0, 0, ISB, 1, 5, 1), 18);
    linkCounts_t counts = countLinks(joinLinks(fabric.sma, fabric.chassis));
    EXPECT_TRUE(allConfirmed(counts));
    EXPECT_EQ(summaryLine(counts), "1 link: 1 confirmed, 0 one-sided, 0 conflicting, 0 dangling; 1 neighbour of "
                                   "other types");

    // Riser 4 names nothing, so this adds one one-sided link, which is enough to fail the rule.
    fabric.smaNames(3, riserAt(1, 5, 4));
    counts = countLinks(joinLinks(fabric.sma, fabric.chassis));
    EXPECT_FALSE(allConfirmed(counts));
    EXPECT_EQ(counts.of[LINK_ONE_SIDED], 1u);
}

TEST(linkJoinTest, jsonOfALinkCarriesItsEndsAndWhoNamesWhom)
{
    smallFabric fabric;
    fabric.smaNames(0, riserAt(1, 5, 3));
    fabric.riserNames(3, smaAt(1, 1, 1), 4);
    const std::vector<link_t> links = joinLinks(fabric.sma, fabric.chassis);
    // The riser's claim on chip 1 comes first as one-sided, the claim of chip 0 second as
    // conflicting. The indexing below depends on both being there.
    ASSERT_EQ(links.size(), 2u);
    const json conflicting = linkToJson(links[1]);
    EXPECT_EQ(conflicting["state"], "conflicting");
    EXPECT_EQ(conflicting["sma"]["chip"], 0);
    EXPECT_EQ(conflicting["riser"]["chassis"]["type"], "CHASSIS");
    EXPECT_EQ(conflicting["riser"]["chassis"]["cage"], 5);
    EXPECT_EQ(conflicting["riser"]["index"], 3);
    // The claim comes from the SMA, which knows no port, so the port is null. The riser's own
    // claim, in the other link, carries port 4.
    EXPECT_TRUE(conflicting["riser"]["port"].is_null());
    EXPECT_EQ(conflicting["named_by"], "sma");
    // What the named end names in place of this one: riser 3 names chip 1 and not chip 0.
    EXPECT_EQ(conflicting["instead"][0]["chip"], 1);
    EXPECT_EQ(linkToJson(links[0])["riser"]["port"], 4);
}

// ---- the plan ------------------------------------------------------------------

namespace {

// Joins the entries as they are, without checking them, so that a case can pass in a malformed
// one. No entries give an empty list.
std::string planOf(const std::vector<std::string>& entries)
{
    std::string text = "{\"links\": [";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i == 0 ? "" : ", ") + entries[i];
    return text + "]}";
}

// The extra text goes in front of the first member and so has to bring its own trailing comma.
// Type, network and plane are left out, which the plan's reader accepts.
std::string entry(unsigned int chip, unsigned int index, int port, const std::string& extra = "")
{
    return "{" + extra + "\"sma\": {\"frame\": 1, \"cage\": 1, \"chip\": " + std::to_string(chip) +
           "}, \"riser\": {\"chassis\": {\"frame\": 1, \"cage\": 5}, \"index\": " + std::to_string(index) +
           ", \"port\": " + std::to_string(port) + "}}";
}

// Faults of the JSON syntax must come as inputError as well; another exception would end the test
// instead of being compared.
std::string rejection(const std::string& document)
{
    try {
        planFromJson(document);
    } catch (const inputError& e) {
        return e.where() + ": " + e.what();
    }
    return "accepted";
}

}  // namespace

TEST(linkPlanTest, theOutputOfAGoodFabricIsAPlan)
{
    smallFabric fabric;
    fabric.cable(0, 0, 1);
    fabric.cable(1, 1, 2);
    fabric.riserNames(9, loc_id_t(0, 0, ISB, 1, 5, 1), 18);
    const std::vector<link_t> links = joinLinks(fabric.sma, fabric.chassis);
    // Starts as null; the first access by name makes it an object and the first push_back makes
    // the list. A fabric without links would therefore leave the member out.
    json document;
    for (const link_t& link : links)
        document["links"].push_back(linkToJson(link));

    const std::vector<planLink_t> plan = planFromJson(document.dump());
    ASSERT_EQ(plan.size(), 2u);  // the neighbour of another type is no plan link
    // The plan is made from the very links it is compared with, so both planned cables must be
    // found and nothing else reported.
    const planComparison_t comparison = comparePlan(plan, links);
    EXPECT_EQ(comparison.asPlanned, 2u);
    EXPECT_TRUE(comparison.findings.empty());
}

TEST(linkPlanTest, aBadPlanIsRejectedWithTheEntryNamed)
{
    // The cases cover the document's shape, values out of range, and the two rules between
    // entries: an SMA may be planned once, and a riser's port once. 1e777 is beyond the range of a
    // double, so the parser itself refuses it.
    const struct {
        std::string document;
        std::string expected;
    } cases[] = {
        {"[]", ": a plan is a JSON object with one member, \"links\", a list of links"},
        {"{\"links\": [], \"extra\": 1}", ": a plan is a JSON object with one member, \"links\", a list of links"},
        {planOf({entry(0, 0, 1, "\"state\": \"one-sided\", ")}),
         "links[0].state: a plan holds confirmed links only, not \"one-sided\""},
        {planOf({entry(0, 16, 1)}), "links[0].riser.index: must be a whole number from 0 to 15"},
        {planOf({entry(0, 0, 1), entry(0, 1, 2)}),
         "links[1].sma: sma frame 1 cage 1 chip 0 is planned in links[0] too; an SMA has one cable"},
        {planOf({entry(0, 0, 1), entry(1, 0, 1)}),
         "links[1].riser: chassis frame 1 cage 5 riser 0 port 1 is planned in links[0] too"},
        {planOf({"{\"sma\": {\"type\": \"BPA\"}, \"riser\": {}}"}), "links[0].sma.type: must be SMA"},
        {planOf({"{\"sma\": {}, \"riser\": {\"chassis\": {}, \"index\": 0}}"}), "links[0].riser.port: is missing"},
        {planOf({"{\"sma\": {}, \"cable\": 1}"}), "links[0].cable: is no member of a plan link"},
        {"{\"links\": [1e777]}", ": number overflow parsing '1e777'"},
        {"{\"links\": [", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
                          "literal"},
    };
    // The expected text may stand anywhere in the message, because the parser puts words of its
    // own before the description of a syntax error.
    for (const auto& c : cases)
        EXPECT_NE(rejection(c.document).find(c.expected), std::string::npos)
            << c.document << "\n  gave: " << rejection(c.document);
}

TEST(linkPlanTest, missingMiswiredAndExtraAgainstTheConfirmedLinks)
{
    smallFabric fabric;
    fabric.cable(0, 0, 1);                    // as planned
    fabric.cable(1, 1, 5);                    // planned on port 2
    fabric.cable(2, 7, 8);                    // planned on riser 2
    fabric.cable(3, 3, 4);                    // riser 3 is planned for an SMA of another CEC
    // The fabric has chips 0 to 3 only, so a riser that names chip 9 is dangling. The plan holds
    // this very cable, but only confirmed links count as present, so it is missing, with its state
    // added.
    fabric.riserNames(6, smaAt(1, 1, 9), 7);  // riser 6: a claim with no record behind it
    const std::vector<link_t> links = joinLinks(fabric.sma, fabric.chassis);
    const std::vector<planLink_t> plan = planFromJson(
        planOf({entry(0, 0, 1), entry(1, 1, 2), entry(2, 2, 3),
                "{\"sma\": {\"frame\": 1, \"cage\": 2, \"chip\": 0}, \"riser\": {\"chassis\": {\"frame\": 1, "
                "\"cage\": 5}, \"index\": 3, \"port\": 4}}",
                entry(9, 6, 7), entry(8, 9, 10)}));

    const planComparison_t comparison = comparePlan(plan, links);
    std::vector<std::string> found;
    for (const planFinding_t& f : comparison.findings)
        found.push_back(planFindingLine(f));
    // Missing links come before miswired ones, each group in the plan's order. A planned cable is
    // miswired when either end is confirmed elsewhere: chip 1 on port 5 instead of 2, chip 2 on
    // riser 7, riser 3 taken by chip 3 of cage 1.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "missing   sma frame 1 cage 1 chip 9 -- chassis frame 1 cage 5 riser 6 port 7 (in the "
                         "fabric: dangling)",
                         "missing   sma frame 1 cage 1 chip 8 -- chassis frame 1 cage 5 riser 9 port 10",
                         "miswired  sma frame 1 cage 1 chip 1 -- chassis frame 1 cage 5 riser 1 port 2: cabled sma "
                         "frame 1 cage 1 chip 1 -- chassis frame 1 cage 5 riser 1 port 5",
                         "miswired  sma frame 1 cage 1 chip 2 -- chassis frame 1 cage 5 riser 2 port 3: cabled sma "
                         "frame 1 cage 1 chip 2 -- chassis frame 1 cage 5 riser 7 port 8",
                         "miswired  sma frame 1 cage 2 chip 0 -- chassis frame 1 cage 5 riser 3 port 4: cabled sma "
                         "frame 1 cage 1 chip 3 -- chassis frame 1 cage 5 riser 3 port 4",
                     }));
    EXPECT_EQ(comparison.asPlanned, 1u);
    // The six planned links split into 1 + 2 + 3. The cable of chip 3 is not extra, because it is
    // already told as the one that occupies riser 3.
    EXPECT_EQ(planSummaryLine(comparison), "plan: 6 links, 1 as planned, 2 missing, 3 miswired; 0 extra");

    // Without the plan's entry for riser 3, the SMA cabled there is extra.
    const std::vector<planLink_t> shorter(plan.begin(), plan.begin() + 3);
    // The shorter plan keeps the first three entries and no longer mentions riser 3. Extra cables
    // are listed last, so the finding is looked for at the back.
    const planComparison_t withExtra = comparePlan(shorter, links);
    ASSERT_FALSE(withExtra.findings.empty());
    EXPECT_EQ(planFindingLine(withExtra.findings.back()),
              "extra     sma frame 1 cage 1 chip 3 -- chassis frame 1 cage 5 riser 3 port 4");
}

TEST(punchListTest, aCrossedPairIsOneSwapAndEachOtherProblemOneRowWithItsMend)
{
    smallFabric fabric;
    // Planned are chip 0 on riser 0 port 1 and chip 1 on riser 1 port 2. Each cable sits where the
    // other belongs, so the list folds two miswired findings into one swap.
    fabric.cable(0, 1, 2);  // chips 0 and 1 planned on risers 0 and 1: crossed, both ends agree
    fabric.cable(1, 0, 1);
    fabric.cable(2, 7, 8);  // planned on riser 2
    fabric.cable(3, 3, 4);  // not planned
    const std::vector<planLink_t> plan =
        planFromJson(planOf({entry(0, 0, 1), entry(1, 1, 2), entry(2, 2, 3), entry(8, 9, 10)}));
    // The records are passed besides the comparison because the advice depends on them: chip 8 has
    // no record here, so its row asks for its VPD first.
    const std::vector<punchItem_t> items =
        punchList(comparePlan(plan, joinLinks(fabric.sma, fabric.chassis)), fabric.sma, fabric.chassis);

    ASSERT_EQ(items.size(), 4u);
    const punchItem_t& swap = items[0];
    EXPECT_EQ(swap.problem, PUNCH_SWAPPED);
    // The item's two cables are the planned ones, chip 0 with riser 0 and chip 1 with riser 1. How
    // they are really cabled stands only in the text of the fabric member.
    EXPECT_EQ(swap.cable.sma.getChip(), 0u);
    EXPECT_EQ(swap.cable.index, 0u);
    EXPECT_EQ(swap.second.sma.getChip(), 1u);
    EXPECT_EQ(swap.second.index, 1u);
    EXPECT_EQ(swap.fabric, "confirmed sma frame 1 cage 1 chip 0 -- chassis frame 1 cage 5 riser 1 port 2; confirmed "
                           "sma frame 1 cage 1 chip 1 -- chassis frame 1 cage 5 riser 0 port 1");
    // The mend keeps the SMA ends and exchanges the riser ends, each with its port.
    EXPECT_EQ(swap.action, "swap the two cables: move the cable at sma frame 1 cage 1 chip 0 from chassis frame 1 "
                           "cage 5 riser 1 port 2 to chassis frame 1 cage 5 riser 0 port 1, and the cable at sma "
                           "frame 1 cage 1 chip 1 from chassis frame 1 cage 5 riser 0 port 1 to chassis frame 1 cage "
                           "5 riser 1 port 2");
    const struct {
        punchProblem_t problem;
        unsigned int chip;
        const char* action;
    } rest[] = {
        {PUNCH_MISWIRED, 2,
         "move the cable at sma frame 1 cage 1 chip 2 from chassis frame 1 cage 5 riser 7 port 8 to chassis frame 1 "
         "cage 5 riser 2 port 3"},
        {PUNCH_EXTRA, 3,
         "remove the cable sma frame 1 cage 1 chip 3 -- chassis frame 1 cage 5 riser 3 port 4, or add it to the plan"},
        {PUNCH_MISSING, 8,
         "collect the VPD of the end that has no record, then check the cable sma frame 1 cage 1 chip 8 -- chassis "
         "frame 1 cage 5 riser 9 port 10"},
    };
    // Item 0 is the swap, so the remaining three start at index 1, in the order miswired, extra,
    // missing.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i + 1].problem, rest[i].problem) << i;
        EXPECT_EQ(items[i + 1].cable.sma.getChip(), rest[i].chip) << i;
        EXPECT_EQ(items[i + 1].action, rest[i].action) << i;
    }

    // Only one end of a pair crossed, the other cable missing: no swap.
    smallFabric half;
    // Chip 0 sits on riser 1 port 2, where chip 1 belongs, but chip 1 has no cable to give back.
    // The planned links stay two separate rows, and the missing one still tells that another cable
    // occupies its port.
    half.cable(0, 1, 2);
    const std::vector<punchItem_t> single = punchList(
        comparePlan(planFromJson(planOf({entry(0, 0, 1), entry(1, 1, 2)})), joinLinks(half.sma, half.chassis)),
        half.sma, half.chassis);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0].problem, PUNCH_MISWIRED);
    EXPECT_EQ(single[1].problem, PUNCH_MISSING);
    EXPECT_EQ(single[1].action,
              "move the cable at chassis frame 1 cage 5 riser 1 port 2 from sma frame 1 cage 1 chip 0 "
              "to sma frame 1 cage 1 chip 1");
}

// ---- the report's picture ---------------------------------------------------------------

struct curve_t {
    // Horizontal positions only: they tell which side a curve starts from, and so which end names
    // the other.
    int fromX, toX;
    bool arrow;
};

// The curves of one state in the picture: where each starts and ends across.
std::vector<curve_t> curvesOf(const std::string& svg, const std::string& state)
{
    std::vector<curve_t> curves;
    // Matches the attributes in exactly this order and spacing, so a picture written otherwise
    // would seem to have no curves. The M that opens the path data is included, so what follows
    // begins with a number.
    const std::string start = "<path class=\"vpd-link vpd-" + state + "\" d=\"M";
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        const std::string d = svg.substr(from, svg.find('"', from) - from);  // "X1,Y1C... X2,Y2"
        // std::stoi stops at the first character that is no digit. From "40,20C... 300,60" it
        // takes 40, and from the part behind the last space 300. The 13 characters compared are
        // the closing quote, a blank and marker-end=, so an arrow counts only as the very next
        // attribute.
        curves.push_back({std::stoi(d), std::stoi(d.substr(d.rfind(' ') + 1)),
                          svg.compare(from + d.size(), 13, "\" marker-end=") == 0});
    }
    return curves;
}

TEST(fabricPictureTest, eachLinkIsOneCurveByItsStateWithAnArrowFromTheEndThatNamesTheOther)
{
    smallFabric f;
    // The one confirmed link. Its two positions later serve as the measure of where SMAs and
    // risers stand in the picture.
    f.cable(0, 0, 1);
    f.smaNames(1, riserAt(1, 5, 1));       // one-sided: the SMA names the riser
    f.riserNames(2, smaAt(1, 1, 2), 3);    // one-sided: the riser names the SMA
    f.smaNames(3, riserAt(1, 6, 15));      // dangling: no chassis in cage 6
    f.riserNames(15, smaAt(1, 2, 0), 16);  // dangling: no SMA in cage 2
    f.riserNames(8, loc_id_t(0, 0, ISB, 1, 5, 0), 9);
    // Each riser names the other, which must give one curve and not two.
    f.riserNames(9, riserAt(1, 5, 10), 10);  // two risers cabled to each other, named from both ends
    f.riserNames(10, riserAt(1, 5, 9), 11);
    fabric_t fabric;
    fabric.sma = f.sma;
    fabric.chassis = f.chassis;
    const std::map<unsigned int, std::string> pictures = framePictures(fabric, joinLinks(f.sma, f.chassis));
    // All records stand in frame 1. The map is keyed by the frame's number, and the frames 2 and
    // up that other cases use do not occur.
    ASSERT_EQ(pictures.size(), 1u);
    const std::string& svg = pictures.at(1);

    // Searching backwards from position 0 can match only at the very start, so this tests what the
    // picture begins with.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" ", 0), 0u);
    EXPECT_EQ(occurrences(svg, ">SMA chip "), 4u);
    // Every riser of the chassis is drawn, cabled or not.
    EXPECT_EQ(occurrences(svg, ">riser "), 16u);
    const std::vector<curve_t> confirmed = curvesOf(svg, "confirmed");
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_FALSE(confirmed[0].arrow);
    EXPECT_LT(confirmed[0].fromX, confirmed[0].toX);
    // The CECs are left of the switch chassis in the first frame.
    const std::vector<curve_t> oneSided = curvesOf(svg, "one-sided");
    ASSERT_EQ(oneSided.size(), 2u);
    EXPECT_TRUE(oneSided[0].arrow && oneSided[1].arrow);
    // The one-sided curves come with the SMA's claim first. It starts at the SMA, whereas the
    // riser's claim starts at the riser and runs back to the SMA, so the arrow points at the end
    // that stays silent.
    EXPECT_EQ(oneSided[0].fromX, confirmed[0].fromX);  // from the SMA
    EXPECT_EQ(oneSided[1].fromX, confirmed[0].toX);    // from the riser
    EXPECT_EQ(oneSided[1].toX, confirmed[0].fromX);
    const std::vector<curve_t> dangling = curvesOf(svg, "dangling");
    ASSERT_EQ(dangling.size(), 2u);
    // Each of the two dangling curves ends in a box that names the end without a record: riser 15
    // of the chassis in cage 6, and chip 0 of cage 2.
    EXPECT_EQ(occurrences(svg, "marker-end=\"url(#vpd-arrow-dangling)\""), 2u);
    EXPECT_EQ(occurrences(svg, ">no record:</text>"), 2u);
    EXPECT_NE(svg.find(">chassis frame 1 cage 6 riser 15</text>"), std::string::npos);
    EXPECT_NE(svg.find(">sma frame 1 cage 2 chip 0</text>"), std::string::npos);
    // The markers are defined apart from the pictures, which only refer to them by id.
    EXPECT_EQ(occurrences(pictureDefs(), "<marker id=\"vpd-arrow-"), 3u);
    // The ISB beside its riser; the two risers one curve.
    EXPECT_NE(svg.find("class=\"vpd-aside\">ISB nwk 0 plane 0 frame 1 cage 5 chip 0</text>"), std::string::npos);
    // Two links have the state other, but the ISB is written beside riser 8 without a curve, so
    // the pair of risers 9 and 10 accounts for the single one.
    EXPECT_EQ(curvesOf(svg, "other").size(), 1u);
    EXPECT_NE(svg.find("class=\"vpd-port\">16</text>"), std::string::npos);
}

TEST(fabricPictureTest, anSmasNeighbourOfAnotherTypeIsNamedBesideItAndAnEmptyFabricSaysSo)
{
    smallFabric f;
    f.smaNames(3, loc_id_t(0, 0, NSB, 1, 5, 2));
    fabric_t fabric;
    // The chassis are left out of both the fabric and the join, so nothing but the four SMAs and
    // the neighbour of chip 3 can be drawn. Unlike a riser's neighbour of another type, an SMA's
    // gets a box and a curve.
    fabric.sma = f.sma;
    const std::string svg = framePictures(fabric, joinLinks(f.sma, {})).at(1);
    EXPECT_NE(svg.find("<rect class=\"vpd-named\""), std::string::npos);
    EXPECT_NE(svg.find(">NSB nwk 0 plane 0 frame 1 cage 5 chip 2</text>"), std::string::npos);
    EXPECT_EQ(curvesOf(svg, "other").size(), 1u);

    // Without records there is no frame and so no picture, yet the report must still be a page
    // that says the tables are empty.
    EXPECT_TRUE(framePictures(fabric_t{}, {}).empty());
    const std::string empty = fabricReportHtml(fabric_t{}, {}, {}, "none drawn");
    EXPECT_NE(empty.find("<p>The tables hold no records.</p>"), std::string::npos);
}

// Frame 1 holds a CEC and frame 2 the switch chassis its chips are cabled to:
// each frame's picture ends the links to the other in a box that names the end
// there, and the page links each frame and lists its problems under its frame.
TEST(fabricPictureTest, eachFrameIsDrawnAloneAndTheReportLinksEveryFrame)
{
    smallFabric f;
    // The chassis moves to frame 2, so cable() is of no use here: it writes a riser in frame 1.
    // The claims are set one by one instead.
    f.chassis[0].setLocid(loc_id_t(0, 0, CHASSIS, 2, 5, 0));
    f.smaNames(0, riserAt(2, 5, 0));
    f.chassis[0].setNeighbor1(smaAt(1, 1, 0), 0);  // confirmed across the frames
    f.smaNames(1, riserAt(2, 5, 1));               // one-sided: the riser names nothing
    fabric_t fabric;
    fabric.sma = f.sma;
    fabric.chassis = f.chassis;
    const std::vector<link_t> links = joinLinks(f.sma, f.chassis);
    const std::map<unsigned int, std::string> pictures = framePictures(fabric, links);
    ASSERT_EQ(pictures.size(), 2u);
    const std::string &cecs = pictures.at(1), &switches = pictures.at(2);
    EXPECT_EQ(occurrences(cecs, ">SMA chip "), 4u);
    EXPECT_EQ(occurrences(cecs, ">riser "), 0u);
    EXPECT_EQ(occurrences(switches, ">riser "), 16u);
    EXPECT_EQ(occurrences(switches, ">SMA chip "), 0u);
    // Both links cross the frames, so each is drawn in both pictures, with the far end in a box.
    // That makes two boxes for each picture, and none for a missing record, since both ends are on
    // file.
    for (const std::string* svg : {&cecs, &switches}) {
        EXPECT_EQ(curvesOf(*svg, "confirmed").size(), 1u);
        EXPECT_EQ(curvesOf(*svg, "one-sided").size(), 1u);
        EXPECT_EQ(occurrences(*svg, ">in another frame:</text>"), 2u);
        EXPECT_EQ(occurrences(*svg, ">no record:</text>"), 0u);
    }
    EXPECT_NE(cecs.find(">chassis frame 2 cage 5 riser 1</text>"), std::string::npos);
    EXPECT_NE(switches.find(">sma frame 1 cage 1 chip 1</text>"), std::string::npos);

    const std::string page = fabricReportHtml(fabric, links, pictures, "none drawn");
    EXPECT_NE(page.find("<a href=\"#frame-1\">1</a> <span class=\"state-conflicting\">(1)</span>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"#frame-2\">2</a> "), std::string::npos);
    EXPECT_NE(page.find("<div class=\"frame\" id=\"frame-2\" data-frame=\"2\">"), std::string::npos);
    // The one-sided link is drawn in two pictures but is one problem, listed once, under frame 1,
    // where its SMA stands.
    EXPECT_EQ(occurrences(page, "<h3 class=\"problems-of-frame\">Frame <a href=\"#frame-1\">1</a></h3>"), 1u);
    EXPECT_EQ(occurrences(page, "<tr class=\"problem\">"), 1u);
    EXPECT_EQ(occurrences(page, "<marker id="), 3u);  // defined once for every frame
    // The page must contain the picture unchanged, between the anchor of its own frame and that of
    // the next.
    EXPECT_LT(page.find("id=\"frame-1\""), page.find(cecs));
    EXPECT_LT(page.find(cecs), page.find("id=\"frame-2\""));
}

// The graph, the picture and the report lay a frame out alike: its BPAs and its
// switch chassis by cage, whatever their order in the tables.
TEST(fabricLayoutTest, theGraphThePictureAndTheReportOrderAFramesUnitsByCage)
{
    fabric_t fabric;
    // Cage 9 goes in before 5, and below 3 before 2, so an output that follows the order of the
    // tables fails.
    for (const unsigned int cage : {9u, 5u}) {
        chassisVPD c;
        c.setLocid(loc_id_t(0, 0, CHASSIS, 1, cage, 0));
        fabric.chassis.push_back(c);
    }
    for (const unsigned int cage : {3u, 2u}) {
        bpaVPD b;
        b.setLocid(loc_id_t(0, 0, BPA, 1, cage, 0));
        fabric.bpa.push_back(b);
    }
    const std::vector<link_t> links = joinLinks(fabric.sma, fabric.chassis);
    const auto inOrder = [](const std::string& text, const std::string& first, const std::string& second) {
        const std::size_t a = text.find(first), b = text.find(second);
        // Both texts must be found before the positions are compared: npos is the largest value,
        // so a missing second text would otherwise pass as coming later.
        return a != std::string::npos && b != std::string::npos && a < b;
    };

    const std::string dot = fabricDot(fabric, links);
    // The blank behind the name ends it, so cage 5 cannot match a longer number that starts with
    // 5.
    EXPECT_TRUE(inOrder(dot, "cluster_chassis_1_5 ", "cluster_chassis_1_9 ")) << dot;
    EXPECT_TRUE(inOrder(dot, "bpa_1_2 ", "bpa_1_3 ")) << dot;
    const std::string svg = framePictures(fabric, links).at(1);
    EXPECT_TRUE(inOrder(svg, ">switch chassis cage 5<", ">switch chassis cage 9<")) << svg;
    EXPECT_TRUE(inOrder(svg, ">BPA cage 2<", ">BPA cage 3<")) << svg;
    // No pictures are passed, and the headings searched for are the report's own.
    const std::string page = fabricReportHtml(fabric, links, {}, "none drawn");
    EXPECT_TRUE(inOrder(page, "<h4>BPA frame 1 cage 2:", "<h4>BPA frame 1 cage 3:"));
    EXPECT_TRUE(inOrder(page, "<h4>Switch chassis frame 1 cage 5:", "<h4>Switch chassis frame 1 cage 9:"));
}

// ---- texts in DOT and HTML -----------------------------------------------------

TEST(markupTextTest, recordTextsBecomeLiteralsOfEachLanguage)
{
    // Holds the characters special to either language, a control character and one byte above
    // ASCII. The size less one leaves out the literal's closing NUL.
    const char field[] = "a\"b\\c&<i>'\x01\xE9";
    const std::string shown = displayText(field, sizeof field - 1);
    // The control character becomes the replacement character U+FFFD, and the byte E9 is read as
    // Latin-1 and becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(shown, "a\"b\\c&<i>'\xEF\xBF\xBD\xC3\xA9");
    EXPECT_EQ(htmlEscape(shown), "a&quot;b\\c&amp;&lt;i&gt;&#39;\xEF\xBF\xBD\xC3\xA9");
    // In a quoted DOT string the quote and the backslash need a backslash. The ampersand is
    // escaped as in HTML because Graphviz resolves entities in labels; angle brackets mean nothing
    // there and stay.
    EXPECT_EQ(dotEscape(shown), "a\\\"b\\\\c&amp;<i>'\xEF\xBF\xBD\xC3\xA9");
    // The length limits what is read: three of the six characters.
    EXPECT_EQ(displayText("abcdef", 3), "abc");
}

TEST(markupTextTest, aHostileRecordCannotBreakOutOfTheGraphOrThePage)
{
    const std::string hostile = "\"];x[label=<b>";
    const std::string script = "<script>alert(1)</script>";
    fabric_t fabric;
    smaVPD s;
    s.setLocid(smaAt(1, 1, 0));
    mtms serial;
    // These bytes would end a quoted DOT label and begin a statement of their own. The serial then
    // starts with a backslash, which would cancel the escape of the quote after it if it were not
    // doubled itself.
    serial.setTM("\"];x[", 5);
    serial.setSE("\\\"&a", 4);
    s.setCECmtms(serial);
    fru_stanza fru;
    fru.setDS(script.c_str(), static_cast<int>(script.size()));
    // Twelve characters fill the field and cut the text right behind "<", which is why the table
    // cell expected below ends in &lt; with no b.
    fru.setSN(hostile.c_str(), 12);
    s.setSmafru(fru);
    fabric.sma.push_back(s);
    const std::vector<link_t> links = joinLinks(fabric.sma, fabric.chassis);

    const std::string dot = fabricDot(fabric, links);
    // The \n after the cage is DOT's own line break and stays single. From the record, the quote
    // becomes a backslash and a quote, and the serial's backslash and quote become three
    // backslashes and a quote.
    EXPECT_NE(dot.find("label=\"CEC cage 1\\n\\\"];x[*\\\\\\\"&amp;a\""), std::string::npos) << dot;
    const std::map<unsigned int, std::string> pictures = framePictures(fabric, links);
    EXPECT_NE(pictures.at(1).find(">&quot;];x[*\\&quot;&amp;a</text>"), std::string::npos) << pictures.at(1);
    const std::string page = fabricReportHtml(fabric, links, pictures, "none drawn");
    // The report has no script of its own, so a single opening tag anywhere would have come from a
    // record's text.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("<td>&quot;];x[label=&lt;</td>"), std::string::npos);
    // The policy lets a browser load nothing and run no script, and allows the page's inline
    // styles only. It holds apart from the escaping.
    EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
}
