/*
 * Goes once through the fields of the records and reports type-models and serials that cannot be
 * real. A type-model that is set is tested for its form; a serial is first tested as a
 * placeholder, and what is left is checked for a part number and gathered by its text. Repeats are
 * known only at the end, so their findings follow the others, in the order in which the serials
 * were first met.
 */
#include "partFindings.h"

#include <cctype>
#include <unordered_map>

namespace vpdtool {

namespace {

std::string withoutTrailingBlanks(const std::string& text)
{
    // For blanks only the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string upperCase(std::string text)
{
    // toupper is undefined for a negative char, hence the cast to unsigned.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool alphanumeric(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// "9125-F2A": four characters, a dash and three.
bool wellFormedTypeModel(const std::string& tm)
{
    if (tm.size() != 8 || tm[4] != '-')
        return false;
    for (std::size_t i = 0; i < tm.size(); ++i)
        if (i != 4 && !alphanumeric(tm[i]))
            return false;
    return true;
}

}  // namespace

const char* partProblemName(partProblem_t problem)
{
    switch (problem) {
    case SERIAL_IN_TWO_SLOTS:
        return "serial in two slots";
    case PLACEHOLDER_SERIAL:
        return "placeholder serial";
    case SERIAL_WITHOUT_PART_NUMBER:
        return "serial without part number";
    case MALFORMED_TYPE_MODEL:
        return "malformed type-model";
    }
    return "";
}

bool isPlaceholderSerial(const std::string& serial)
{
    static const char* const WORDS[] = {"UNKNOWN", "NONE",    "NULL",    "N/A",     "NA",    "TBD",
                                        "DUMMY",   "DEFAULT", "INVALID", "MISSING", "SERIAL"};
    const std::string text = upperCase(withoutTrailingBlanks(serial));
    if (text.empty())
        return !serial.empty();  // blanks only
    if (text.find_first_not_of(text[0]) == std::string::npos)
        return true;
    // At least four digits are asked for: "1234" is a placeholder, "123" is not. A text of more
    // than 12 characters cannot match.
    if (text.size() >= 4 && std::string("123456789012").compare(0, text.size(), text) == 0)
        return true;
    for (const char* word : WORDS)
        if (text == word)
            return true;
    return false;
}

std::vector<partFinding_t> findImpossibleParts(const fabric_t& fabric)
{
    std::vector<partFinding_t> findings;
    std::unordered_map<std::string, std::size_t> bySerial;  // -> its entry in repeated
    std::vector<partFinding_t> repeated;
    for (const recordFields_t& record : fieldsOf(fabric)) {
        const mtms& m = record.typeModelSerial;
        const std::string tm = fieldText(m.getTM(), mtms::TM_CAP);
        if (!tm.empty() && !wellFormedTypeModel(tm))
            findings.push_back({MALFORMED_TYPE_MODEL,
                                tm + "*" + fieldText(m.getSE(), mtms::SE_CAP),
                                {{record.table, record.location, record.mtmsName}}});
        for (const fruSlot_t& slot : record.frus) {
            const std::string serial = slot.serial();
            if (serial.empty())
                continue;
            const slotPlace_t place{record.table, record.location, slot.name};
            if (isPlaceholderSerial(serial)) {
                findings.push_back({PLACEHOLDER_SERIAL, serial, {place}});
                // Placeholders stay out of the search for repeats: two slots with "UNKNOWN" give
                // two placeholder findings, not one shared serial.
                continue;
            }
            if (withoutTrailingBlanks(fieldText(slot.fru.getPN(), fru_stanza::PN_CAP)).empty())
                findings.push_back({SERIAL_WITHOUT_PART_NUMBER, serial, {place}});
            const std::string key = withoutTrailingBlanks(serial);
            // The map holds an index, not a pointer, since repeated may move its entries as it
            // grows. size() is the place that the push below fills for a new serial.
            const auto seen = bySerial.emplace(key, repeated.size());
            if (seen.second)
                repeated.push_back({SERIAL_IN_TWO_SLOTS, key, {}});
            repeated[seen.first->second].slots.push_back(place);
        }
    }
    // An entry with a single slot is a serial met once, which is the normal case.
    for (partFinding_t& r : repeated)
        if (r.slots.size() > 1)
            findings.push_back(std::move(r));
    return findings;
}

}  // namespace vpdtool
