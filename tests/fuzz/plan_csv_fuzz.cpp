// Fuzz target for a cabling plan kept as a spreadsheet, as `links --expect`
// reads it. An input is the document. Its rows, written again field by field,
// read back as the same fields; it is accepted or rejected with inputError, and
// a plan that is accepted reads back the same from the CSV and the JSON the tool
// writes of it.
#include <cstddef>
#include <cstdint>

#include "csvText.h"
#include "planFuzz.h"

namespace {

void checkRowsRoundTrip(const std::string& document)
{
    std::vector<vpdtool::csvRecord_t> rows;
    try {
        rows = vpdtool::parseCsv(document);
    } catch (const vpdtool::csvSyntaxError& e) {
        if (e.line() == 0)
            planFuzz::broken("a syntax error names a line from 1");
        return;
    }
    std::string written;
    for (const vpdtool::csvRecord_t& row : rows)
        written += vpdtool::csvRow(row.fields);
    std::vector<vpdtool::csvRecord_t> again;
    try {
        again = vpdtool::parseCsv(written);
    } catch (const vpdtool::csvSyntaxError&) {
        planFuzz::broken("rows written by csvRow read back");
    }
    // A row of one empty field is an empty line, which gives no row.
    std::size_t j = 0;
    for (const vpdtool::csvRecord_t& row : rows) {
        if (row.fields.size() == 1 && row.fields[0].empty())
            continue;
        if (j >= again.size() || again[j].fields != row.fields)
            planFuzz::broken("rows written by csvRow read back field for field");
        ++j;
    }
    if (j != again.size())
        planFuzz::broken("rows written by csvRow read back as many rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string document(reinterpret_cast<const char*>(data), size);
    checkRowsRoundTrip(document);
    std::vector<vpdtool::planLink_t> plan;
    try {
        plan = vpdtool::planFromCsv(document);
    } catch (const vpdtool::inputError&) {
        return 0;
    }
    planFuzz::checkRoundTrips(plan);
    return 0;
}
