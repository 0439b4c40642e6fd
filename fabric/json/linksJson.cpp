/*
 * Builds the JSON of links, plan links and plan comparisons, and reads a plan from JSON. A plan is
 * parsed whole and its outer form checked; then each entry that is not skipped goes through
 * planLinkFromJson, and a planCollector takes the link or refuses it as a repeat. The path of the
 * value at hand, such as links[2].riser.index, is passed down through the helpers, so that an
 * inputError names the exact member.
 */
#include "linksJson.h"

#include <unordered_map>

#include "deviceTypes.h"
#include "jsonReading.h"
#include "locationKeys.h"

namespace vpdtool {

namespace {

json riserToJson(const loc_id_t& chassis, unsigned int index, bool hasPort, int port)
{
    json riser;
    riser["chassis"] = toJson(chassis);
    riser["index"] = index;
    // The member is there in either case, null when no port is known.
    riser["port"] = hasPort ? json(port) : json(nullptr);
    return riser;
}

// The result refers into object, which must outlive it.
const json& requiredMember(const json& object, const char* name, const std::string& where)
{
    const auto it = object.find(name);
    if (it == object.end())
        throw inputError(where + "." + name, "is missing");
    return *it;
}

void requireMembers(const json& value, const std::string& where, std::initializer_list<const char*> known)
{
    if (!value.is_object())
        throw inputError(where, "must be a JSON object");
    // A misspelt optional member is thus a fault, not silently ignored.
    if (const std::string* unknown = unknownMember(value, known))
        throw inputError(where + "." + *unknown, "is no member of a plan link");
}

// A location of the given type; left out, the type is that one.
loc_id_t typedLocation(const json& value, const std::string& where, dev_type_t type)
{
    loc_id_t id = locationFromJson(value, where);
    // The JSON itself is asked whether a type was given: a missing one is filled in, while a given
    // one is kept and must match.
    if (value.find("type") == value.end())
        id.setType(static_cast<unsigned int>(type));
    if (id.getType() != static_cast<unsigned int>(type))
        throw inputError(where + ".type", "must be " + deviceTypeName(type));
    return id;
}

long long wholeNumber(const json& value, const std::string& where, long long low, long long high)
{
    const std::optional<long long> number = wholeNumberIn(value, low, high);
    if (!number)
        throw inputError(where, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return *number;
}

// state is allowed but not read, as planFromJson has already judged it. Members are checked in a
// fixed order, so of several faults the first in this order is told.
planLink_t planLinkFromJson(const json& entry, const std::string& where)
{
    requireMembers(entry, where, {"state", "sma", "riser"});
    planLink_t link{};
    link.sma = typedLocation(requiredMember(entry, "sma", where), where + ".sma", SMA);
    const std::string riserPath = where + ".riser";
    const json& riser = requiredMember(entry, "riser", where);
    requireMembers(riser, riserPath, {"chassis", "index", "port"});
    link.chassis = typedLocation(requiredMember(riser, "chassis", riserPath), riserPath + ".chassis", CHASSIS);
    // A chip given for the chassis is dropped, so that the same chassis written with different
    // chips is one location, with chip 0 as in the CSV reader.
    link.chassis.setChip(0);
    link.index = static_cast<unsigned int>(
        wholeNumber(requiredMember(riser, "index", riserPath), riserPath + ".index", 0, chassisVPD::RISERS - 1));
    link.port = static_cast<int>(
        wholeNumber(requiredMember(riser, "port", riserPath), riserPath + ".port", INT32_MIN, INT32_MAX));
    return link;
}

}  // namespace

json linkToJson(const link_t& link)
{
    json out;
    out["state"] = linkStateName(link.state);
    if (link.hasSma)
        out["sma"] = toJson(link.sma);
    if (link.hasRiser)
        out["riser"] = riserToJson(link.chassis, link.index, link.hasPort, link.port);
    // Returns early, so a link of this state gets neither named_by nor instead. named must not be
    // empty here, as front() of an empty vector is undefined.
    if (link.state == LINK_OTHER) {
        out["neighbor"] = toJson(link.named.front());
        return out;
    }
    if (link.state != LINK_CONFIRMED)
        out["named_by"] = link.claim == SMA_NAMES_RISER ? "sma" : "riser";
    if (link.state == LINK_CONFLICTING) {
        out["instead"] = json::array();
        for (const loc_id_t& named : link.named)
            out["instead"].push_back(toJson(named));
    }
    return out;
}

json linksToJson(const std::vector<link_t>& links)
{
    json document;
    // Set explicitly, so that no links give an empty list; a json value left untouched would be
    // written as null.
    document["links"] = json::array();
    for (const link_t& link : links)
        document["links"].push_back(linkToJson(link));
    return document;
}

json planLinkToJson(const planLink_t& link)
{
    json out;
    out["sma"] = toJson(link.sma);
    out["riser"] = riserToJson(link.chassis, link.index, true, link.port);
    return out;
}

std::vector<planLink_t> planFromJson(const std::string& document)
{
    json parsed;
    try {
        parsed = json::parse(document);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for any type
        throw parseErrorOf(e);
    }
    // Exactly one member is allowed, so a document with anything beside links is refused, not read
    // in part.
    if (!parsed.is_object() || parsed.size() != 1 || !parsed.contains("links") || !parsed["links"].is_array())
        throw inputError("", "a plan is a JSON object with one member, \"links\", a list of links");
    planCollector plan;
    const json& entries = parsed["links"];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string where = "links[" + std::to_string(i) + "]";
        const json& entry = entries[i];
        // An entry that is no object skips the state check and is refused in planLinkFromJson,
        // with its path.
        const auto state = entry.is_object() ? entry.find("state") : entry.end();
        if (entry.is_object() && state != entry.end()) {
            // Skipped before its members are checked, since the neighbor that linkToJson writes
            // for this state would be refused as unknown. A state that is no string equals neither
            // text, so 5 is refused below with "not 5".
            if (*state == "other")
                continue;
            if (*state != "confirmed")
                throw inputError(where + ".state", "a plan holds confirmed links only, not " + state->dump());
        }
        const planLink_t link = planLinkFromJson(entry, where);
        const char* part = nullptr;
        std::size_t earlier = 0;
        // The index in the document is recorded, not the position in the plan, so skipped entries
        // do not shift the place named for the earlier link.
        if (!plan.take(link, i, part, earlier))
            throw inputError(where + "." + part,
                             planCollector::repeatText(link, part, "links[" + std::to_string(earlier) + "]"));
    }
    return plan.links;
}

json planComparisonToJson(const planComparison_t& comparison)
{
    json out;
    out["planned_count"] = comparison.planned;
    out["as_planned_count"] = comparison.asPlanned;
    // All three lists are made first, so one without findings is written as [] and not left out.
    out["missing"] = json::array();
    out["miswired"] = json::array();
    out["extra"] = json::array();
    for (const planFinding_t& f : comparison.findings) {
        if (f.outcome == PLAN_MISSING) {
            json entry = planLinkToJson(f.planned);
            // A missing link carries a state only if the fabric showed something of it; without
            // one, nothing was seen.
            if (f.seen)
                entry["state"] = linkStateName(f.seenState);
            out["missing"].push_back(entry);
        } else if (f.outcome == PLAN_MISWIRED) {
            json entry;
            entry["planned"] = planLinkToJson(f.planned);
            entry["found"] = planLinkToJson(f.found);
            out["miswired"].push_back(entry);
        } else {
            // What is neither missing nor miswired counts as extra, and only its found side is
            // written.
            out["extra"].push_back(planLinkToJson(f.found));
        }
    }
    return out;
}

}  // namespace vpdtool
