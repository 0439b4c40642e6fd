// The cabling as comma-separated values, for a spreadsheet: one row a link, its
// state, the SMA end (network, plane, frame, cage, chip) and the riser end (the
// network, plane, frame and cage of its switch chassis, the riser and its port).
// A file of confirmed links is a plan, as the JSON of `links --json` is, so that
// a plan can be kept as a spreadsheet.
#ifndef VPDFABRIC_LINKSCSV_H
#define VPDFABRIC_LINKSCSV_H

#include <string>
#include <vector>

#include "fabricLinks.h"
#include "linkPlan.h"
#include "punchList.h"

namespace vpdtool {

// The columns of `links --format csv`: those of a plan, then for the problems
// the end that names the other (named_by) and whom the other end names instead,
// and a neighbour of another type. An end that a link does not have is empty,
// and so is the port where the riser does not name the SMA.
std::string linksToCsv(const std::vector<link_t>& links);
// A plan in the same columns, every row confirmed.
std::string planToCsv(const std::vector<planLink_t>& plan);

// Reads a plan from CSV. The first row names the columns, in any order, without
// regard to case; columns of other names are ignored. sma_frame, sma_cage,
// sma_chip, chassis_frame, chassis_cage, riser and port are required; state,
// sma_network, sma_plane, chassis_network and chassis_plane may be left out or
// empty (0; a state "confirmed"). A row of the state "other" is skipped, as is a
// row with nothing in it; any state but "confirmed" and "other" is rejected, as
// in the JSON plan, and so is an SMA or a riser port planned twice. Throws
// inputError naming the line and the column ("line 4, riser").
std::vector<planLink_t> planFromCsv(const std::string& document);

// Reads a plan in either form: JSON when the document begins with "{" or "["
// (white space and a byte order mark aside) or is empty, CSV otherwise.
std::vector<planLink_t> planFromDocument(const std::string& document);

// The punch list of `links --expect PLAN --format csv`: one row a problem with
// both ends of its cable (a swap: of both cables), what the plan says, what the
// fabric says, and the action that mends it.
std::string punchListToCsv(const std::vector<punchItem_t>& items);

}  // namespace vpdtool

#endif
