#include "fabricDiff.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>

#include "recordFields.h"

namespace vpdtool {

namespace {

const std::size_t NONE = static_cast<std::size_t>(-1);

// A slot of one side: its record and its index among the record's FRU slots.
struct slotRef_t {
    std::size_t record;
    std::size_t slot;
};

// One generation, indexed for the comparison.
struct side_t {
    std::vector<recordFields_t> records;
    std::vector<std::uint64_t> identities;                // per record
    std::unordered_map<std::uint64_t, std::size_t> byId;  // identity -> record
    std::vector<std::vector<std::string>> serials;        // per record, per FRU slot
    std::vector<std::vector<bool>> matched;               // per record, per FRU slot: its part is accounted for
    std::unordered_map<std::string, std::vector<slotRef_t>> bySerial;  // in file order

    explicit side_t(const fabric_t& fabric) : records(fieldsOf(fabric))
    {
        // How many records of a key came before: the n-th of a key pairs with the n-th.
        std::unordered_map<std::uint64_t, std::uint32_t> occurrences;
        serials.resize(records.size());
        matched.resize(records.size());
        for (std::size_t r = 0; r < records.size(); ++r) {
            const recordFields_t& record = records[r];
            const std::uint64_t key = static_cast<std::uint64_t>(vpdTableIndex(*record.table)) << 56 |
                                      vpdRecordKey(*record.table, record.location);
            const std::uint32_t occurrence = occurrences[key]++;
            const std::uint64_t identity = key | static_cast<std::uint64_t>(occurrence & 0xFFFFFFu) << 32;
            identities.push_back(identity);
            byId.emplace(identity, r);
            for (std::size_t s = 0; s < record.frus.size(); ++s) {
                serials[r].push_back(record.frus[s].serial());
                if (!serials[r].back().empty())
                    bySerial[serials[r].back()].push_back({r, s});
            }
            matched[r].assign(record.frus.size(), false);
        }
    }

    bool holdsPart(std::size_t record, std::size_t slot) const
    {
        return record != NONE && !serials[record][slot].empty();
    }
};

changeValue_t fruValue(const fru_stanza& fru)
{
    changeValue_t v;
    v.kind = changeValue_t::FRU;
    v.fru = fru;
    return v;
}

changeValue_t mtmsValue(const mtms& m)
{
    changeValue_t v;
    v.kind = changeValue_t::MTMS;
    v.typeModelSerial = m;
    return v;
}

changeValue_t locationValue(const loc_id_t& id)
{
    changeValue_t v;
    v.kind = changeValue_t::LOCATION;
    v.location = id;
    return v;
}

changeValue_t neighbourValue(const neighbourField_t& n)
{
    if (!n.isPort)
        return locationValue(n.location);
    changeValue_t v;
    v.kind = changeValue_t::PORT;
    v.port = n.port;
    return v;
}

changeValue_t textValue(const std::string& text)
{
    changeValue_t v;
    v.kind = changeValue_t::TEXT;
    v.text = text;
    return v;
}

// The place of a change in the order of the output: frame, the CECs before the
// BPAs and the switch chassis, cage, chip, the record, and the field in it.
typedef std::tuple<unsigned int, int, unsigned int, unsigned int, std::uint64_t, std::size_t> changeOrder_t;

// Field order in a record: location, type-model-serial, FRU slots, neighbours, timestamp.
const std::size_t ORDER_LOCATION = 0, ORDER_MTMS = 1, ORDER_FRU = 2, ORDER_NEIGHBOUR = 1000, ORDER_TIMESTAMP = 100000;

int tableRank(const vpdTableInfo_t& table)
{
    return table.table == SMA_TABLE ? 0 : table.table == BPA_TABLE ? 1 : 2;
}

class differ {
public:
    differ(const fabric_t& beforeFabric, const fabric_t& afterFabric, const diffOptions_t& diffOptions)
        : before(beforeFabric), after(afterFabric), options(diffOptions)
    {
        partnerOfAfter.assign(after.records.size(), NONE);
        partnerOfBefore.assign(before.records.size(), NONE);
        for (std::size_t r = 0; r < after.records.size(); ++r) {
            const auto it = before.byId.find(after.identities[r]);
            if (it != before.byId.end()) {
                partnerOfAfter[r] = it->second;
                partnerOfBefore[it->second] = r;
            }
        }
    }

    std::vector<fabricChange_t> changes()
    {
        matchPartsInPlace();
        placePartsNowElsewhere();
        removeLostParts();
        compareRecordFields();
        std::stable_sort(found.begin(), found.end(),
                         [](const ordered_t& a, const ordered_t& b) { return a.order < b.order; });
        std::vector<fabricChange_t> result;
        result.reserve(found.size());
        for (ordered_t& o : found)
            result.push_back(std::move(o.change));
        return result;
    }

private:
    struct ordered_t {
        changeOrder_t order;
        fabricChange_t change;
    };

    // A serial at the same slot of the same record in both: the same part, in place.
    void matchPartsInPlace()
    {
        for (std::size_t r = 0; r < after.records.size(); ++r) {
            const std::size_t p = partnerOfAfter[r];
            if (p == NONE)
                continue;
            for (std::size_t s = 0; s < after.serials[r].size(); ++s)
                if (after.holdsPart(r, s) && after.serials[r][s] == before.serials[p][s]) {
                    after.matched[r][s] = true;
                    before.matched[p][s] = true;
                }
        }
    }

    // A part that is not where it was: moved from another slot, or new (replaced, added).
    void placePartsNowElsewhere()
    {
        for (std::size_t r = 0; r < after.records.size(); ++r) {
            const recordFields_t& record = after.records[r];
            const std::size_t p = partnerOfAfter[r];
            for (std::size_t s = 0; s < record.frus.size(); ++s) {
                if (!after.holdsPart(r, s) || after.matched[r][s])
                    continue;
                fabricChange_t c{
                    CHANGE_ADDED, place(record, record.frus[s].name), {}, fruValue(record.frus[s].fru), {}, {}};
                if (before.holdsPart(p, s))
                    c.before = fruValue(before.records[p].frus[s].fru);
                const auto earlier = before.bySerial.find(after.serials[r][s]);
                if (earlier != before.bySerial.end()) {
                    c.change = CHANGE_MOVED;
                    const slotRef_t from = takeSlotOf(earlier->second);
                    const recordFields_t& origin = before.records[from.record];
                    c.from = place(origin, origin.frus[from.slot].name);
                } else if (c.before.kind != changeValue_t::NONE) {
                    c.change = CHANGE_REPLACED;
                }
                add(record, r, ORDER_FRU + s, std::move(c));
            }
        }
    }

    // The first slot of the serial whose part is not accounted for yet, which it
    // now is; or, when all are, the first: a serial now in more slots than before.
    slotRef_t takeSlotOf(const std::vector<slotRef_t>& slots)
    {
        for (const slotRef_t& ref : slots)
            if (!before.matched[ref.record][ref.slot]) {
                before.matched[ref.record][ref.slot] = true;
                return ref;
            }
        return slots.front();
    }

    // A part that was in a slot and is in none now, while its slot holds no other.
    void removeLostParts()
    {
        for (std::size_t r = 0; r < before.records.size(); ++r) {
            const recordFields_t& record = before.records[r];
            const std::size_t a = partnerOfBefore[r];
            for (std::size_t s = 0; s < record.frus.size(); ++s) {
                if (!before.holdsPart(r, s) || before.matched[r][s] || after.holdsPart(a, s))
                    continue;  // in place, moved, or its slot has another part (replaced, moved there)
                fabricChange_t c{
                    CHANGE_REMOVED, place(record, record.frus[s].name), fruValue(record.frus[s].fru), {}, {}, {}};
                add(record, r, ORDER_FRU + s, std::move(c), true);
            }
        }
    }

    // The other fields of a record found in both: FRU data of a part in place,
    // type-model-serial, location, neighbours and, when asked for, the timestamp.
    void compareRecordFields()
    {
        for (std::size_t r = 0; r < after.records.size(); ++r) {
            const std::size_t p = partnerOfAfter[r];
            if (p == NONE)
                continue;
            const recordFields_t& now = after.records[r];
            const recordFields_t& was = before.records[p];
            compareLocations(r, now, was);
            compareMtms(r, now, was);
            for (std::size_t s = 0; s < now.frus.size(); ++s) {
                const bool samePart = after.matched[r][s] && after.serials[r][s] == before.serials[p][s];
                const bool noPartEither = !after.holdsPart(r, s) && !before.holdsPart(p, s);
                if (!samePart && !noPartEither)
                    continue;
                std::vector<std::string> fields = fruFieldsThatDiffer(was.frus[s].fru, now.frus[s].fru);
                if (!fields.empty())
                    add(now, r, ORDER_FRU + s,
                        {CHANGE_CHANGED,
                         place(now, now.frus[s].name),
                         fruValue(was.frus[s].fru),
                         fruValue(now.frus[s].fru),
                         {},
                         std::move(fields)});
            }
            for (std::size_t n = 0; n < now.neighbours.size(); ++n) {
                const neighbourField_t& a = now.neighbours[n];
                const neighbourField_t& b = was.neighbours[n];
                const bool same = a.isPort ? a.port == b.port : a.location.toInt() == b.location.toInt();
                if (!same)
                    add(now, r, ORDER_NEIGHBOUR + n,
                        {CHANGE_RECABLED, place(now, a.name), neighbourValue(b), neighbourValue(a), {}, {}});
            }
            if (options.timestamps && now.timestamp != was.timestamp)
                add(now, r, ORDER_TIMESTAMP,
                    {CHANGE_CHANGED,
                     place(now, "timestamp"),
                     textValue(was.timestamp),
                     textValue(now.timestamp),
                     {},
                     {}});
        }
    }

    // Network, plane and type are no part of a record's key, and may change under it.
    void compareLocations(std::size_t r, const recordFields_t& now, const recordFields_t& was)
    {
        std::vector<std::string> fields;
        if (now.location.getNetwork() != was.location.getNetwork())
            fields.emplace_back("network");
        if (now.location.getPlane() != was.location.getPlane())
            fields.emplace_back("plane");
        if (now.location.getType() != was.location.getType())
            fields.emplace_back("type");
        if (!fields.empty())
            add(now, r, ORDER_LOCATION,
                {CHANGE_CHANGED,
                 place(now, "loc_id"),
                 locationValue(was.location),
                 locationValue(now.location),
                 {},
                 std::move(fields)});
    }

    void compareMtms(std::size_t r, const recordFields_t& now, const recordFields_t& was)
    {
        std::vector<std::string> fields;
        if (!vpdText::boundedEqual(now.typeModelSerial.getTM(), was.typeModelSerial.getTM(), mtms::TM_CAP))
            fields.emplace_back("tm");
        if (!vpdText::boundedEqual(now.typeModelSerial.getSE(), was.typeModelSerial.getSE(), mtms::SE_CAP))
            fields.emplace_back("se");
        if (!fields.empty())
            add(now, r, ORDER_MTMS,
                {CHANGE_CHANGED,
                 place(now, now.mtmsName),
                 mtmsValue(was.typeModelSerial),
                 mtmsValue(now.typeModelSerial),
                 {},
                 std::move(fields)});
    }

    static slotPlace_t place(const recordFields_t& record, const char* slot)
    {
        return {record.table, record.location, slot};
    }

    void add(const recordFields_t& record, std::size_t index, std::size_t field, fabricChange_t&& change,
             bool ofBefore = false)
    {
        const loc_id_t& id = record.location;
        const std::uint64_t identity = ofBefore ? before.identities[index] : after.identities[index];
        found.push_back({changeOrder_t(id.getFrame(), tableRank(*record.table), id.getCage(),
                                       record.table->keyHasChip ? id.getChip() : 0, identity, field),
                         std::move(change)});
    }

    side_t before;
    side_t after;
    const diffOptions_t& options;
    std::vector<std::size_t> partnerOfAfter;   // the record of before with the same identity, or NONE
    std::vector<std::size_t> partnerOfBefore;  // the record of after with the same identity, or NONE
    std::vector<ordered_t> found;
};

}  // namespace

const char* changeKindName(changeKind_t kind)
{
    switch (kind) {
    case CHANGE_REPLACED:
        return "replaced";
    case CHANGE_MOVED:
        return "moved";
    case CHANGE_ADDED:
        return "added";
    case CHANGE_REMOVED:
        return "removed";
    case CHANGE_CHANGED:
        return "changed";
    case CHANGE_RECABLED:
        return "recabled";
    }
    return "changed";
}

std::vector<fabricChange_t> diffFabrics(const fabric_t& before, const fabric_t& after, const diffOptions_t& options)
{
    return differ(before, after, options).changes();
}

}  // namespace vpdtool
