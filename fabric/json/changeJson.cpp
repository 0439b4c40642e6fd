/*
 * Turns fabric changes into JSON objects that carry the same members whatever the kind of change.
 * toJson builds one, with valueJson for either side of the change and placeJson for a slot's
 * address, and changesToJson gathers them under one key in the order given.
 */
#include "changeJson.h"

namespace vpdtool {

namespace {

json valueJson(const changeValue_t& value)
{
    switch (value.kind) {
    case changeValue_t::FRU:
        return toJson(value.fru);
    case changeValue_t::MTMS:
        return toJson(value.typeModelSerial);
    case changeValue_t::LOCATION:
        return toJson(value.location);
    case changeValue_t::PORT:
        return value.port;
    case changeValue_t::TEXT:
        return value.text;
    case changeValue_t::NONE:
        break;
    }
    return nullptr;
}

json placeJson(const slotPlace_t& place)
{
    json out;
    out["table"] = place.table->kind;
    out["loc_id"] = toJson(place.location);
    out["slot"] = place.slot;
    return out;
}

}  // namespace

json toJson(const fabricChange_t& change)
{
    json out = {{"change", changeKindName(change.change)}};
    // The place's members are lifted into the change itself rather than nested. placeJson reads
    // through the table pointer unchecked, so change.place.table must not be null, while
    // change.from is tested first.
    const json where = placeJson(change.place);
    for (auto it = where.begin(); it != where.end(); ++it)
        out[it.key()] = *it;
    out["before"] = valueJson(change.before);
    out["after"] = valueJson(change.after);
    out["from"] = change.from.table != nullptr ? placeJson(change.from) : json(nullptr);
    out["fields"] = change.change == CHANGE_CHANGED ? json(change.fields) : json(nullptr);
    return out;
}

json changesToJson(const std::vector<fabricChange_t>& changes)
{
    json list = json::array();
    for (const fabricChange_t& change : changes)
        list.push_back(toJson(change));
    return {{"changes", std::move(list)}};
}

}  // namespace vpdtool
