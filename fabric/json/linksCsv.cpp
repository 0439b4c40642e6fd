/*
 * Turns links, plans and punch lists into CSV rows, and reads a plan back from such rows. Writing
 * is positional: each row builder pushes its cells in the order of the header, with empty cells
 * standing in for what is absent. Reading goes by name: the first row that is not blank becomes a
 * map from column name to cell index, a planRowReader looks up and checks the cells of each later
 * row, and a planCollector gathers the links and refuses repeats. The first fault ends the reading
 * with an inputError that carries the line number.
 */
#include "linksCsv.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "csvText.h"
#include "inputError.h"
#include "linksJson.h"

namespace vpdtool {

namespace {

// The columns of a plan, and what a listing adds.
const std::vector<std::string> PLAN_COLUMNS = {"state",         "sma_network",  "sma_plane",       "sma_frame",
                                               "sma_cage",      "sma_chip",     "chassis_network", "chassis_plane",
                                               "chassis_frame", "chassis_cage", "riser",           "port"};
// Follows PLAN_COLUMNS in the header, in the order in which linkRow pushes its last three cells.
const std::vector<std::string> LISTING_COLUMNS = {"named_by", "instead", "neighbor"};

// Five cells in the order of sma_network to sma_chip in PLAN_COLUMNS; a change to one needs the
// same change to the other.
std::vector<std::string> smaEnd(const loc_id_t& sma)
{
    return {std::to_string(sma.getNetwork()), std::to_string(sma.getPlane()), std::to_string(sma.getFrame()),
            std::to_string(sma.getCage()), std::to_string(sma.getChip())};
}

// Five cells again, but the last is the riser's index, where smaEnd has the chip.
std::vector<std::string> riserEnd(const loc_id_t& chassis, unsigned int index)
{
    return {std::to_string(chassis.getNetwork()), std::to_string(chassis.getPlane()),
            std::to_string(chassis.getFrame()), std::to_string(chassis.getCage()), std::to_string(index)};
}

void append(std::vector<std::string>& row, const std::vector<std::string>& fields)
{
    row.insert(row.end(), fields.begin(), fields.end());
}

std::string namedText(const std::vector<loc_id_t>& named)
{
    std::string text;
    for (std::size_t i = 0; i < named.size(); ++i)
        text += (i == 0 ? "" : " and ") + describeNamed(named[i]);
    return text;
}

// Every row has 15 cells whatever the state: the state, five for each end, the port, and the three
// listing columns.
std::vector<std::string> linkRow(const link_t& link)
{
    std::vector<std::string> row = {linkStateName(link.state)};
    // An absent end still takes its five empty cells, or the cells after it would slide under the
    // wrong columns.
    append(row, link.hasSma ? smaEnd(link.sma) : std::vector<std::string>(5));
    append(row, link.hasRiser ? riserEnd(link.chassis, link.index) : std::vector<std::string>(5));
    row.push_back(link.hasPort ? std::to_string(link.port) : "");
    const bool problem = link.state != LINK_CONFIRMED && link.state != LINK_OTHER;
    row.push_back(problem ? (link.claim == SMA_NAMES_RISER ? "sma" : "riser") : "");
    // The same list, link.named, goes to one of two columns: under instead for a conflicting link,
    // under neighbor for one in the state other, and nowhere for the rest.
    row.push_back(link.state == LINK_CONFLICTING ? namedText(link.named) : "");
    row.push_back(link.state == LINK_OTHER ? namedText(link.named) : "");
    return row;
}

std::vector<std::string> planRow(const planLink_t& link)
{
    std::vector<std::string> row = {"confirmed"};
    append(row, smaEnd(link.sma));
    append(row, riserEnd(link.chassis, link.index));
    row.push_back(std::to_string(link.port));
    return row;
}

std::string lowered(std::string text)
{
    // std::tolower is undefined for a negative value, which a plain char holding a non-ASCII byte
    // can be, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // Some character is known to be neither space nor tab here, so the search from the end finds
    // one too. For "  12 " first is 2, the last is at 3, and 2 characters are kept.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One row of a plan, its cells found by the header's names.
class planRowReader {
public:
    // Both arguments are kept by reference, so the header map and the record must outlive the
    // reader; planFromCsv makes a new one for each row.
    planRowReader(const std::map<std::string, std::size_t>& header, const csvRecord_t& record)
        : columns(header), row(record)
    {
    }

    std::string cell(const std::string& column) const
    {
        const auto it = columns.find(column);
        // A column the header lacks and a row too short to reach it both read as an empty cell.
        // Whether that is a fault is decided by the caller, through required in number().
        if (it == columns.end() || it->second >= row.fields.size())
            return "";
        return trimmed(row.fields[it->second]);
    }

    // A whole decimal number from low to high; an optional column left empty is 0.
    long long number(const std::string& column, long long low, long long high, bool required) const
    {
        const std::string text = cell(column);
        if (text.empty() && !required)
            return 0;
        // An optional minus, then one to ten digits and nothing else: "+5", "1.0" and a lone "-"
        // are refused. Ten digits are enough for any 32-bit value and keep std::stoll from
        // overflowing; 2147483648 passes here and fails the range check below.
        const std::size_t sign = text.compare(0, 1, "-") == 0 ? 1 : 0;
        const bool decimal = text.size() > sign && text.size() <= sign + 10 &&
                             text.find_first_not_of("0123456789", sign) == std::string::npos;
        if (decimal) {
            const long long value = std::stoll(text);
            if (value >= low && value <= high)
                return value;
        }
        // Reached by text that is no number, by a number out of range and by a required cell left
        // empty, which the message tells apart.
        throw inputError(where(column), "must be a whole number from " + std::to_string(low) + " to " +
                                            std::to_string(high) + (text.empty() ? ", not empty" : ", not " + text));
    }

    std::string where(const std::string& column) const { return "line " + std::to_string(row.line) + ", " + column; }

    // Puts a location together from the columns that begin with end. The type comes from the
    // caller, not from the row. An empty last means that the location has no chip column, as for a
    // chassis, and the chip is 0.
    loc_id_t location(const std::string& end, dev_type_t type, const std::string& last) const
    {
        const unsigned int network = static_cast<unsigned int>(number(end + "_network", 0, 7, false));
        const unsigned int plane = static_cast<unsigned int>(number(end + "_plane", 0, 1, false));
        const unsigned int frame = static_cast<unsigned int>(number(end + "_frame", 0, 4095, true));
        const unsigned int cage = static_cast<unsigned int>(number(end + "_cage", 0, 255, true));
        const unsigned int chip = last.empty() ? 0 : static_cast<unsigned int>(number(last, 0, 15, true));
        return loc_id_t(network, plane, static_cast<unsigned int>(type), frame, cage, chip);
    }

private:
    const std::map<std::string, std::size_t>& columns;
    const csvRecord_t& row;
};

// Spreadsheets often leave rows of bare commas at the end; such a row has fields, but all of them
// empty, and counts as blank like a row of spaces.
bool isBlank(const csvRecord_t& row)
{
    for (const std::string& field : row.fields)
        if (!trimmed(field).empty())
            return false;
    return true;
}

std::map<std::string, std::size_t> headerColumns(const csvRecord_t& header)
{
    std::map<std::string, std::size_t> columns;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string name = lowered(trimmed(header.fields[i]));
        // Unnamed columns are passed over, so several of them do not clash. emplace leaves an
        // existing entry alone and returns false, which tells a name given twice, "Port" and
        // "port" included.
        if (!name.empty() && !columns.emplace(name, i).second)
            throw inputError("line " + std::to_string(header.line), "the column " + name + " is named twice");
    }
    for (const char* required : {"sma_frame", "sma_cage", "sma_chip", "chassis_frame", "chassis_cage", "riser", "port"})
        if (columns.count(required) == 0)
            throw inputError("line " + std::to_string(header.line),
                             std::string("a plan needs a column ") + required +
                                 "; its first row names the columns (sma_frame, sma_cage, sma_chip, chassis_frame, "
                                 "chassis_cage, riser, port)");
    return columns;
}

}  // namespace

std::string linksToCsv(const std::vector<link_t>& links)
{
    std::vector<std::string> header = PLAN_COLUMNS;
    // The added columns do not hinder reading the text as a plan: headerColumns records them, and
    // planFromCsv does not ask for them.
    append(header, LISTING_COLUMNS);
    std::string text = csvRow(header);
    for (const link_t& link : links)
        text += csvRow(linkRow(link));
    return text;
}

std::string planToCsv(const std::vector<planLink_t>& plan)
{
    std::string text = csvRow(PLAN_COLUMNS);
    for (const planLink_t& link : plan)
        text += csvRow(planRow(link));
    return text;
}

std::vector<planLink_t> planFromCsv(const std::string& document)
{
    std::vector<csvRecord_t> rows;
    try {
        rows = parseCsv(document);
    } catch (const csvSyntaxError& e) {
        throw inputError("line " + std::to_string(e.line()), e.what());
    }
    auto row = std::find_if_not(rows.begin(), rows.end(), isBlank);
    if (row == rows.end())
        throw inputError("", "a plan in CSV has a first row that names its columns");
    const std::map<std::string, std::size_t> columns = headerColumns(*row);
    planCollector plan;
    for (++row; row != rows.end(); ++row) {
        if (isBlank(*row))
            continue;
        const planRowReader cells(columns, *row);
        const std::string state = lowered(cells.cell("state"));
        // Tested before the ends are read, since a row of this state may have empty cells where
        // number() requires a value.
        if (state == "other")
            continue;
        if (!state.empty() && state != "confirmed")
            throw inputError(cells.where("state"), "a plan holds confirmed links only, not \"" + state + "\"");
        planLink_t link{};
        link.sma = cells.location("sma", SMA, "sma_chip");
        link.chassis = cells.location("chassis", CHASSIS, "");
        link.index = static_cast<unsigned int>(cells.number("riser", 0, chassisVPD::RISERS - 1, true));
        // The bounds are those of a 32-bit integer, so the cast keeps the value; a negative port
        // is accepted.
        link.port = static_cast<int>(cells.number("port", INT32_MIN, INT32_MAX, true));
        const char* part = nullptr;
        std::size_t earlier = 0;
        // The line number goes in with the link, so that a repeat can be told with the line of the
        // earlier one. When the link is refused, part supplies the column for the message.
        if (!plan.take(link, row->line, part, earlier))
            throw inputError(cells.where(part),
                             planCollector::repeatText(link, part, "line " + std::to_string(earlier)));
    }
    return plan.links;
}

std::vector<planLink_t> planFromDocument(const std::string& document)
{
    const std::size_t start = document.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::size_t first = document.find_first_not_of(" \t\r\n", start);
    // Only the first character that is not white space decides. An empty document goes to the JSON
    // reader, whose parser rejects it. The document is passed on whole, with its byte order mark.
    if (first == std::string::npos || document[first] == '{' || document[first] == '[')
        return planFromJson(document);
    return planFromCsv(document);
}

// Each row has 18 cells: the problem, seven for each of two cables, and three texts. Network and
// plane are not written.
std::string punchListToCsv(const std::vector<punchItem_t>& items)
{
    std::vector<std::string> header = {"problem"};
    // The empty prefix gives sma_frame and so on for the first cable, the other second_sma_frame
    // and so on. The column order must match the cells appended below.
    for (const char* cable : {"", "second_"})
        for (const char* column :
             {"sma_frame", "sma_cage", "sma_chip", "chassis_frame", "chassis_cage", "riser", "port"})
            header.push_back(std::string(cable) + column);
    append(header, {"plan", "fabric", "action"});
    std::string text = csvRow(header);
    for (const punchItem_t& item : items) {
        std::vector<std::string> row = {punchProblemName(item.problem)};
        for (int cable = 0; cable < 2; ++cable) {
            const planLink_t& link = cable == 0 ? item.cable : item.second;
            // Only a swap has a second cable; for other problems seven empty cells keep plan,
            // fabric and action in their columns.
            if (cable == 1 && item.problem != PUNCH_SWAPPED) {
                append(row, std::vector<std::string>(7));
                continue;
            }
            append(row,
                   {std::to_string(link.sma.getFrame()), std::to_string(link.sma.getCage()),
                    std::to_string(link.sma.getChip()), std::to_string(link.chassis.getFrame()),
                    std::to_string(link.chassis.getCage()), std::to_string(link.index), std::to_string(link.port)});
        }
        append(row, {item.plan, item.fabric, item.action});
        text += csvRow(row);
    }
    return text;
}

}  // namespace vpdtool
