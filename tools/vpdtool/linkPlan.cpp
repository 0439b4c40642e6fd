/*
 * Turns links into JSON, reads a cabling plan back from JSON, and compares such a plan with the
 * links found in the fabric. planFromJson checks each entry, then hands it to planCollector::take,
 * which refuses a second use of an SMA or of a riser port. comparePlan relies on integer keys made
 * from locations to match plan and fabric, and gives findings that the functions after it print as
 * lines, a summary or JSON. Errors in a plan are thrown as inputError with the path of the member,
 * such as "links[2].riser.port".
 */
#include "linkPlan.h"

#include <unordered_map>
#include <unordered_set>

namespace vpdtool {

namespace {

// The SMA key sits above bit 24 and the riser key below it, so the riser key must stay under 2^24
// for pairs to remain distinct. SMA key 5 and riser key 3 give 5 * 16777216 + 3 = 83886083. The
// port is left out, so a pair matches whatever its port.
std::uint64_t pairKey(const planLink_t& link)
{
    return static_cast<std::uint64_t>(smaKeyOf(link.sma)) << 24 | riserKeyOf(link.chassis, link.index);
}

// hasPort is not carried over: pairKey ignores the port, and the other callers pass confirmed
// links only.
planLink_t planLinkOf(const link_t& link)
{
    return planLink_t{link.sma, link.chassis, link.index, link.port};
}

json riserToJson(const loc_id_t& chassis, unsigned int index, bool hasPort, int port)
{
    json riser;
    riser["chassis"] = toJson(chassis);
    riser["index"] = index;
    // An unknown port is written as null, so the member is there in either case.
    riser["port"] = hasPort ? json(port) : json(nullptr);
    return riser;
}

// Returns a reference into object, which must outlive its use.
const json& requiredMember(const json& object, const char* name, const std::string& where)
{
    const auto it = object.find(name);
    if (it == object.end())
        throw inputError(where + "." + name, "is missing");
    return *it;
}

// Checks only that no other member is there, so that a misspelt name is reported, not ignored.
// Whether a member is missing is left to requiredMember.
void requireMembers(const json& value, const std::string& where, std::initializer_list<const char*> known)
{
    if (!value.is_object())
        throw inputError(where, "must be a JSON object");
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool isKnown = false;
        for (const char* name : known)
            isKnown = isKnown || it.key() == name;
        if (!isKnown)
            throw inputError(where + "." + it.key(), "is no member of a plan link");
    }
}

// A location of the given type; left out, the type is that one.
loc_id_t typedLocation(const json& value, const std::string& where, dev_type_t type)
{
    loc_id_t id = locationFromJson(value, where);
    // The JSON is asked, not the id, because the id alone does not tell a type that was left out
    // from one that was given.
    if (value.find("type") == value.end())
        id.setType(static_cast<unsigned int>(type));
    if (id.getType() != static_cast<unsigned int>(type))
        throw inputError(where + ".type", "must be " + deviceTypeName(type));
    return id;
}

long long wholeNumber(const json& value, const std::string& where, long long low, long long high)
{
    // The JSON library keeps a number without a minus sign as unsigned, and this branch compares
    // it with high only. Callers must therefore pass a low of 0 or less and a high that is not
    // negative. For a port, 5000000000 is above 2147483647 and falls through to the throw; so does
    // 2.0, which is no integer to the library.
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        if (number <= static_cast<unsigned long long>(high))
            return static_cast<long long>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<long long>();
        if (number >= low && number <= high)
            return number;
    }
    throw inputError(where, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
}

planLink_t planLinkFromJson(const json& entry, const std::string& where)
{
    // "state" is allowed here but not read: planFromJson has already judged it.
    requireMembers(entry, where, {"state", "sma", "riser"});
    planLink_t link{};
    link.sma = typedLocation(requiredMember(entry, "sma", where), where + ".sma", SMA);
    const std::string riserPath = where + ".riser";
    const json& riser = requiredMember(entry, "riser", where);
    requireMembers(riser, riserPath, {"chassis", "index", "port"});
    link.chassis = typedLocation(requiredMember(riser, "chassis", riserPath), riserPath + ".chassis", CHASSIS);
    // Whatever chip the plan gives for a chassis is dropped, so it cannot make two spellings of
    // one chassis differ.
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
    // A neighbour of another type is described by the first location in named, which must not be
    // empty, and gets none of the members below.
    if (link.state == LINK_OTHER) {
        out["neighbor"] = toJson(link.named.front());
        return out;
    }
    // A confirmed link gets no further members, since requireMembers would refuse them when the
    // output is read back as a plan.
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
    // The array is made first so that no links give [], which planFromJson accepts as an empty
    // plan.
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
    } catch (const json::parse_error& e) {
        const std::string what = e.what();
        // The library's message starts with a tag such as "[json.exception.parse_error.101] "; the
        // text after the first "] " is kept, or the whole message if there is none.
        const std::size_t tagEnd = what.find("] ");
        throw inputError("", tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
    }
    if (!parsed.is_object() || parsed.size() != 1 || !parsed.contains("links") || !parsed["links"].is_array())
        throw inputError("", "a plan is a JSON object with one member, \"links\", a list of links");
    planCollector plan;
    const json& entries = parsed["links"];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string where = "links[" + std::to_string(i) + "]";
        const json& entry = entries[i];
        // An entry that is no object passes by the state checks and is refused by
        // planLinkFromJson, which names its place.
        const auto state = entry.is_object() ? entry.find("state") : entry.end();
        if (entry.is_object() && state != entry.end()) {
            // Skipped before its other members are checked, so a saved list of links can serve as
            // a plan. Skipped entries still count in i, and places in messages match the document.
            if (*state == "other")
                continue;
            if (*state != "confirmed")
                throw inputError(where + ".state", "a plan holds confirmed links only, not " + state->dump());
        }
        const planLink_t link = planLinkFromJson(entry, where);
        const char* part = nullptr;
        std::size_t earlier = 0;
        if (!plan.take(link, i, part, earlier))
            throw inputError(where + "." + part,
                             planCollector::repeatText(link, part, "links[" + std::to_string(earlier) + "]"));
    }
    return plan.links;
}

// On a repeat, part says which end is taken already and earlier gives the position of the link
// that took it; on success both are left alone. If links 0 and 2 name one SMA, taking link 2 gives
// "sma" and 0.
bool planCollector::take(const planLink_t& link, std::size_t position, const char*& part, std::size_t& earlier)
{
    const auto sma = smaAt.emplace(smaKeyOf(link.sma), position);
    if (!sma.second) {
        part = "sma";
        earlier = sma.first->second;
        return false;
    }
    // The port goes through uint32_t because a negative one would otherwise be sign-extended over
    // the riser key: -1 must fill the low 32 bits only.
    const std::uint64_t port =
        static_cast<std::uint64_t>(riserKeyOf(link.chassis, link.index)) << 32 | static_cast<std::uint32_t>(link.port);
    const auto riser = portAt.emplace(port, position);
    if (!riser.second) {
        // Takes back the SMA entered above. Otherwise a later link with this SMA would be called a
        // repeat of a link that was never taken.
        smaAt.erase(sma.first);
        part = "riser";
        earlier = riser.first->second;
        return false;
    }
    links.push_back(link);
    return true;
}

std::string planCollector::repeatText(const planLink_t& link, const std::string& part, const std::string& earlierPlace)
{
    if (part == "sma")
        return describeSma(link.sma) + " is planned in " + earlierPlace + " too; an SMA has one cable";
    return describeRiser(link.chassis, link.index) + " port " + std::to_string(link.port) + " is planned in " +
           earlierPlace + " too";
}

// Each planned link ends as exactly one of as planned, miswired or missing, so 10 planned links
// may split into 7, 1 and 2; extra links come on top. The maps hold pointers into links, and the
// last pass looks the same addresses up in explained.
planComparison_t comparePlan(const std::vector<planLink_t>& plan, const std::vector<link_t>& links)
{
    std::unordered_map<std::uint32_t, const link_t*> confirmedBySma;
    std::unordered_map<std::uint32_t, std::vector<const link_t*>> confirmedByRiser;
    std::unordered_map<std::uint64_t, linkState_t> unconfirmed;
    for (const link_t& link : links) {
        if (link.state == LINK_CONFIRMED) {
            confirmedBySma.emplace(smaKeyOf(link.sma), &link);
            confirmedByRiser[riserKeyOf(link.chassis, link.index)].push_back(&link);
        } else if (link.state != LINK_OTHER) {
            unconfirmed.emplace(pairKey(planLinkOf(link)), link.state);
        }
    }
    // Collected in full before the comparison, since the search by riser must also know the SMAs
    // that come later in the plan.
    std::unordered_set<std::uint32_t> plannedSma;
    for (const planLink_t& p : plan)
        plannedSma.insert(smaKeyOf(p.sma));

    planComparison_t result{plan.size(), 0, {}};
    std::vector<planFinding_t> missing, miswired, extra;
    std::unordered_set<const link_t*> explained;
    for (const planLink_t& p : plan) {
        const auto bySma = confirmedBySma.find(smaKeyOf(p.sma));
        // An SMA with a confirmed link is settled by that link alone: another riser or another
        // port makes it miswired.
        if (bySma != confirmedBySma.end()) {
            const link_t& f = *bySma->second;
            if (riserKeyOf(f.chassis, f.index) == riserKeyOf(p.chassis, p.index) && f.port == p.port)
                ++result.asPlanned;
            else
                miswired.push_back(planFinding_t{PLAN_MISWIRED, p, planLinkOf(f), false, LINK_CONFIRMED});
            continue;
        }
        // The riser may be cabled to an SMA that the plan does not name.
        const link_t* instead = nullptr;
        const auto byRiser = confirmedByRiser.find(riserKeyOf(p.chassis, p.index));
        if (byRiser != confirmedByRiser.end())
            for (const link_t* f : byRiser->second)
                if (instead == nullptr && plannedSma.count(smaKeyOf(f->sma)) == 0 && explained.count(f) == 0)
                    instead = f;
        if (instead != nullptr) {
            explained.insert(instead);
            miswired.push_back(planFinding_t{PLAN_MISWIRED, p, planLinkOf(*instead), false, LINK_CONFIRMED});
            continue;
        }
        // The planned pair may still be in the fabric as a link that is not confirmed. seenState
        // means something only when seen is true; LINK_CONFIRMED just fills the field.
        const auto seen = unconfirmed.find(pairKey(p));
        missing.push_back(planFinding_t{PLAN_MISSING, p, planLink_t{}, seen != unconfirmed.end(),
                                        seen != unconfirmed.end() ? seen->second : LINK_CONFIRMED});
    }
    for (const link_t& link : links)
        if (link.state == LINK_CONFIRMED && plannedSma.count(smaKeyOf(link.sma)) == 0 && explained.count(&link) == 0)
            extra.push_back(planFinding_t{PLAN_EXTRA, planLink_t{}, planLinkOf(link), false, LINK_CONFIRMED});
    for (const std::vector<planFinding_t>* part : {&missing, &miswired, &extra})
        result.findings.insert(result.findings.end(), part->begin(), part->end());
    return result;
}

const char* planOutcomeName(planOutcome_t outcome)
{
    // Indexed by the enum value, so the order must be that of planOutcome_t; the counts in
    // planSummaryLine depend on the values 0 to 2 too.
    static const char* const NAMES[] = {"missing", "miswired", "extra"};
    return NAMES[outcome];
}

std::string planLinkText(const planLink_t& link)
{
    return describeSma(link.sma) + " -- " + describeRiser(link.chassis, link.index) + " port " +
           std::to_string(link.port);
}

std::string planFindingLine(const planFinding_t& finding)
{
    std::string line = planOutcomeName(finding.outcome);
    // Pads the name to a column of 10: "extra" gets 5 spaces and "miswired" 2. A name longer than
    // 10 would be cut.
    line.resize(10, ' ');
    switch (finding.outcome) {
    case PLAN_MISSING:
        return line + planLinkText(finding.planned) +
               (finding.seen ? std::string(" (in the fabric: ") + linkStateName(finding.seenState) + ")" : "");
    case PLAN_MISWIRED:
        return line + planLinkText(finding.planned) + ": cabled " + planLinkText(finding.found);
    default:
        return line + planLinkText(finding.found);
    }
}

std::string planSummaryLine(const planComparison_t& comparison)
{
    std::size_t of[3] = {0, 0, 0};
    for (const planFinding_t& f : comparison.findings)
        ++of[f.outcome];
    // The semicolon sets extra apart, as it is no share of the planned links: "plan: 1 link, 0 as
    // planned, 1 missing, 0 miswired; 0 extra".
    return "plan: " + std::to_string(comparison.planned) + (comparison.planned == 1 ? " link, " : " links, ") +
           std::to_string(comparison.asPlanned) + " as planned, " + std::to_string(of[PLAN_MISSING]) + " missing, " +
           std::to_string(of[PLAN_MISWIRED]) + " miswired; " + std::to_string(of[PLAN_EXTRA]) + " extra";
}

json planComparisonToJson(const planComparison_t& comparison)
{
    json out;
    out["planned"] = comparison.planned;
    out["as_planned"] = comparison.asPlanned;
    // All three lists are made beforehand, so one without findings is written as [] and not left
    // out.
    out["missing"] = json::array();
    out["miswired"] = json::array();
    out["extra"] = json::array();
    for (const planFinding_t& f : comparison.findings) {
        if (f.outcome == PLAN_MISSING) {
            json entry = planLinkToJson(f.planned);
            if (f.seen)
                entry["fabric_state"] = linkStateName(f.seenState);
            out["missing"].push_back(entry);
        } else if (f.outcome == PLAN_MISWIRED) {
            json entry;
            entry["planned"] = planLinkToJson(f.planned);
            entry["found"] = planLinkToJson(f.found);
            out["miswired"].push_back(entry);
        } else {
            out["extra"].push_back(planLinkToJson(f.found));
        }
    }
    return out;
}

}  // namespace vpdtool
