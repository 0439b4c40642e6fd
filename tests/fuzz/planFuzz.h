// What the fuzz targets of the cabling plan hold a plan to: read back from
// either form, JSON or CSV, it is the same plan, link for link.
#ifndef PLANFUZZ_H
#define PLANFUZZ_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "inputError.h"
#include "linkPlan.h"
#include "linksCsv.h"
#include "linksJson.h"

namespace planFuzz {

[[noreturn]] inline void broken(const char* promise)
{
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// A plan that was read is written in both forms and must read back unchanged,
// and compares with a fabric that has no links as wholly missing.
inline void checkRoundTrips(const std::vector<vpdtool::planLink_t>& plan)
{
    vpdtool::json document;
    document["links"] = vpdtool::json::array();
    for (const vpdtool::planLink_t& link : plan)
        document["links"].push_back(vpdtool::planLinkToJson(link));
    try {
        if (vpdtool::planFromJson(document.dump()) != plan)
            broken("a plan written as JSON reads back as the same plan");
        if (vpdtool::planFromCsv(vpdtool::planToCsv(plan)) != plan)
            broken("a plan written as CSV reads back as the same plan");
    } catch (const vpdtool::inputError&) {
        broken("a plan written by the tool is accepted");
    }
    const vpdtool::planComparison_t comparison = vpdtool::comparePlan(plan, {});
    if (comparison.findings.size() != plan.size() || comparison.asPlanned != 0)
        broken("every link of a plan is missing from a fabric without links");
}

}  // namespace planFuzz

#endif
