#include "inventoryJson.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "inventoryBuilder.h"
#include "jsonReading.h"
#include "locationKeys.h"
#include "recordReading.h"
#include "vpdTables.h"

namespace vpdtool {

namespace {

// The names of one object's members, to find one given twice. Objects of a
// record have a few members, looked through one by one; a large object of a
// hostile document gets a set, so that reading it stays O(n log n).
class memberNames {
public:
    bool add(const std::string& name)
    {
        if (many.empty()) {
            if (std::find(few.begin(), few.end(), name) != few.end())
                return false;
            if (few.size() < FEW) {
                few.push_back(name);
                return true;
            }
            many.insert(few.begin(), few.end());
        }
        return many.insert(name).second;
    }

    void clear()
    {
        few.clear();
        many.clear();
    }

private:
    static constexpr std::size_t FEW = 16;
    std::vector<std::string> few;
    std::set<std::string> many;
};

// Reads the document in one pass through the parser's events. Each record is
// gathered as a small JSON value of its own and converted as soon as it ends,
// so that the whole document is never held as JSON.
//
// The faults are told as a check of the whole document would tell them: the
// JSON itself first (malformed, or a member given twice, both found where they
// stand), then the document's own form (no object, an unknown kind), then each
// kind in the order of the store's tables, and in each the first bad record.
class inventoryReader : public nlohmann::json_sax<json> {
public:
    explicit inventoryReader(bool asTheyStand) : builder(asTheyStand) {}

    // The inventory of a document whose whole text was read; throws its first fault.
    fabric_t result()
    {
        if (!topIsObject)
            throw inputError("", NO_INVENTORY);
        return builder.result();
    }

    bool null() override { return scalar(json(nullptr)); }
    bool boolean(bool value) override { return scalar(json(value)); }
    bool number_integer(number_integer_t value) override { return scalar(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(json(value)); }
    bool number_float(number_float_t value, const string_t& /*text*/) override { return scalar(json(value)); }
    bool string(string_t& value) override { return scalar(json(std::move(value))); }
    bool binary(binary_t& value) override { return scalar(json(std::move(value))); }

    bool start_object(std::size_t /*elements*/) override { return beginContainer(json::object(), false); }
    bool start_array(std::size_t /*elements*/) override { return beginContainer(json::array(), true); }
    bool end_object() override { return endContainer(); }
    bool end_array() override { return endContainer(); }

    bool key(string_t& name) override
    {
        level_t& object = levels[depth - 1];
        if (!object.names.add(name)) {
            object.member = name;
            throw inputError(path(), recordReading::GIVEN_TWICE);
        }
        object.member = std::move(name);
        if (depth == 1) {
            const vpdTableInfo_t* table = tableOfKind(object.member);
            if (table != nullptr)
                builder.kindNamed(*table);
            else
                builder.unknownKind(object.member);
        }
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& e) override
    {
        throw parseErrorOf(e);
    }

private:
    static constexpr std::size_t RECORD_MEMBERS = 9;  // of a BPA record, the most of any object of a record

    struct level_t {
        bool isArray = false;
        std::size_t elements = 0;                // of an array, those begun so far
        std::string member;                      // of an object, the member being read
        memberNames names;                       // of an object, its members so far
        const vpdTableInfo_t* listOf = nullptr;  // of the list of a record kind, its table
    };

    // Where a value begins: counted as its list's next element, taken as the
    // document, as a kind's list or as a record, or placed in the record being gathered.
    // The place a gathered value goes to, or null when it is not gathered.
    json* beginValue(bool isArray)
    {
        if (depth == 0) {
            topIsObject = false;
            return nullptr;
        }
        level_t& parent = levels[depth - 1];
        if (parent.isArray)
            ++parent.elements;
        if (!open.empty()) {
            json& container = *open.back();
            if (container.is_array()) {
                container.push_back(nullptr);
                return &container.back();
            }
            return &container[parent.member];
        }
        if (depth == 1 && !parent.isArray) {
            const vpdTableInfo_t* table = tableOfKind(parent.member);
            if (table != nullptr && !isArray)
                builder.recordFault(*table, inputError(table->kind, NO_LIST));
            return nullptr;
        }
        if (depth == 2 && parent.listOf != nullptr) {
            record = json();
            return &record;
        }
        return nullptr;
    }

    bool scalar(json&& value)
    {
        json* place = beginValue(false);
        if (place != nullptr) {
            *place = std::move(value);
            if (open.empty())
                recordEnds();
        }
        return true;
    }

    bool beginContainer(json&& empty, bool isArray)
    {
        const bool isTopObject = depth == 0 && !isArray;
        json* place = beginValue(isArray);
        if (isTopObject)
            topIsObject = true;
        if (place != nullptr) {
            *place = std::move(empty);
            // Room for the members of any object of a record at once, instead of growing four times.
            if (!isArray)
                place->get_ptr<json::object_t*>()->reserve(RECORD_MEMBERS);
            open.push_back(place);
        }
        const vpdTableInfo_t* listOf =
            depth == 1 && isArray && !levels[0].isArray ? tableOfKind(levels[0].member) : nullptr;
        if (depth == levels.size())
            levels.emplace_back();
        level_t& level = levels[depth++];
        level.isArray = isArray;
        level.elements = 0;
        level.member.clear();
        level.names.clear();
        level.listOf = listOf;
        return true;
    }

    bool endContainer()
    {
        --depth;
        if (!open.empty()) {
            open.pop_back();
            if (open.empty())
                recordEnds();
        }
        return true;
    }

    // The record just read, the element levels[1].elements - 1 of its kind's list.
    void recordEnds()
    {
        const vpdTableInfo_t& table = *levels[1].listOf;
        if (!builder.rejects(table))
            builder.take(table, levels[1].elements - 1,
                         [this](const auto& list, const std::string& where, bool verbatim) {
                             return recordFromJson(list, record, where, verbatim);
                         });
    }

    static chassisVPD recordFromJson(const std::vector<chassisVPD>&, const json& value, const std::string& where,
                                     bool verbatim)
    {
        return chassisFromJson(value, where, verbatim);
    }

    static bpaVPD recordFromJson(const std::vector<bpaVPD>&, const json& value, const std::string& where, bool verbatim)
    {
        return bpaFromJson(value, where, verbatim);
    }

    static smaVPD recordFromJson(const std::vector<smaVPD>&, const json& value, const std::string& where, bool verbatim)
    {
        return smaFromJson(value, where, verbatim);
    }

    // Where the parser stands in the document, named as a record's field is ("sma[3].loc_id.frame").
    std::string path() const
    {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            const level_t& l = levels[i];
            if (l.isArray)
                text += "[" + std::to_string(l.elements - 1) + "]";
            else
                text += (text.empty() ? "" : ".") + l.member;
        }
        return text;
    }

    inventoryBuilder builder;
    std::vector<level_t> levels;  // the open objects and lists, the first depth of them
    std::size_t depth = 0;
    bool topIsObject = true;
    json record;              // the record being gathered
    std::vector<json*> open;  // its objects and lists not yet ended, outermost first
};

}  // namespace

fabric_t inventoryFromJsonEvents(const std::string& document, bool verbatim)
{
    inventoryReader reader(verbatim);
    json::sax_parse(document, &reader);
    return reader.result();
}

#ifndef VPDTOOL_SIMDJSON
fabric_t inventoryFromJson(const std::string& document, bool verbatim)
{
    return inventoryFromJsonEvents(document, verbatim);
}
#endif

}  // namespace vpdtool
