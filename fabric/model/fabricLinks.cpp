/*
 * Joins what the SMA records and the risers of the chassis records say about each other into one
 * list of links, and puts links and counts into words. linkJoin does the work in its constructor:
 * it indexes both tables by key, collects the claims of either end under one entry per pair of SMA
 * and riser, and only then settles each state and sorts. The text functions below work on the
 * finished links alone, so joinLinks comes first, then countLinks, then linksText.
 */
#include "fabricLinks.h"

#include <algorithm>
#include <unordered_map>

#include "deviceTypes.h"
#include "locationKeys.h"

namespace vpdtool {

namespace {

bool namesNothing(const loc_id_t& id)
{
    return id.toInt() == 0;
}

// The first record of each key, by key.
template <typename Record>
std::unordered_map<std::uint32_t, const Record*> firstByKey(const std::vector<Record>& records,
                                                            std::uint32_t (*key)(const loc_id_t&))
{
    // emplace keeps an entry that is already there, so of several records with one key the first
    // in file order wins. The values point into records, which must stay in place while the map is
    // used.
    std::unordered_map<std::uint32_t, const Record*> byKey;
    byKey.reserve(records.size());
    for (const Record& r : records)
        byKey.emplace(key(r.getLocid()), &r);
    return byKey;
}

template <typename Record>
const Record* find(const std::unordered_map<std::uint32_t, const Record*>& byKey, std::uint32_t key)
{
    const auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
}

link_t otherLink()
{
    link_t link{};
    link.state = LINK_OTHER;
    return link;
}

struct claims_t {
    bool sma;    // the SMA names the riser
    bool riser;  // the riser names the SMA
};

// Builds the links in the order they are found: each SMA's claim in file order,
// then the claims of risers that no SMA made.
class linkJoin {
public:
    linkJoin(const std::vector<smaVPD>& sma, const std::vector<chassisVPD>& chassis)
        : smaRecords(firstByKey(sma, smaKeyOf)), chassisRecords(firstByKey(chassis, chassisKeyOf))
    {
        links.reserve(sma.size() + chassis.size() * chassisVPD::RISERS);
        claims.reserve(sma.size() + chassis.size() * chassisVPD::RISERS);
        pairs.reserve(sma.size() + chassis.size() * chassisVPD::RISERS);
        // A record that repeats an earlier key is not the one the map points to, and its claims
        // are left out. The same holds for the chassis below.
        for (const smaVPD& s : sma)
            if (find(smaRecords, smaKeyOf(s.getLocid())) == &s)
                addSmaClaim(s);
        for (const chassisVPD& c : chassis)
            if (find(chassisRecords, chassisKeyOf(c.getLocid())) == &c)
                for (int i = 0; i < chassisVPD::RISERS; ++i)
                    addRiserClaims(c, i);
        // One end's silence is known only after both tables have been read, so no state is settled
        // before this point.
        for (std::size_t i = 0; i < links.size(); ++i)
            if (links[i].state != LINK_OTHER)
                settle(links[i], claims[i]);
        // Sorting moves the links away from the indices that claims and pairs hold, so it has to
        // come last. Being stable, it keeps the order of finding within a state.
        std::stable_sort(links.begin(), links.end(),
                         [](const link_t& a, const link_t& b) { return a.state < b.state; });
    }

    std::vector<link_t> links;

private:
    void addSmaClaim(const smaVPD& s)
    {
        const loc_id_t n = s.getNeighborid();
        if (namesNothing(n))
            return;
        // A neighbour of another type is not matched with a record: it becomes a link with one
        // end, set apart as LINK_OTHER.
        if (n.getType() != RISER) {
            link_t link = otherLink();
            link.sma = s.getLocid();
            link.hasSma = true;
            link.named.push_back(n);
            addOther(link);
            return;
        }
        // In a neighbour of type RISER the chip number is the index of the riser in its chassis.
        // The reference below is taken after linkOf, whose push_back may move the links.
        const std::size_t at = linkOf(smaKeyOf(s.getLocid()), riserKeyOf(n, n.getChip()));
        link_t& link = links[at];
        link.sma = s.getLocid();
        const chassisVPD* c = find(chassisRecords, chassisKeyOf(n));
        // Without a chassis record the place is built from the SMA's own field, so that the link
        // can still be described; settle repeats the lookup and marks it dangling.
        link.chassis = c != nullptr ? c->getLocid()
                                    : loc_id_t(n.getNetwork(), n.getPlane(), CHASSIS, n.getFrame(), n.getCage(), 0);
        link.index = n.getChip();
        claims[at].sma = true;
    }

    void addRiserClaims(const chassisVPD& c, int index)
    {
        riser_vpd_t r{};
        c.getRiserStruct(r, index);
        addRiserClaim(c, index, r.nbr1, r.port1);
        addRiserClaim(c, index, r.nbr2, r.port2);
    }

    void addRiserClaim(const chassisVPD& c, int index, const loc_id_t& n, int port)
    {
        if (namesNothing(n))
            return;
        const loc_id_t where = c.getLocid();
        if (n.getType() != SMA) {
            link_t link = otherLink();
            link.chassis = where;
            link.hasRiser = true;
            link.index = static_cast<unsigned int>(index);
            link.hasPort = true;
            link.port = port;
            link.named.push_back(n);
            addOther(link);
            return;
        }
        const std::size_t at = linkOf(smaKeyOf(n), riserKeyOf(where, static_cast<unsigned int>(index)));
        if (claims[at].riser)
            return;  // the riser names the same SMA in both slots: the first slot's port holds
        link_t& link = links[at];
        // If the SMA made its claim, link.sma already holds its record's location. Otherwise the
        // record is looked up, and the riser's field serves when there is none.
        if (!claims[at].sma) {
            const smaVPD* s = find(smaRecords, smaKeyOf(n));
            link.sma = s != nullptr ? s->getLocid() : n;
        }
        link.chassis = where;
        link.index = static_cast<unsigned int>(index);
        link.hasPort = true;
        link.port = port;
        claims[at].riser = true;
    }

    void addOther(const link_t& link)
    {
        links.push_back(link);
        claims.push_back(claims_t{false, false});
    }

    // The link of an SMA and a riser, made on first sight.
    std::size_t linkOf(std::uint32_t sma, std::uint32_t riser)
    {
        // For a known pair emplace changes nothing and returns the old entry; for a new one it
        // stores links.size(), the index that the push_back below fills.
        const auto found = pairs.emplace(linkKeyOf(sma, riser), links.size());
        if (found.second) {
            link_t link{};
            link.hasSma = true;
            link.hasRiser = true;
            links.push_back(link);
            claims.push_back(claims_t{false, false});
        }
        return found.first->second;
    }

    // The state of a link once both ends have had their say.
    void settle(link_t& link, const claims_t& claim)
    {
        if (claim.sma && claim.riser) {
            link.state = LINK_CONFIRMED;
            link.claim = BOTH_NAME;
            return;
        }
        // Just one end made the claim, so the other end's record decides. Say SMA A names riser 1,
        // which is empty, and riser 2 names A: the link of A and riser 1 is one-sided, that of A
        // and riser 2 conflicting, because A names riser 1.
        link.claim = claim.sma ? SMA_NAMES_RISER : RISER_NAMES_SMA;
        if (claim.sma) {
            const chassisVPD* c = find(chassisRecords, chassisKeyOf(link.chassis));
            if (c == nullptr) {
                link.state = LINK_DANGLING;
                return;
            }
            // This riser did not name the SMA, or the link would be confirmed, so whatever its two
            // slots hold contradicts the claim.
            riser_vpd_t r{};
            c->getRiserStruct(r, static_cast<int>(link.index));
            for (const loc_id_t& n : {r.nbr1, r.nbr2})
                if (!namesNothing(n))
                    link.named.push_back(n);
        } else {
            const smaVPD* s = find(smaRecords, smaKeyOf(link.sma));
            if (s == nullptr) {
                link.state = LINK_DANGLING;
                return;
            }
            if (!namesNothing(s->getNeighborid()))
                link.named.push_back(s->getNeighborid());
        }
        link.state = link.named.empty() ? LINK_ONE_SIDED : LINK_CONFLICTING;
    }

    std::unordered_map<std::uint32_t, const smaVPD*> smaRecords;
    std::unordered_map<std::uint32_t, const chassisVPD*> chassisRecords;
    std::unordered_map<std::uint64_t, std::size_t> pairs;  // link of an SMA and a riser, by linkKeyOf
    // Runs parallel to links: addOther and linkOf must extend both together.
    std::vector<claims_t> claims;                          // which ends named links[i]
};

std::string place(const loc_id_t& id, const char* last, unsigned int value)
{
    return "frame " + std::to_string(id.getFrame()) + " cage " + std::to_string(id.getCage()) + " " + last + " " +
           std::to_string(value);
}

}  // namespace

const char* linkStateName(linkState_t state)
{
    // Indexed by the value of the state, so the names must stand in the order of linkState_t.
    static const char* const NAMES[LINK_STATES] = {"one-sided", "conflicting", "dangling", "confirmed", "other"};
    return NAMES[state];
}

std::vector<link_t> joinLinks(const std::vector<smaVPD>& sma, const std::vector<chassisVPD>& chassis)
{
    return linkJoin(sma, chassis).links;
}

linkCounts_t countLinks(const std::vector<link_t>& links)
{
    linkCounts_t counts{};
    for (const link_t& link : links)
        ++counts.of[link.state];
    return counts;
}

// Neighbours of other types do not count against the result, and a fabric without links passes.
bool allConfirmed(const linkCounts_t& counts)
{
    return counts.of[LINK_ONE_SIDED] == 0 && counts.of[LINK_CONFLICTING] == 0 && counts.of[LINK_DANGLING] == 0;
}

std::string describeSma(const loc_id_t& sma)
{
    return "sma " + place(sma, "chip", sma.getChip());
}

std::string describeRiser(const loc_id_t& chassis, unsigned int index)
{
    return "chassis " + place(chassis, "riser", index);
}

std::string describeNamed(const loc_id_t& named)
{
    if (named.getType() == SMA)
        return describeSma(named);
    if (named.getType() == RISER)
        return describeRiser(named, named.getChip());
    return deviceTypeName(named.getType()) + " nwk " + std::to_string(named.getNetwork()) + " plane " +
           std::to_string(named.getPlane()) + " " + place(named, "chip", named.getChip());
}

std::string linkLine(const link_t& link)
{
    std::string line = linkStateName(link.state);
    // Pads the state to a column of 13 characters; the longest name, "conflicting", has 11, so
    // nothing is cut.
    line.resize(13, ' ');
    const std::string riser = link.hasRiser ? describeRiser(link.chassis, link.index) +
                                                  (link.hasPort ? " port " + std::to_string(link.port) : "")
                                            : "";
    // Such a link has one end only, and its claim put exactly one location into named, so front()
    // has something to return.
    if (link.state == LINK_OTHER)
        return line + (link.hasSma ? describeSma(link.sma) : riser) + " -- " + describeNamed(link.named.front());
    line += describeSma(link.sma) + " -- " + riser;
    const std::string problem = linkProblem(link);
    return problem.empty() ? line : line + ": " + problem;
}

// The text speaks of the end that did not make the claim. Confirmed and other links give an empty
// text, and linkLine then leaves out the colon.
std::string linkProblem(const link_t& link)
{
    const bool smaNames = link.claim == SMA_NAMES_RISER;
    switch (link.state) {
    case LINK_ONE_SIDED:
        return smaNames ? "the riser names nothing" : "the SMA names nothing";
    case LINK_CONFLICTING: {
        std::string text = smaNames ? "the riser names " : "the SMA names ";
        for (std::size_t i = 0; i < link.named.size(); ++i)
            text += (i == 0 ? "" : " and ") + describeNamed(link.named[i]);
        return text;
    }
    case LINK_DANGLING:
        return smaNames ? "no such switch chassis" : "no such SMA";
    default:
        return "";
    }
}

// The total leaves out LINK_OTHER, which is told separately: 2 confirmed, 1 dangling and 3 other
// give "3 links: 2 confirmed, 0 one-sided, 0 conflicting, 1 dangling; 3 neighbours of other
// types".
std::string summaryLine(const linkCounts_t& counts)
{
    std::size_t links = 0;
    for (int s = 0; s < LINK_STATES; ++s)
        if (s != LINK_OTHER)
            links += counts.of[s];
    std::string line = std::to_string(links) + (links == 1 ? " link: " : " links: ");
    // Confirmed links lead here, while the sorted list puts them behind the three problem states.
    const linkState_t order[] = {LINK_CONFIRMED, LINK_ONE_SIDED, LINK_CONFLICTING, LINK_DANGLING};
    for (std::size_t i = 0; i < 4; ++i)
        line += (i == 0 ? "" : ", ") + std::to_string(counts.of[order[i]]) + " " + linkStateName(order[i]);
    const std::size_t other = counts.of[LINK_OTHER];
    return line + "; " + std::to_string(other) + (other == 1 ? " neighbour" : " neighbours") + " of other types";
}

std::string linksText(const std::vector<link_t>& links, const linkCounts_t& counts)
{
    std::string text;
    for (const link_t& link : links)
        text += linkLine(link) + "\n";
    return text + summaryLine(counts) + "\n";
}

}  // namespace vpdtool
