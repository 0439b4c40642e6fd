// The inventory read with simdjson, which parses a large document several times
// faster than the parser's events of inventoryJson.cpp: the whole text is parsed at
// once, then each record is converted by the same checks as there
// (recordReading.h). A document that simdjson does not take (malformed, nested
// too deep, a number beyond 64 bits) is read again by the event reader, so that
// it is told exactly as before: the same first fault, in the same words.
#include "inventoryJson.h"

#include <simdjson.h>

#include <set>
#include <string_view>
#include <vector>

#include "inventoryBuilder.h"
#include "inventoryOnDemand.h"
#include "recordReading.h"

namespace vpdtool {

namespace {

using recordReading::fieldPath;
using simdjson::dom::element;
using simdjson::dom::element_type;

// The object or array of an element whose type was looked at: a copy of the
// small handle, which outlives the result that held it.
simdjson::dom::object objectOf(element value)
{
    return value.get_object().value_unsafe();
}

simdjson::dom::array arrayOf(element value)
{
    return value.get_array().value_unsafe();
}

// A value of simdjson's document as the record reading sees it.
class simdjsonValue {
public:
    simdjsonValue() = default;
    explicit simdjsonValue(element e) : value(e) {}

    bool isObject() const { return value.type() == element_type::OBJECT; }
    bool isArray() const { return value.type() == element_type::ARRAY; }
    bool isString() const { return value.type() == element_type::STRING; }
    bool isUnsigned() const
    {
        return value.type() == element_type::UINT64 ||
               (value.type() == element_type::INT64 && value.get_int64().value_unsafe() >= 0);
    }
    bool isInteger() const { return value.type() == element_type::UINT64 || value.type() == element_type::INT64; }
    unsigned long long asUnsigned() const
    {
        return value.type() == element_type::UINT64 ? value.get_uint64().value_unsafe()
                                                    : static_cast<unsigned long long>(value.get_int64().value_unsafe());
    }
    long long asInteger() const { return value.get_int64().value_unsafe(); }
    std::string_view asText() const { return value.get_string().value_unsafe(); }

    template <typename Each>
    void eachMember(Each each) const
    {
        for (const simdjson::dom::key_value_pair m : objectOf(value))
            each(m.key, simdjsonValue(m.value));
    }

    template <typename Each>
    void eachElement(Each each) const
    {
        for (const element e : arrayOf(value))
            each(simdjsonValue(e));
    }

private:
    element value;
};

// The place of a value while the document is looked through for a member given
// twice: the members and elements that lead to it, spelt out only for a message.
class placeStack {
public:
    void pushMember(std::string_view name) { steps.push_back({name, 0, false}); }
    void pushElement(std::size_t index) { steps.push_back({{}, index, true}); }
    void pop() { steps.pop_back(); }

    std::string text() const
    {
        std::string out;
        for (const step_t& s : steps)
            out += s.isElement ? "[" + std::to_string(s.index) + "]" : (out.empty() ? "" : ".") + std::string(s.member);
        return out;
    }

private:
    struct step_t {
        std::string_view member;
        std::size_t index;
        bool isElement;
    };
    std::vector<step_t> steps;
};

// The first member given twice in one object, in document order, at or below
// value (which stands at place); throws it as the event reader does.
void requireEachMemberOnce(element value, placeStack& place)
{
    if (value.type() == element_type::ARRAY) {
        std::size_t index = 0;
        for (const element e : arrayOf(value)) {
            place.pushElement(index++);
            requireEachMemberOnce(e, place);
            place.pop();
        }
        return;
    }
    if (value.type() != element_type::OBJECT)
        return;
    // An object of a record has a few members, looked through one by one; a
    // large object of a hostile document gets a set, so that it stays O(n log n).
    const std::size_t FEW = 16;
    std::vector<std::string_view> few;
    std::set<std::string_view> many;
    for (const simdjson::dom::key_value_pair m : objectOf(value)) {
        bool repeated = false;
        if (few.size() < FEW) {
            for (const std::string_view seen : few)
                repeated = repeated || seen == m.key;
            few.push_back(m.key);
            if (few.size() == FEW)
                many.insert(few.begin(), few.end());
        } else {
            repeated = !many.insert(m.key).second;
        }
        place.pushMember(m.key);
        if (repeated)
            throw inputError(place.text(), recordReading::GIVEN_TWICE);
        requireEachMemberOnce(m.value, place);
        place.pop();
    }
}

// Walks a parsed document in order and keeps its faults as the event reader
// tells them: a member given twice first (thrown where it stands), then the
// document's own form, then each kind in the order of the store's tables.
class documentWalker {
public:
    explicit documentWalker(bool asTheyStand) : builder(asTheyStand) {}

    fabric_t read(element document)
    {
        placeStack place;
        if (document.type() != element_type::OBJECT) {
            requireEachMemberOnce(document, place);
            throw inputError("", NO_INVENTORY);
        }
        std::vector<std::string_view> kinds;
        for (const simdjson::dom::key_value_pair m : objectOf(document)) {
            place.pushMember(m.key);
            for (const std::string_view seen : kinds)
                if (seen == m.key)
                    throw inputError(place.text(), recordReading::GIVEN_TWICE);
            kinds.push_back(m.key);
            readKind(m.key, m.value, place);
            place.pop();
        }
        return builder.result();
    }

private:
    void readKind(std::string_view kind, element list, placeStack& place)
    {
        const vpdTableInfo_t* table = tableOfKind(std::string(kind));
        if (table != nullptr)
            builder.kindNamed(*table);
        if (table == nullptr || list.type() != element_type::ARRAY) {
            if (table == nullptr)
                builder.unknownKind(std::string(kind));
            else
                builder.recordFault(*table, inputError(table->kind, NO_LIST));
            requireEachMemberOnce(list, place);
            return;
        }
        // simdjson counts a list's elements up to 2^24 - 1: room for them at once.
        builder.reserve(*table, arrayOf(list).size());
        std::size_t index = 0;
        for (const element record : arrayOf(list)) {
            place.pushElement(index);
            if (builder.rejects(*table))
                requireEachMemberOnce(record, place);  // only the JSON is still checked
            else
                take(*table, record, index, place);
            place.pop();
            ++index;
        }
    }

    void take(const vpdTableInfo_t& table, element record, std::size_t index, placeStack& place)
    {
        bool converted = true;
        builder.take(table, index, [&](const auto& list, const std::string& where, bool verbatim) {
            try {
                return recordReading::readRecord(list, simdjsonValue(record), fieldPath(where), verbatim);
            } catch (const inputError&) {
                converted = false;
                throw;
            }
        });
        // A member given twice anywhere in the record outranks what the conversion found.
        if (!converted)
            requireEachMemberOnce(record, place);
    }

    inventoryBuilder builder;
};

}  // namespace

fabric_t inventoryFromJson(const std::string& document, bool verbatim)
{
    // The common document in one forward pass; any other parsed whole, so that its fault is told.
    fabric_t plain;
    if (plainInventoryFromJson(document, verbatim, plain))
        return plain;
    simdjson::dom::parser parser;
    element parsed;
    if (parser.parse(document).get(parsed) != simdjson::SUCCESS)
        return inventoryFromJsonEvents(document, verbatim);
    return documentWalker(verbatim).read(parsed);
}

}  // namespace vpdtool
