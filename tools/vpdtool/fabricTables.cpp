#include "fabricTables.h"

#include <cstring>
#include <iostream>

#include "vpdTables.h"

namespace vpdtool {

namespace {

// Every whole record of one table, in file order, read through the library;
// false, with a line on standard error, when the table cannot be read.
template <typename Record>
bool readTable(const char* command, const vpdTableInfo_t& table, bool old, std::vector<Record>& records)
{
    vpdTableReader reader(table, old);
    if (reader.isOpen()) {
        Record record;
        while (const void* bytes = reader.next()) {
            std::memcpy(static_cast<void*>(&record), bytes, sizeof record);
            records.push_back(record);
        }
    }
    if (!reader.isOpen() || reader.readFailed()) {
        std::cerr << "vpdtool: " << command << ": " << (old ? table.oldPath : table.path) << ": " << reader.error()
                  << std::endl;
        return false;
    }
    return true;
}

}  // namespace

bool readFabric(const char* command, inventory_t& fabric, bool old)
{
    static_assert(sizeof(chassisVPD) == 2284 && sizeof(bpaVPD) == 1508 && sizeof(smaVPD) == 160,
                  "a record is read as its table's bytes");
    const vpdTableInfo_t* chassis = vpdTableOf(CHASSIS_TABLE);
    const vpdTableInfo_t* bpa = vpdTableOf(BPA_TABLE);
    const vpdTableInfo_t* sma = vpdTableOf(SMA_TABLE);
    const bool chassisRead = readTable(command, *chassis, old, fabric.chassis);
    const bool bpaRead = readTable(command, *bpa, old, fabric.bpa);
    const bool smaRead = readTable(command, *sma, old, fabric.sma);
    return chassisRead && bpaRead && smaRead;
}

}  // namespace vpdtool
