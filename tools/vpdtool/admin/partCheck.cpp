/*
 * Reads the live tables into a fabric, lets findImpossibleParts judge it, and renders each finding
 * either as one line of text or as a JSON object.
 */
#include "partCheck.h"

#include "changeText.h"
#include "fabricTables.h"
#include "markupText.h"

namespace vpdtool {

std::vector<partFinding_t> checkParts()
{
    fabric_t fabric;
    // An empty result therefore means either no findings or an unread table; the caller cannot
    // tell them apart from it.
    if (!readFabric(fabric).empty())
        return {};
    return findImpossibleParts(fabric);
}

std::string partFindingText(const partFinding_t& finding)
{
    std::string slots;
    for (const slotPlace_t& s : finding.slots)
        slots += (slots.empty() ? "" : ", ") + describeRecord(*s.table, s.location) + " " + s.slot;
    // The text passes through displayText here, while toJson hands it on unchanged.
    return std::string(partProblemName(finding.problem)) + ": \"" +
           displayText(finding.text.c_str(), finding.text.size()) + "\": " + slots;
}

json toJson(const partFinding_t& finding)
{
    json slots = json::array();
    for (const slotPlace_t& s : finding.slots)
        slots.push_back({{"table", s.table->kind}, {"loc_id", toJson(s.location)}, {"slot", s.slot}});
    return {{"finding", partProblemName(finding.problem)}, {"text", finding.text}, {"slots", std::move(slots)}};
}

}  // namespace vpdtool
