// A punch list: what to mend in the fabric so that it is cabled as planned, one
// item a thing to do, ordered by the SMA's frame, cage and chip. Two planned
// cables whose ends are crossed are one swap, whether both ends say so (each SMA
// confirmed at the other's riser port) or only one side does (each riser names
// the other's SMA, or each SMA the other's riser), as cabling checks classify
// their links.
#ifndef VPDFABRIC_PUNCHLIST_H
#define VPDFABRIC_PUNCHLIST_H

#include <string>
#include <vector>

#include "chassisVPD.h"
#include "fabricLinks.h"
#include "linkPlan.h"
#include "smaVPD.h"

namespace vpdtool {

enum punchProblem_t {
    PUNCH_MISSING,   // a planned cable the fabric does not confirm, and no other explains it
    PUNCH_MISWIRED,  // a planned cable whose SMA or riser port is confirmed elsewhere
    PUNCH_SWAPPED,   // two planned cables with their ends crossed
    PUNCH_EXTRA,     // a confirmed cable at an SMA that the plan does not name
};

const char* punchProblemName(punchProblem_t problem);  // "missing", "miswired", "swapped", "extra"

struct punchItem_t {
    punchProblem_t problem;
    planLink_t cable;    // the planned cable; of an extra one, the cable found
    planLink_t second;   // swapped: the other planned cable
    std::string plan;    // what the plan says of the cables
    std::string fabric;  // what the records of their ends say
    std::string action;  // what mends it
};

// The findings of the comparison as things to do; the records tell what each
// end names (the first record of a location, as the links count it). Linear in
// the findings and the records.
std::vector<punchItem_t> punchList(const planComparison_t& comparison, const std::vector<smaVPD>& sma,
                                   const std::vector<chassisVPD>& chassis);

}  // namespace vpdtool

#endif
