/*
 * Runs a query over the records of a fabric or of the whole archive and collects the slots it
 * takes. Both forms of sightingsIn turn records into fields and pass them to sightingsOf. The
 * archive form also caches the result per distinct record and joins equal sightings of
 * neighbouring snapshots into runs, which it recognises by an identity string. It depends on
 * visiting the snapshots in ascending order.
 */
#include "partSightings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <tuple>

namespace vpdtool {

namespace {

recordFields_t fieldsOfBytes(const vpdTableInfo_t& table, const void* bytes)
{
    // The parameter is a fresh record of the wanted type, filled by memcpy so that bytes needs no
    // particular alignment. It must point to at least sizeof record bytes.
    const auto as = [bytes](auto record) {
        std::memcpy(static_cast<void*>(&record), bytes, sizeof record);
        return fieldsOf(record);
    };
    switch (table.table) {
    case SMA_TABLE:
        return as(smaVPD());
    case BPA_TABLE:
        return as(bpaVPD());
    default:
        return as(chassisVPD());
    }
}

// The sightings of one record, in field order.
void sightingsOf(const recordFields_t& record, const char* where, const slotQuery_t& query,
                 std::vector<sighting_t>& out)
{
    // An unset mtms is skipped, but fru is called without a test, so a query must set it: calling
    // an empty std::function throws.
    if (query.mtms && query.mtms(record))
        out.push_back({where, record.table, record.location, record.mtmsName, true, fru_stanza(),
                       record.typeModelSerial, 0, 0, 0});
    for (const fruSlot_t& slot : record.frus)
        if (query.fru(record, slot))
            out.push_back({where, record.table, record.location, slot.name, false, slot.fru, mtms(), 0, 0, 0});
}

// What makes two sightings of consecutive snapshots one: the place and what it held.
std::string identity(const sighting_t& s)
{
    // The slot name is part of the key, so a part that moves to another slot starts a new
    // sighting, as does a change in one of the fields below.
    std::string key = std::string(s.table->kind) + "|" + std::to_string(vpdRecordKey(*s.table, s.location)) + "|" +
                      std::to_string(s.location.toInt()) + "|" + s.slot + "|";
    if (s.isMtms)
        return key + fieldText(s.typeModelSerial.getTM(), mtms::TM_CAP) + "*" +
               fieldText(s.typeModelSerial.getSE(), mtms::SE_CAP);
    const fru_stanza& f = s.fru;
    return key + fieldText(f.getDS(), fru_stanza::DS_CAP) + "|" + fieldText(f.getPN(), fru_stanza::PN_CAP) + "|" +
           fieldText(f.getEC(), fru_stanza::EC_CAP) + "|" + fieldText(f.getFN(), fru_stanza::FN_CAP) + "|" +
           fieldText(f.getSN(), fru_stanza::SN_CAP) + "|" + fieldText(f.getCC(), fru_stanza::CC_CAP) + "|" +
           fieldText(f.getYL(), fru_stanza::YL_CAP);
}

}  // namespace

std::string comparable(const std::string& text)
{
    // For text that is empty or all blanks find_last_not_of gives npos, and npos + 1 wraps to 0,
    // which leaves an empty string.
    std::string out = text.substr(0, text.find_last_not_of(' ') + 1);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<sighting_t> sightingsIn(const fabric_t& fabric, const char* where, const slotQuery_t& query)
{
    std::vector<sighting_t> out;
    for (const recordFields_t& record : fieldsOf(fabric))
        sightingsOf(record, where, query, out);
    return out;
}

std::vector<sighting_t> sightingsIn(const snapshotArchive& archive, const slotQuery_t& query)
{
    // Each distinct record of the archive is looked at once; a generation is then
    // a walk over its records' pool indexes.
    struct pooled_t {
        bool known = false;
        std::vector<sighting_t> sightings;
        std::vector<std::string> identities;
    };
    std::vector<pooled_t> pools[3];
    for (int t = 0; t < 3; ++t)
        pools[t].resize(archive.poolSize(t));
    std::map<std::string, std::size_t> open;  // identity -> its latest sighting in out
    std::vector<sighting_t> out;
    for (std::size_t g = 0; g < archive.snapshots().size(); ++g) {
        for (int t = 0; t < 3; ++t) {
            for (std::size_t i = 0; i < archive.records(g, t); ++i) {
                pooled_t& p = pools[t][archive.poolIndex(g, t, i)];
                // The query runs once per distinct record, even when the result is empty; later
                // snapshots that share the record reuse it.
                if (!p.known) {
                    p.known = true;
                    sightingsOf(fieldsOfBytes(vpdTableAt(t), archive.record(g, t, i)), "snapshot", query, p.sightings);
                    for (const sighting_t& s : p.sightings)
                        p.identities.push_back(identity(s));
                }
                for (std::size_t k = 0; k < p.sightings.size(); ++k) {
                    const auto found = open.find(p.identities[k]);
                    if (found != open.end()) {
                        sighting_t& run = out[found->second];
                        // A run grows when it ended in the snapshot just before. Seen at indexes
                        // 0, 1 and 3, a part gives two sightings: 0 to 1 with a count of 2, and 3
                        // alone with a count of 1.
                        if (run.last + 1 == g) {
                            run.last = g;
                            ++run.snapshots;
                        }
                        // True after the extension above, and also for an equal sighting met twice
                        // in one snapshot, which is thus counted once.
                        if (run.last == g)
                            continue;
                    }
                    sighting_t s = p.sightings[k];
                    s.first = s.last = g;
                    s.snapshots = 1;
                    // Holds an index, not a pointer, because out may move its elements as it
                    // grows. An older run of the same identity is closed by this.
                    open[p.identities[k]] = out.size();
                    out.push_back(s);
                }
            }
        }
    }
    // Sorting has to wait until the end, since it makes the indexes in open invalid. Being stable,
    // it keeps the slots of one record in field order.
    std::stable_sort(out.begin(), out.end(), [](const sighting_t& a, const sighting_t& b) {
        return std::make_tuple(a.first, vpdTableIndex(*a.table), a.location.getFrame(), a.location.getCage(),
                               a.location.getChip()) < std::make_tuple(b.first, vpdTableIndex(*b.table),
                                                                       b.location.getFrame(), b.location.getCage(),
                                                                       b.location.getChip());
    });
    return out;
}

}  // namespace vpdtool
