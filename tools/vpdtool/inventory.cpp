#include "inventory.h"

#include <map>
#include <tuple>

namespace vpdtool {

namespace {

// The key under which the store keeps one record: frame and cage, and the chip for SMA.
typedef std::tuple<unsigned int, unsigned int, unsigned int> recordKey_t;

recordKey_t keyOf(loc_id_t id, bool withChip)
{
    return recordKey_t(id.getFrame(), id.getCage(), withChip ? id.getChip() : 0);
}

std::string describeKey(loc_id_t id, bool withChip)
{
    std::string text = "frame " + std::to_string(id.getFrame()) + ", cage " + std::to_string(id.getCage());
    if (withChip)
        text += ", chip " + std::to_string(id.getChip());
    return text;
}

template <typename Record>
std::vector<Record> recordList(const json& document, const tableInfo_t& table, bool withChip,
                               Record (*fromJson)(const json&, const std::string&))
{
    std::vector<Record> records;
    const auto it = document.find(table.kind);
    if (it == document.end())
        return records;
    if (!it->is_array())
        throw inputError(table.kind, "must be a list of records");
    std::map<recordKey_t, std::size_t> seen;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string where = std::string(table.kind) + "[" + std::to_string(i) + "]";
        records.push_back(fromJson((*it)[i], where));
        const loc_id_t id = records.back().getLocid();
        const auto first = seen.emplace(keyOf(id, withChip), i);
        if (!first.second)
            throw inputError(where + ".loc_id", describeKey(id, withChip) + " is the location of " + table.kind + "[" +
                                                    std::to_string(first.first->second) +
                                                    "] too; the store keeps one record per location");
    }
    return records;
}

template <typename Record>
json jsonList(const std::vector<Record>& records)
{
    json list = json::array();
    for (const Record& r : records)
        list.push_back(toJson(r));
    return list;
}

template <typename Record>
std::vector<Record> readTable(const tableInfo_t& table, tableReading_t& reading)
{
    std::vector<Record> records;
    tableFileReader file(tablePath(table));
    reading = {file.isOpen(), file.error(), file.size(), 0};
    if (!file.isOpen())
        return records;
    Record record;
    while (file.readRecord(&record, sizeof record))
        records.push_back(record);
    if (file.readFailed()) {
        reading.readable = false;
        reading.error = file.error();
    }
    reading.records = records.size();
    return records;
}

}  // namespace

inventory_t inventoryFromJson(const std::string& document)
{
    json parsed;
    try {
        parsed = json::parse(document);
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": the part after the tag.
        std::string what = e.what();
        const std::size_t tagEnd = what.find("] ");
        throw inputError("", tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
    }
    if (!parsed.is_object())
        throw inputError("", "an inventory is a JSON object with the lists \"chassis\", \"bpa\" and \"sma\"");
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        if (it.key() != "chassis" && it.key() != "bpa" && it.key() != "sma")
            throw inputError(it.key(), "is no record kind; the kinds are chassis, bpa and sma");
    inventory_t inventory;
    inventory.chassis = recordList<chassisVPD>(parsed, CHASSIS_TABLE_INFO, false, chassisFromJson);
    inventory.bpa = recordList<bpaVPD>(parsed, BPA_TABLE_INFO, false, bpaFromJson);
    inventory.sma = recordList<smaVPD>(parsed, SMA_TABLE_INFO, true, smaFromJson);
    return inventory;
}

json inventoryToJson(const inventory_t& inventory)
{
    json document;
    document["chassis"] = jsonList(inventory.chassis);
    document["bpa"] = jsonList(inventory.bpa);
    document["sma"] = jsonList(inventory.sma);
    return document;
}

inventory_t readTables(tableReading_t (&readings)[3])
{
    inventory_t inventory;
    inventory.chassis = readTable<chassisVPD>(CHASSIS_TABLE_INFO, readings[0]);
    inventory.bpa = readTable<bpaVPD>(BPA_TABLE_INFO, readings[1]);
    inventory.sma = readTable<smaVPD>(SMA_TABLE_INFO, readings[2]);
    return inventory;
}

}  // namespace vpdtool
