// links, graph and report: the cabling of the fabric, read from the three tables
// and never written to them.
#include <cstring>
#include <iostream>
#include <map>

#include "cablingCommands.h"
#include "changeReport.h"
#include "exitStatus.h"
#include "fabricDiff.h"
#include "fabricGraph.h"
#include "fabricLinks.h"
#include "fabricPicture.h"
#include "fabricReport.h"
#include "fabricTables.h"
#include "graphvizSvg.h"
#include "linkPlan.h"
#include "linksCsv.h"
#include "linksJson.h"
#include "output/atomicFile.h"
#include "punchList.h"
#include "wholeFile.h"

namespace vpdtool {

namespace {

// The fabric as the tables hold it; false, with a line "vpdtool: COMMAND: PATH:
// REASON" on standard error for each table that cannot be read.
bool readTables(const char* command, fabric_t& fabric)
{
    const std::vector<tableReadFailure_t> failures = readFabric(fabric);
    for (const tableReadFailure_t& failure : failures)
        std::cerr << "vpdtool: " << command << ": " << failure.path << ": " << failure.reason << std::endl;
    return failures.empty();
}

int comparePlanCommand(const fabric_t& fabric, const std::vector<link_t>& links, const std::string& planFile,
                       const std::string& format)
{
    std::string document;
    const std::string unread = readWholeFile(planFile, document);
    if (!unread.empty()) {
        std::cerr << "vpdtool: links: " << planFile << ": cannot be read: " << unread << std::endl;
        return INPUT_REJECTED;
    }
    std::vector<planLink_t> plan;
    try {
        plan = planFromDocument(document);
    } catch (const inputError& e) {
        std::cerr << "vpdtool: links: " << planFile << ": " << (e.where().empty() ? "" : e.where() + ": ") << e.what()
                  << std::endl;
        return INPUT_REJECTED;
    }
    const planComparison_t comparison = comparePlan(plan, links);
    if (format == "json") {
        std::cout << planComparisonToJson(comparison).dump(2) << std::endl;
    } else if (format == "csv") {
        std::cout << punchListToCsv(punchList(comparison, fabric.sma, fabric.chassis)) << std::flush;
    } else {
        for (const planFinding_t& f : comparison.findings)
            std::cout << planFindingLine(f) << "\n";
        std::cout << planSummaryLine(comparison) << std::endl;
    }
    return comparison.findings.empty() ? DELIVERED : PROBLEMS_FOUND;
}

}  // namespace

int showLinks(const std::string& format, const std::string& planFile, bool problemsOnly)
{
    fabric_t fabric;
    if (!readTables("links", fabric))
        return NO_STORE;
    const std::vector<link_t> links = joinLinks(fabric.sma, fabric.chassis);
    if (!planFile.empty())
        return comparePlanCommand(fabric, links, planFile, format);
    const linkCounts_t counts = countLinks(links);
    // The links are listed problems first: the problems are the listing's head.
    const std::vector<link_t> listed =
        problemsOnly ? std::vector<link_t>(links.begin(),
                                           links.begin() + static_cast<std::ptrdiff_t>(counts.of[LINK_ONE_SIDED] +
                                                                                       counts.of[LINK_CONFLICTING] +
                                                                                       counts.of[LINK_DANGLING]))
                     : links;
    if (format == "json")
        std::cout << linksToJson(listed).dump(2) << std::endl;
    else if (format == "csv")
        std::cout << linksToCsv(listed) << std::flush;
    else
        std::cout << linksText(listed, counts) << std::flush;
    return allConfirmed(counts) ? DELIVERED : PROBLEMS_FOUND;
}

namespace {

// The most SMA chips and risers that graph --format svg hands to Graphviz.
const std::size_t GRAPHVIZ_PLACES = 8000;

}  // namespace

int writeGraph(const std::string& format)
{
    fabric_t fabric;
    if (!readTables("graph", fabric))
        return NO_STORE;
    if (format != "dot" && svgRenderingAvailable()) {
        // Graphviz's layout grows faster than the fabric: about 4 s for 8,000
        // places, several minutes for 1,000 CECs (32,000). Refused with the ways that remain.
        const std::size_t places = fabric.sma.size() + chassisVPD::RISERS * fabric.chassis.size();
        if (places > GRAPHVIZ_PLACES) {
            std::cerr << "vpdtool: graph: the fabric has " << places << " SMA chips and risers, more than the "
                      << GRAPHVIZ_PLACES
                      << " that Graphviz lays out in seconds; 'vpdtool report FILE.html' draws each frame "
                         "of it in a second, and 'vpdtool graph | dot -Tsvg' has Graphviz draw it all the same, "
                         "for minutes"
                      << std::endl;
            return RENDERING_FAILED;
        }
    }
    const std::string dot = fabricDot(fabric, joinLinks(fabric.sma, fabric.chassis));
    if (format == "dot") {
        std::cout << dot << std::flush;
        return DELIVERED;
    }
    std::string svg, error;
    if (!renderSvg(dot, svg, error)) {
        std::cerr << "vpdtool: graph: " << error << std::endl;
        return RENDERING_FAILED;
    }
    std::cout << svg << std::flush;
    return DELIVERED;
}

int writeReport(const std::string& file, bool withPicture)
{
    fabric_t fabric;
    if (!readTables("report", fabric))
        return NO_STORE;
    const std::vector<link_t> links = joinLinks(fabric.sma, fabric.chassis);
    const std::map<unsigned int, std::string> pictures =
        withPicture ? framePictures(fabric, links) : std::map<unsigned int, std::string>();
    // The changes since the ".old" generation, as diff gives them by default.
    fabric_t old;
    const std::vector<tableReadFailure_t> oldFailures = readFabric(old, true);
    const std::vector<fabricChange_t> changes = diffFabrics(old, fabric);
    const std::string changesSection =
        changesSectionHtml(oldFailures.empty() ? &changes : nullptr,
                           oldFailures.empty() ? "" : oldFailures.front().path + ": " + oldFailures.front().reason);
    // Replaced whole or not at all: the name never holds a page cut short.
    std::string error;
    if (!writeOutput(file, fabricReportHtml(fabric, links, pictures, "left out by --no-picture", changesSection),
                     error)) {
        std::cerr << "vpdtool: report: " << file << ": " << error << std::endl;
        return OUTPUT_FAILED;
    }
    // A page on standard output is all that goes there.
    if (file != "-")
        std::cout << "wrote " << file << ": " << summaryLine(countLinks(links)) << std::endl;
    return DELIVERED;
}

}  // namespace vpdtool
