/*
 * Renders the changes between two generations as an HTML section, with the wording of summary,
 * records and details taken from the functions of changeText.cpp.
 */
#include "changeReport.h"

#include "changeText.h"
#include "markupText.h"

namespace vpdtool {

std::string changesSectionHtml(const std::vector<fabricChange_t>* changes, const std::string& why)
{
    std::string html = "<section id=\"changes\">\n<h2>Changes since the previous generation</h2>\n";
    // Null and empty differ: null gives the reason in place of a summary, while an empty list
    // gives the summary "no changes" and no table.
    if (changes == nullptr)
        return html + "<p>No previous generation to compare with: " + htmlEscape(why) + ".</p>\n</section>\n";
    html += "<p class=\"summary\">" + htmlEscape(changesSummary(*changes)) + "</p>\n";
    if (changes->empty())
        return html + "</section>\n";
    html += "<table>\n<tr><th>change</th><th>record</th><th>slot</th><th>what</th></tr>\n";
    // The kind name goes in without escaping, so it must stay free of markup characters.
    // place.table is dereferenced and must not be null.
    for (const fabricChange_t& c : *changes)
        html += std::string("<tr class=\"change\"><td>") + changeKindName(c.change) + "</td><td>" +
                htmlEscape(describeRecord(*c.place.table, c.place.location)) + "</td><td>" + htmlEscape(c.place.slot) +
                "</td><td>" + htmlEscape(changeDetail(c)) + "</td></tr>\n";
    return html + "</table>\n</section>\n";
}

}  // namespace vpdtool
