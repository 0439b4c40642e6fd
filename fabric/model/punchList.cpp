/*
 * Turns the findings of a plan comparison into work to be done: one item per cable, or per pair of
 * crossed cables, with what the plan says, what the records say and what to do. The constructor
 * indexes the records by location; list then indexes the findings by their planned ends, pairs the
 * swaps, words the rest by outcome and sorts by SMA. The records must be those the comparison was
 * made from, since the wording relies on a missing link not being named by both its ends.
 */
#include "punchList.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace vpdtool {

namespace {

// What the first record of an SMA names (as the links count it).
struct smaView_t {
    loc_id_t named;  // all-zero: nothing
};

// What the first record of a switch chassis says of one riser: the SMAs it names.
struct riserView_t {
    // The two vectors run in parallel: port[k] is the port towards sma[k].
    std::vector<loc_id_t> sma;
    std::vector<int> port;
};

// One number for a riser port, so that planned and found places can be compared directly. The
// unsigned cast keeps a negative port out of the riser's bits.
std::uint64_t portKey(const planLink_t& link)
{
    return static_cast<std::uint64_t>(riserKeyOf(link.chassis, link.index)) << 32 |
           static_cast<std::uint32_t>(link.port);
}

std::string riserPortText(const planLink_t& link)
{
    return describeRiser(link.chassis, link.index) + " port " + std::to_string(link.port);
}

class punchListing {
public:
    punchListing(const std::vector<smaVPD>& sma, const std::vector<chassisVPD>& chassis)
    {
        for (const smaVPD& s : sma)
            smaViews.emplace(smaKeyOf(s.getLocid()), smaView_t{s.getNeighborid()});
        for (const chassisVPD& c : chassis) {
            // A later record of the same cage is skipped whole; otherwise its neighbours would be
            // appended to those of the first. Index 0 replaces whatever chip the location carries,
            // so the key stands for the cage alone.
            if (!chassisSeen.emplace(riserKeyOf(c.getLocid(), 0)).second)
                continue;
            for (int i = 0; i < chassisVPD::RISERS; ++i) {
                riser_vpd_t r{};
                c.getRiserStruct(r, i);
                // Makes the entry even for a riser that names no SMA. A view that is absent
                // therefore means a chassis without a record, an empty one a riser that names no
                // SMA, and ends and missing treat the two differently.
                riserView_t& view = riserViews[riserKeyOf(c.getLocid(), static_cast<unsigned int>(i))];
                for (const auto& slot : {std::make_pair(r.nbr1, r.port1), std::make_pair(r.nbr2, r.port2)})
                    if (slot.first.getType() == SMA && slot.first.toInt() != 0) {
                        view.sma.push_back(slot.first);
                        view.port.push_back(slot.second);
                    }
            }
        }
    }

    // Meant for one call per object: the indexes of the findings are members, and they are filled
    // here without being cleared.
    std::vector<punchItem_t> list(const planComparison_t& comparison)
    {
        const std::vector<planFinding_t>& findings = comparison.findings;
        for (std::size_t i = 0; i < findings.size(); ++i)
            if (findings[i].outcome != PLAN_EXTRA) {
                // emplace keeps the first finding of a key, so of two planned cables at one riser
                // byRiser leads to the earlier, while byPort tells them apart.
                bySma.emplace(smaKeyOf(findings[i].planned.sma), i);
                byRiser.emplace(riserKeyOf(findings[i].planned.chassis, findings[i].planned.index), i);
                byPort.emplace(portKey(findings[i].planned), i);
            }
        std::vector<bool> paired(findings.size(), false);
        std::vector<punchItem_t> items;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            if (paired[i])
                continue;
            const planFinding_t& f = findings[i];
            const std::size_t partner = swapPartner(findings, i);
            // Both findings of a swap become one item, and the partner is passed over when the
            // loop reaches it. A finding whose partner is already taken is listed by itself.
            if (partner != NONE && !paired[partner]) {
                paired[i] = paired[partner] = true;
                items.push_back(swap(f, findings[partner]));
            } else if (f.outcome == PLAN_MISSING) {
                items.push_back(missing(f.planned));
            } else if (f.outcome == PLAN_MISWIRED) {
                items.push_back(miswired(f));
            } else {
                items.push_back(extra(f.found));
            }
        }
        // The findings come grouped by outcome; sorting by SMA key brings the work at one SMA
        // together, and the stable sort keeps such items in the order of the findings.
        std::stable_sort(items.begin(), items.end(), [](const punchItem_t& a, const punchItem_t& b) {
            return smaKeyOf(a.cable.sma) < smaKeyOf(b.cable.sma);
        });
        return items;
    }

private:
    static const std::size_t NONE = static_cast<std::size_t>(-1);

    std::size_t find(const std::unordered_map<std::uint64_t, std::size_t>& index, std::uint64_t key) const
    {
        const auto it = index.find(key);
        return it == index.end() ? NONE : it->second;
    }

    // The finding whose cable has its ends crossed with those of finding i.
    std::size_t swapPartner(const std::vector<planFinding_t>& findings, std::size_t i) const
    {
        const planFinding_t& f = findings[i];
        const planLink_t& a = f.planned;
        if (f.outcome == PLAN_MISWIRED) {
            // Both ends agree: each SMA is confirmed at the other's planned riser port.
            if (smaKeyOf(f.found.sma) != smaKeyOf(a.sma))
                return NONE;
            // Example: A is planned at riser 3 port 1 and B at riser 4 port 1, but A is confirmed
            // at riser 4 port 1 and B at riser 3 port 1. A's found port leads to B's finding,
            // whose found port is A's planned one. No test for j == i is needed, as an SMA found
            // at its own planned port is no finding.
            const std::size_t j = find(byPort, portKey(f.found));
            if (j == NONE || findings[j].outcome != PLAN_MISWIRED)
                return NONE;
            const planFinding_t& g = findings[j];
            return smaKeyOf(g.found.sma) == smaKeyOf(g.planned.sma) && portKey(g.found) == portKey(a) ? j : NONE;
        }
        if (f.outcome != PLAN_MISSING)
            return NONE;
        // The risers name each other's SMA ...
        const riserView_t* x = riserView(a);
        // Exactly one neighbour is required at both risers, so that there is no doubt which cable
        // is meant. One side's word has to do: had the SMAs named these risers in return, the
        // links would be confirmed and the findings miswired.
        if (x != nullptr && x->sma.size() == 1) {
            const std::size_t j = find(bySma, smaKeyOf(x->sma.front()));
            if (j != NONE && j != i && findings[j].outcome == PLAN_MISSING) {
                const riserView_t* y = riserView(findings[j].planned);
                if (y != nullptr && y->sma.size() == 1 && smaKeyOf(y->sma.front()) == smaKeyOf(a.sma))
                    return j;
            }
        }
        // ... or the SMAs each other's riser.
        const loc_id_t named = smaNames(a.sma);
        if (named.getType() != RISER)
            return NONE;
        // A neighbour of type RISER carries the riser's index in its chip.
        const std::size_t j = find(byRiser, riserKeyOf(named, named.getChip()));
        if (j == NONE || j == i || findings[j].outcome != PLAN_MISSING)
            return NONE;
        const loc_id_t back = smaNames(findings[j].planned.sma);
        return back.getType() == RISER && riserKeyOf(back, back.getChip()) == riserKeyOf(a.chassis, a.index) ? j : NONE;
    }

    const riserView_t* riserView(const planLink_t& link) const
    {
        const auto it = riserViews.find(riserKeyOf(link.chassis, link.index));
        return it == riserViews.end() ? nullptr : &it->second;
    }

    // Callers must test the type for RISER before they use the location; an SMA without a record
    // gives a default-constructed one.
    loc_id_t smaNames(const loc_id_t& sma) const
    {
        const auto it = smaViews.find(smaKeyOf(sma));
        return it == smaViews.end() ? loc_id_t() : it->second.named;
    }

    bool smaNamesRiser(const planLink_t& link) const
    {
        const loc_id_t n = smaNames(link.sma);
        return n.getType() == RISER && riserKeyOf(n, n.getChip()) == riserKeyOf(link.chassis, link.index);
    }

    // What the records of both ends of a cable say.
    std::string ends(const planLink_t& link) const
    {
        std::string text;
        // Looked up here and not through smaNames, which does not tell a missing record from one
        // that names nothing.
        const auto sma = smaViews.find(smaKeyOf(link.sma));
        if (sma == smaViews.end())
            text = "no record of " + describeSma(link.sma);
        else if (sma->second.named.toInt() == 0)
            text = describeSma(link.sma) + " names nothing";
        else
            text = describeSma(link.sma) + " names " + describeNamed(sma->second.named);
        text += "; ";
        const riserView_t* riser = riserView(link);
        if (riser == nullptr)
            return text + "no record of chassis frame " + std::to_string(link.chassis.getFrame()) + " cage " +
                   std::to_string(link.chassis.getCage());
        if (riser->sma.empty())
            return text + describeRiser(link.chassis, link.index) + " names no SMA";
        for (std::size_t k = 0; k < riser->sma.size(); ++k)
            text += (k == 0 ? "" : " and ") + describeRiser(link.chassis, link.index) + " port " +
                    std::to_string(riser->port[k]) + " names " + describeSma(riser->sma[k]);
        return text;
    }

    static punchItem_t item(punchProblem_t problem, const planLink_t& cable)
    {
        return punchItem_t{problem, cable, planLink_t{}, "", "", ""};
    }

    // The action follows the best evidence at hand: one end already as planned, then the SMA at
    // another riser, the riser at another SMA, an end without a record, and last a cable to be
    // laid. The order matters: the second branch takes whatever riser the SMA names for a wrong
    // one, which holds only once the first has ruled out the planned riser.
    punchItem_t missing(const planLink_t& p) const
    {
        punchItem_t i = item(PUNCH_MISSING, p);
        i.plan = planLinkText(p);
        i.fabric = ends(p);
        const bool smaSide = smaNamesRiser(p);
        const riserView_t* riser = riserView(p);
        bool riserSide = false;
        if (riser != nullptr)
            for (const loc_id_t& s : riser->sma)
                riserSide = riserSide || smaKeyOf(s) == smaKeyOf(p.sma);
        const std::string sma = describeSma(p.sma);
        const std::string port = riserPortText(p);
        // Both ends naming each other would be a confirmed link, and so no missing one.
        if (smaSide || riserSide)
            i.action = "check the cable at " + (smaSide ? port : sma) + ", which does not name " +
                       (smaSide ? sma : port) + ", and collect the VPD of both ends again";
        else if (smaNames(p.sma).getType() == RISER)
            i.action = "move the cable at " + sma + " from " + describeNamed(smaNames(p.sma)) + " to " + port;
        else if (riser != nullptr && !riser->sma.empty())
            i.action = "move the cable at " + port + " from " + describeSma(riser->sma.front()) + " to " + sma;
        else if (smaViews.count(smaKeyOf(p.sma)) == 0 || riser == nullptr)
            i.action = "collect the VPD of the end that has no record, then check the cable " + sma + " -- " + port;
        else
            i.action = "cable " + sma + " to " + port;
        return i;
    }

    punchItem_t miswired(const planFinding_t& f) const
    {
        punchItem_t i = item(PUNCH_MISWIRED, f.planned);
        i.plan = planLinkText(f.planned);
        i.fabric = "confirmed " + planLinkText(f.found);
        // Tells comparePlan's two kinds of miswired link apart: the planned SMA confirmed at
        // another place, or the planned riser confirmed with an SMA that the plan does not name.
        // The end that is as planned stays, and the other is moved.
        if (smaKeyOf(f.found.sma) == smaKeyOf(f.planned.sma))
            i.action = "move the cable at " + describeSma(f.planned.sma) + " from " + riserPortText(f.found) + " to " +
                       riserPortText(f.planned);
        else
            i.action = "move the cable at " + riserPortText(f.found) + " from " + describeSma(f.found.sma) + " to " +
                       describeSma(f.planned.sma);
        return i;
    }

    punchItem_t swap(const planFinding_t& f, const planFinding_t& g) const
    {
        // Ordered by SMA key, so the item reads the same whichever finding the loop met first and
        // is sorted by the lower SMA. The found links below have to be chosen by the same flag, or
        // each would be credited to the other SMA.
        const bool fFirst = smaKeyOf(f.planned.sma) < smaKeyOf(g.planned.sma);
        const planLink_t& a = fFirst ? f.planned : g.planned;
        const planLink_t& b = fFirst ? g.planned : f.planned;
        punchItem_t i = item(PUNCH_SWAPPED, a);
        i.second = b;
        i.plan = planLinkText(a) + "; " + planLinkText(b);
        // Testing f is enough, because swapPartner pairs only findings of the same outcome.
        if (f.outcome == PLAN_MISWIRED) {
            const planLink_t& aFound = fFirst ? f.found : g.found;
            const planLink_t& bFound = fFirst ? g.found : f.found;
            i.fabric = "confirmed " + planLinkText(aFound) + "; confirmed " + planLinkText(bFound);
            i.action = "swap the two cables: move the cable at " + describeSma(a.sma) + " from " +
                       riserPortText(aFound) + " to " + riserPortText(a) + ", and the cable at " + describeSma(b.sma) +
                       " from " + riserPortText(bFound) + " to " + riserPortText(b);
            return i;
        }
        // Missing links have no confirmed link to quote, so the records of all four ends are
        // quoted instead.
        i.fabric = ends(a) + "; " + ends(b);
        if (smaNamesRiser(a) || smaNamesRiser(b))  // the SMAs are as planned, the risers crossed
            i.action = "swap the two cables at the risers: move the cable at " + riserPortText(a) + " from " +
                       describeSma(b.sma) + " to " + describeSma(a.sma) + ", and the cable at " + riserPortText(b) +
                       " from " + describeSma(a.sma) + " to " + describeSma(b.sma) +
                       "; then collect the VPD of both ends again";
        else
            i.action = "swap the two cables at the SMAs: move the cable at " + describeSma(a.sma) + " from " +
                       riserPortText(b) + " to " + riserPortText(a) + ", and the cable at " + describeSma(b.sma) +
                       " from " + riserPortText(a) + " to " + riserPortText(b) +
                       "; then collect the VPD of both ends again";
        return i;
    }

    // There is no planned link here, so the found one stands as the item's cable and gives it its
    // place in the sort.
    punchItem_t extra(const planLink_t& found) const
    {
        punchItem_t i = item(PUNCH_EXTRA, found);
        i.plan = "nothing at " + describeSma(found.sma);
        i.fabric = "confirmed " + planLinkText(found);
        i.action = "remove the cable " + planLinkText(found) + ", or add it to the plan";
        return i;
    }

    std::unordered_map<std::uint32_t, smaView_t> smaViews;
    std::unordered_map<std::uint32_t, riserView_t> riserViews;
    std::unordered_set<std::uint32_t> chassisSeen;                          // the first record of each cage counts
    // All three have 64-bit keys, wider than bySma and byRiser need, so that find can search each
    // of them.
    std::unordered_map<std::uint64_t, std::size_t> bySma, byRiser, byPort;  // finding of a planned end
};

}  // namespace

const char* punchProblemName(punchProblem_t problem)
{
    // Indexed by the problem's value, so the order of the names is tied to that of the enum.
    static const char* const NAMES[] = {"missing", "miswired", "swapped", "extra"};
    return NAMES[problem];
}

std::vector<punchItem_t> punchList(const planComparison_t& comparison, const std::vector<smaVPD>& sma,
                                   const std::vector<chassisVPD>& chassis)
{
    return punchListing(sma, chassis).list(comparison);
}

}  // namespace vpdtool
