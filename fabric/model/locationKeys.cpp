/*
 * Turns locations into integer keys by the store's own rule, so that records, risers and links can
 * be looked up in hash maps. SMA keys and riser keys share one range of numbers, so they need
 * separate maps.
 */
#include "locationKeys.h"

namespace vpdtool {

namespace {

const vpdTableInfo_t& smaTable()
{
    static const vpdTableInfo_t& table = *vpdTableOf(SMA_TABLE);
    return table;
}

const vpdTableInfo_t& chassisTable()
{
    static const vpdTableInfo_t& table = *vpdTableOf(CHASSIS_TABLE);
    return table;
}

}  // namespace

std::uint32_t smaKeyOf(const loc_id_t& sma)
{
    return vpdRecordKey(smaTable(), sma);
}

std::uint32_t chassisKeyOf(const loc_id_t& chassis)
{
    return vpdRecordKey(chassisTable(), chassis);
}

// The SMA table's key is used because the chassis table's leaves out the chip, which here carries
// the index: riser 3 of frame 1 cage 5 gets the same key as an SMA at frame 1 cage 5 chip 3.
std::uint32_t riserKeyOf(const loc_id_t& chassis, unsigned int index)
{
    loc_id_t riser = chassis;
    riser.setChip(index);
    return vpdRecordKey(smaTable(), riser);
}

std::uint64_t linkKeyOf(std::uint32_t smaKey, std::uint32_t riserKey)
{
    // A key has 24 bits.
    return static_cast<std::uint64_t>(smaKey) << 24 | riserKey;
}

const vpdTableInfo_t* tableOfKind(const std::string& kind)
{
    for (const vpdTableInfo_t& table : vpdAllTables())
        if (kind == table.kind)
            return &table;
    return nullptr;
}

std::string describeKey(const vpdTableInfo_t& table, loc_id_t location)
{
    std::string text = "frame " + std::to_string(location.getFrame()) + ", cage " + std::to_string(location.getCage());
    if (table.keyHasChip)
        text += ", chip " + std::to_string(location.getChip());
    return text;
}

}  // namespace vpdtool
