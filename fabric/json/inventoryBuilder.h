// The inventory as either reader of the document gathers it: the records of
// each kind as they are converted, the first record of each location, and the
// faults kept until the whole text is read, so that both readers tell the same
// first fault: the document's own form (an unknown kind), then each kind in the
// order of the store's tables, and in each its first bad record.
#ifndef VPDFABRIC_INVENTORYBUILDER_H
#define VPDFABRIC_INVENTORYBUILDER_H

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "inventoryJson.h"
#include "locationKeys.h"

namespace vpdtool {

// The faults of the document's own form.
constexpr const char* NO_INVENTORY = "an inventory is a JSON object with the lists \"chassis\", \"bpa\" and \"sma\"";
constexpr const char* NO_LIST = "must be a list of records";

class inventoryBuilder {
public:
    explicit inventoryBuilder(bool asTheyStand) : verbatim(asTheyStand) {}

    // The load is rejected already: the rest of the table's records are only checked as JSON.
    bool rejects(const vpdTableInfo_t& table) const { return formError || tableFaults[vpdTableIndex(table)]; }

    void unknownKind(const std::string& kind)
    {
        if (!formError)
            formError.emplace(shortText(kind), "is no record kind; the kinds are chassis, bpa and sma");
    }

    // The document holds the table's list.
    void kindNamed(const vpdTableInfo_t& table) { named[vpdTableIndex(table)] = true; }

    void recordFault(const vpdTableInfo_t& table, inputError&& e)
    {
        std::optional<inputError>& fault = tableFaults[vpdTableIndex(table)];
        if (!fault)
            fault = std::move(e);
    }

    // Room for a list of count records of the table.
    void reserve(const vpdTableInfo_t& table, std::size_t count)
    {
        visit(table, [count](auto& list) {
            list.records.reserve(list.records.size() + count);
            list.seen.reserve(list.seen.size() + count);
        });
    }

    // The record element `index` of the table's list, converted by convert(where, verbatim).
    template <typename Convert>
    void take(const vpdTableInfo_t& table, std::size_t index, Convert convert)
    {
        const std::string where = std::string(table.kind) + "[" + std::to_string(index) + "]";
        visit(table, [&](auto& list) {
            try {
                list.records.push_back(convert(list.records, where, verbatim));
            } catch (const inputError& e) {
                recordFault(table, inputError(e));
                return;
            }
            noteLocation(table, list, index);
        });
    }

    // The record element `index` of the table's list, converted already.
    void add(const vpdTableInfo_t& table, std::size_t index, const chassisVPD& record)
    {
        keep(table, chassis, index, record);
    }
    void add(const vpdTableInfo_t& table, std::size_t index, const bpaVPD& record) { keep(table, bpa, index, record); }
    void add(const vpdTableInfo_t& table, std::size_t index, const smaVPD& record) { keep(table, sma, index, record); }

    // The inventory of a document whose whole text was read; throws its first fault.
    fabric_t result()
    {
        if (formError)
            throw *formError;
        for (const std::optional<inputError>& fault : tableFaults)
            if (fault)
                throw *fault;
        // A table left out would be emptied without a word; [] empties it on purpose.
        for (const vpdTableInfo_t& table : vpdAllTables())
            if (!named[vpdTableIndex(table)])
                throw inputError(table.kind, "is missing: an inventory names all three tables, [] for an empty one");
        fabric_t inventory;
        inventory.chassis = std::move(chassis.records);
        inventory.bpa = std::move(bpa.records);
        inventory.sma = std::move(sma.records);
        return inventory;
    }

private:
    template <typename Record>
    struct recordList_t {
        std::vector<Record> records;
        std::unordered_map<std::uint32_t, std::size_t> seen;  // key -> the first record of the location
    };

    template <typename List, typename Record>
    void keep(const vpdTableInfo_t& table, List& list, std::size_t index, const Record& record)
    {
        list.records.push_back(record);
        noteLocation(table, list, index);
    }

    // The location of the record just kept: a second record of it is the table's fault.
    template <typename List>
    void noteLocation(const vpdTableInfo_t& table, List& list, std::size_t index)
    {
        if (verbatim)
            return;
        const loc_id_t id = list.records.back().getLocid();
        const auto first = list.seen.emplace(vpdRecordKey(table, id), index);
        if (!first.second)
            recordFault(table, inputError(std::string(table.kind) + "[" + std::to_string(index) + "].loc_id",
                                          describeKey(table, id) + " is the location of " + table.kind + "[" +
                                              std::to_string(first.first->second) +
                                              "] too; the store keeps one record per location"));
    }

    template <typename Visit>
    void visit(const vpdTableInfo_t& table, Visit with)
    {
        switch (table.table) {
        case CHASSIS_TABLE:
            with(chassis);
            break;
        case BPA_TABLE:
            with(bpa);
            break;
        default:
            with(sma);
            break;
        }
    }

    const bool verbatim;
    std::optional<inputError> formError;                           // an unknown kind
    std::vector<bool> named = std::vector<bool>(vpdTableCount());  // each table's list is in the document
    std::vector<std::optional<inputError>> tableFaults = std::vector<std::optional<inputError>>(vpdTableCount());
    recordList_t<chassisVPD> chassis;
    recordList_t<bpaVPD> bpa;
    recordList_t<smaVPD> sma;
};

}  // namespace vpdtool

#endif
