// A cabling plan: the links an SMA-to-riser fabric is meant to have, and how the
// fabric's confirmed links differ from it. linksJson.h reads a plan from its JSON.
#ifndef VPDFABRIC_LINKPLAN_H
#define VPDFABRIC_LINKPLAN_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fabricLinks.h"
#include "locationKeys.h"

namespace vpdtool {

struct planLink_t {
    loc_id_t sma;
    loc_id_t chassis;
    unsigned int index;  // the riser, 0 to 15
    int port;
};

// The same link: both ends' locations, the riser and its port.
inline bool operator==(const planLink_t& a, const planLink_t& b)
{
    return a.sma.toInt() == b.sma.toInt() && a.chassis.toInt() == b.chassis.toInt() && a.index == b.index &&
           a.port == b.port;
}

// Gathers the links of a plan in their order and refuses a second cable at an
// SMA or at one port of a riser, which no fabric can have, whatever form the
// plan is written in.
class planCollector {
public:
    // Takes the link found at position (an entry's index, a row's line). False
    // when its SMA or its riser port is planned already: part is then "sma" or
    // "riser" and earlier the position of the link that has it.
    bool take(const planLink_t& link, std::size_t position, const char*& part, std::size_t& earlier);
    // What a refused link is told, with the place of the earlier one: "sma frame
    // 1 cage 1 chip 0 is planned in links[2] too; an SMA has one cable".
    static std::string repeatText(const planLink_t& link, const std::string& part, const std::string& earlierPlace);

    std::vector<planLink_t> links;

private:
    std::unordered_map<std::uint32_t, std::size_t> smaAt;
    std::unordered_map<std::uint64_t, std::size_t> portAt;
};

enum planOutcome_t {
    PLAN_MISSING,   // planned, and neither end has a confirmed link in the fabric
    PLAN_MISWIRED,  // planned, and an end is confirmed elsewhere: another riser, port or SMA
    PLAN_EXTRA,     // a confirmed link of the fabric at an SMA the plan does not name
};

struct planFinding_t {
    planOutcome_t outcome;
    planLink_t planned;     // missing and miswired
    planLink_t found;       // miswired and extra: the confirmed link of the fabric
    bool seen;              // missing: the fabric has the planned pair, in seenState
    linkState_t seenState;  // not confirmed
};

struct planComparison_t {
    std::size_t planned;
    std::size_t asPlanned;
    std::vector<planFinding_t> findings;  // missing, then miswired, then extra
};

// Compares in time linear in the links and the plan.
planComparison_t comparePlan(const std::vector<planLink_t>& plan, const std::vector<link_t>& links);

const char* planOutcomeName(planOutcome_t outcome);  // "missing", "miswired", "extra"
std::string planLinkText(const planLink_t& link);
std::string planFindingLine(const planFinding_t& finding);
std::string planSummaryLine(const planComparison_t& comparison);

}  // namespace vpdtool

#endif
