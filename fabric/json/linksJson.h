// The cabling as JSON: the links as `links --json` lists them, a plan read from
// its JSON, and the comparison with a plan. A plan is the JSON of `links --json`
// without states, {"links": [{"sma": LOCATION, "riser": {"chassis": LOCATION,
// "index": I, "port": P}}, ...]}, so that the output of a good fabric is a plan.
#ifndef VPDFABRIC_LINKSJSON_H
#define VPDFABRIC_LINKSJSON_H

#include <string>
#include <vector>

#include "fabricLinks.h"
#include "linkPlan.h"
#include "recordJson.h"

namespace vpdtool {

// The JSON of a link, as `links --json` lists it: state, sma, riser (chassis,
// index, port; port null when the riser does not name the SMA), and for the
// problems the end that names the other (named_by) and whom the other end names
// instead; a neighbour of another type under "neighbor".
json linkToJson(const link_t& link);
json planLinkToJson(const planLink_t& link);
// The document of `links --json`: {"links": [...]}.
json linksToJson(const std::vector<link_t>& links);

// Reads a plan. Entries of the state "other" are no SMA-to-riser link and are
// skipped; any state but "confirmed" and "other" is rejected, as is an SMA
// planned twice or one port of a riser planned twice. Throws inputError naming
// the entry ("links[3].riser.index").
std::vector<planLink_t> planFromJson(const std::string& document);

json planComparisonToJson(const planComparison_t& comparison);

}  // namespace vpdtool

#endif
