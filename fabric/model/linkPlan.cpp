/*
 * Gathers a cabling plan, compares it with the links joined from the records, and words the
 * result. take refuses double bookings, which comparePlan does not look for itself. comparePlan
 * judges each planned link as planned, missing or miswired, then adds the confirmed links that the
 * plan does not account for. Ends are matched by their integer keys in hash maps, which keeps the
 * work linear. The text functions read planned or found according to the outcome, as comparePlan
 * fills them.
 */
#include "linkPlan.h"

#include <unordered_map>
#include <unordered_set>

#include "locationKeys.h"

namespace vpdtool {

namespace {

// The port is left out, so an unconfirmed link is recognised by its two ends even when it has no
// port, as when the SMA alone names the riser.
std::uint64_t planKeyOf(const planLink_t& link)
{
    return linkKeyOf(smaKeyOf(link.sma), riserKeyOf(link.chassis, link.index));
}

planLink_t planLinkOf(const link_t& link)
{
    return planLink_t{link.sma, link.chassis, link.index, link.port};
}

}  // namespace

// The SMA is entered before its riser port is tested, so a refusal at the port has to take it out
// again. A refused link thus leaves nothing behind, and a later link of the same SMA is judged
// against accepted ones alone.
bool planCollector::take(const planLink_t& link, std::size_t position, const char*& part, std::size_t& earlier)
{
    const auto sma = smaAt.emplace(smaKeyOf(link.sma), position);
    if (!sma.second) {
        part = "sma";
        earlier = sma.first->second;
        return false;
    }
    // Riser key in the high half, port in the low: key 5 with port 1 gives 5 * 2^32 + 1. The
    // unsigned cast keeps a negative port from setting the bits of the riser key.
    const std::uint64_t port =
        static_cast<std::uint64_t>(riserKeyOf(link.chassis, link.index)) << 32 | static_cast<std::uint32_t>(link.port);
    const auto riser = portAt.emplace(port, position);
    if (!riser.second) {
        smaAt.erase(sma.first);
        part = "riser";
        earlier = riser.first->second;
        return false;
    }
    links.push_back(link);
    return true;
}

std::string planCollector::repeatText(const planLink_t& link, const std::string& part, const std::string& earlierPlace)
{
    if (part == "sma")
        return describeSma(link.sma) + " is planned in " + earlierPlace + " too; an SMA has one cable";
    return describeRiser(link.chassis, link.index) + " port " + std::to_string(link.port) + " is planned in " +
           earlierPlace + " too";
}

planComparison_t comparePlan(const std::vector<planLink_t>& plan, const std::vector<link_t>& links)
{
    // These point into links, and explained below uses the same addresses as the identity of a
    // link.
    std::unordered_map<std::uint32_t, const link_t*> confirmedBySma;
    std::unordered_map<std::uint32_t, std::vector<const link_t*>> confirmedByRiser;
    std::unordered_map<std::uint64_t, linkState_t> unconfirmed;
    for (const link_t& link : links) {
        if (link.state == LINK_CONFIRMED) {
            confirmedBySma.emplace(smaKeyOf(link.sma), &link);
            confirmedByRiser[riserKeyOf(link.chassis, link.index)].push_back(&link);
        } else if (link.state != LINK_OTHER) {
            unconfirmed.emplace(planKeyOf(planLinkOf(link)), link.state);
        }
    }
    // Filled before the plan is walked, because the walk must also know the SMAs planned further
    // down.
    std::unordered_set<std::uint32_t> plannedSma;
    for (const planLink_t& p : plan)
        plannedSma.insert(smaKeyOf(p.sma));

    planComparison_t result{plan.size(), 0, {}};
    std::vector<planFinding_t> missing, miswired, extra;
    std::unordered_set<const link_t*> explained;
    for (const planLink_t& p : plan) {
        const auto bySma = confirmedBySma.find(smaKeyOf(p.sma));
        if (bySma != confirmedBySma.end()) {
            const link_t& f = *bySma->second;
            if (riserKeyOf(f.chassis, f.index) == riserKeyOf(p.chassis, p.index) && f.port == p.port)
                ++result.asPlanned;
            else
                miswired.push_back(planFinding_t{PLAN_MISWIRED, p, planLinkOf(f), false, LINK_CONFIRMED});
            continue;
        }
        // The riser may be cabled to an SMA that the plan does not name.
        const link_t* instead = nullptr;
        // Example: riser 3 is planned for SMA A, which has no confirmed link, but is confirmed
        // with SMA B. If the plan lacks B, this is one miswired link; if it names B, that cable is
        // judged at B's own entry and A counts as missing.
        const auto byRiser = confirmedByRiser.find(riserKeyOf(p.chassis, p.index));
        if (byRiser != confirmedByRiser.end())
            for (const link_t* f : byRiser->second)
                if (instead == nullptr && plannedSma.count(smaKeyOf(f->sma)) == 0 && explained.count(f) == 0)
                    instead = f;
        if (instead != nullptr) {
            // Spends the link: it explains one planned link at most and is not listed as extra as
            // well.
            explained.insert(instead);
            miswired.push_back(planFinding_t{PLAN_MISWIRED, p, planLinkOf(*instead), false, LINK_CONFIRMED});
            continue;
        }
        const auto seen = unconfirmed.find(planKeyOf(p));
        // seenState has a meaning only when seen is true; otherwise LINK_CONFIRMED merely fills
        // the field.
        missing.push_back(planFinding_t{PLAN_MISSING, p, planLink_t{}, seen != unconfirmed.end(),
                                        seen != unconfirmed.end() ? seen->second : LINK_CONFIRMED});
    }
    for (const link_t& link : links)
        if (link.state == LINK_CONFIRMED && plannedSma.count(smaKeyOf(link.sma)) == 0 && explained.count(&link) == 0)
            extra.push_back(planFinding_t{PLAN_EXTRA, planLink_t{}, planLinkOf(link), false, LINK_CONFIRMED});
    for (const std::vector<planFinding_t>* part : {&missing, &miswired, &extra})
        result.findings.insert(result.findings.end(), part->begin(), part->end());
    return result;
}

const char* planOutcomeName(planOutcome_t outcome)
{
    // Indexed by the enum's value, so the names must keep the order of planOutcome_t.
    static const char* const NAMES[] = {"missing", "miswired", "extra"};
    return NAMES[outcome];
}

std::string planLinkText(const planLink_t& link)
{
    return describeSma(link.sma) + " -- " + describeRiser(link.chassis, link.index) + " port " +
           std::to_string(link.port);
}

std::string planFindingLine(const planFinding_t& finding)
{
    std::string line = planOutcomeName(finding.outcome);
    // Pads the name to a column of ten: "extra" gets five blanks, "miswired" two.
    line.resize(10, ' ');
    switch (finding.outcome) {
    case PLAN_MISSING:
        return line + planLinkText(finding.planned) +
               (finding.seen ? std::string(" (in the fabric: ") + linkStateName(finding.seenState) + ")" : "");
    case PLAN_MISWIRED:
        return line + planLinkText(finding.planned) + ": cabled " + planLinkText(finding.found);
    default:
        return line + planLinkText(finding.found);
    }
}

std::string planSummaryLine(const planComparison_t& comparison)
{
    std::size_t of[3] = {0, 0, 0};
    for (const planFinding_t& f : comparison.findings)
        ++of[f.outcome];
    return "plan: " + std::to_string(comparison.planned) + (comparison.planned == 1 ? " link, " : " links, ") +
           std::to_string(comparison.asPlanned) + " as planned, " + std::to_string(of[PLAN_MISSING]) + " missing, " +
           std::to_string(of[PLAN_MISWIRED]) + " miswired; " + std::to_string(of[PLAN_EXTRA]) + " extra";
}

}  // namespace vpdtool
