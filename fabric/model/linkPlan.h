// A cabling plan: the links an SMA-to-riser fabric is meant to have, and how the
// fabric's confirmed links differ from it. linksJson.h reads a plan from its JSON.
#ifndef VPDFABRIC_LINKPLAN_H
#define VPDFABRIC_LINKPLAN_H

#include <string>
#include <vector>

#include "fabricLinks.h"

namespace vpdtool {

struct planLink_t {
    loc_id_t sma;
    loc_id_t chassis;
    unsigned int index;  // the riser, 0 to 15
    int port;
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
