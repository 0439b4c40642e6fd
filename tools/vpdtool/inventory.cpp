/*
 * Turns an inventory document into lists of chassis, BPA and SMA records, or throws inputError
 * naming the place at fault. The parser reports each step to a memberTracker, which refuses
 * members given twice while the text is still being read. The top level is checked next, and then
 * recordList() converts each list.
 */
#include "inventory.h"

#include <map>
#include <set>

namespace vpdtool {

namespace {

// A kind missing from the document gives an empty list. With verbatim set, records may share a
// location; otherwise the second is an error.
template <typename Record>
std::vector<Record> recordList(const json& document, const vpdTableInfo_t& table, bool verbatim,
                               Record (*fromJson)(const json&, const std::string&, bool))
{
    std::vector<Record> records;
    const auto it = document.find(table.kind);
    if (it == document.end())
        return records;
    if (!it->is_array())
        throw inputError(table.kind, "must be a list of records");
    std::map<std::uint32_t, std::size_t> seen;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string where = std::string(table.kind) + "[" + std::to_string(i) + "]";
        records.push_back(fromJson((*it)[i], where, verbatim));
        if (verbatim)
            continue;
        const loc_id_t id = records.back().getLocid();
        // emplace leaves the earlier entry in place when the key is taken, so the message can name
        // both: if sma[1] and sma[4] share a location, the error is at sma[4].loc_id and mentions
        // sma[1].
        const auto first = seen.emplace(vpdRecordKey(table, id), i);
        if (!first.second)
            throw inputError(where + ".loc_id", describeKey(table, id) + " is the location of " + table.kind + "[" +
                                                    std::to_string(first.first->second) +
                                                    "] too; the store keeps one record per location");
    }
    return records;
}

// Where the parser stands in the document, so that a member given twice can be
// named as a record's field is ("sma[3].loc_id.frame").
class memberTracker {
public:
    bool event(int /*depth*/, json::parse_event_t event, json& parsed)
    {
        switch (event) {
        case json::parse_event_t::key:
            enterMember(parsed.get<std::string>());
            break;
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            // Counted before the new level is pushed, because the value is an element of the list
            // around it.
            countElement();
            levels.push_back({event == json::parse_event_t::array_start, 0, "", {}});
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            levels.pop_back();
            break;
        case json::parse_event_t::value:
            countElement();
            break;
        }
        return true;
    }

private:
    struct level_t {
        bool isArray;
        std::size_t elements;  // of an array, those begun so far
        std::string member;    // of an object, the member being read
        std::set<std::string> members;
    };

    // A value, object or list begins: in a list, that is its next element.
    void countElement()
    {
        if (!levels.empty() && levels.back().isArray)
            ++levels.back().elements;
    }

    void enterMember(const std::string& name)
    {
        level_t& object = levels.back();
        object.member = name;
        // The JSON library would accept the repeated name and keep one of the values without a
        // word, so it has to be caught during the parse.
        if (!object.members.insert(name).second)
            throw inputError(path(), "is given twice in one object; a document says each thing once");
    }

    // Joins the open levels from the outside in. Elements are counted as they begin, hence the 1
    // subtracted: inside the first record of "sma", the count is 1 and the text reads
    // "sma[0].loc_id.frame".
    std::string path() const
    {
        std::string text;
        for (const level_t& l : levels) {
            if (l.isArray)
                text += "[" + std::to_string(l.elements - 1) + "]";
            else
                text += (text.empty() ? "" : ".") + l.member;
        }
        return text;
    }

    std::vector<level_t> levels;
};

}  // namespace

inventory_t inventoryFromJson(const std::string& document, bool verbatim)
{
    json parsed;
    memberTracker tracker;
    try {
        parsed = json::parse(document, [&tracker](int depth, json::parse_event_t event, json& value) {
            return tracker.event(depth, event, value);
        });
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": the part after the tag.
        std::string what = e.what();
        const std::size_t tagEnd = what.find("] ");
        throw inputError("", tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
    }
    // A bare list or number is valid JSON too, and the loop below needs an object for its keys.
    if (!parsed.is_object())
        throw inputError("", "an inventory is a JSON object with the lists \"chassis\", \"bpa\" and \"sma\"");
    // Without this a misspelled kind would pass as a missing one, and its records would be dropped
    // silently.
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        if (tableOfKind(it.key()) == nullptr)
            throw inputError(it.key(), "is no record kind; the kinds are chassis, bpa and sma");
    inventory_t inventory;
    inventory.chassis = recordList<chassisVPD>(parsed, *vpdTableOf(CHASSIS_TABLE), verbatim, chassisFromJson);
    inventory.bpa = recordList<bpaVPD>(parsed, *vpdTableOf(BPA_TABLE), verbatim, bpaFromJson);
    inventory.sma = recordList<smaVPD>(parsed, *vpdTableOf(SMA_TABLE), verbatim, smaFromJson);
    return inventory;
}

}  // namespace vpdtool
