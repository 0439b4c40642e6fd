/*
 * Turns a list of sightings into a JSON object with one named array. Every entry has the same
 * keys, with null where a value does not apply, so a reader need not test for missing ones.
 */
#include "sightingJson.h"

#include <cstring>

namespace vpdtool {

namespace {

json snapshotJson(const snapshotArchive& archive, std::size_t index)
{
    const snapshotInfo_t& info = archive.snapshots()[index];
    return {{"snapshot", info.number}, {"time", snapshotTime(info.time)}};
}

}  // namespace

json sightingsToJson(const char* listName, const std::vector<sighting_t>& sightings, const snapshotArchive& archive)
{
    json list = json::array();
    for (const sighting_t& s : sightings) {
        // Decides whether first and last may be used as indexes; for live and old sightings they
        // are zeros that stand for no snapshot.
        const bool inArchive = std::strcmp(s.where, "snapshot") == 0;
        json out;
        out["where"] = s.where;
        out["first"] = inArchive ? snapshotJson(archive, s.first) : json(nullptr);
        out["last"] = inArchive ? snapshotJson(archive, s.last) : json(nullptr);
        out["snapshots"] = s.snapshots;
        out["table"] = s.table->kind;
        out["loc_id"] = toJson(s.location);
        out["slot"] = s.slot;
        out["fru"] = s.isMtms ? json(nullptr) : toJson(s.fru);
        out["mtms"] = s.isMtms ? toJson(s.typeModelSerial) : json(nullptr);
        list.push_back(std::move(out));
    }
    // The inner braces are a name and value pair, so this builds an object, not an array.
    return {{listName, std::move(list)}};
}

}  // namespace vpdtool
