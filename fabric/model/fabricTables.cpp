#include "fabricTables.h"

#include <cstring>

#include "vpdTables.h"

namespace vpdtool {

namespace {

// Every whole record of one table, in file order, read through the library; a
// failure is added to failures. The table's record size is that of its type.
template <typename Record>
void readRecords(const vpdTableInfo_t& table, bool old, std::vector<Record>& records,
                 std::vector<tableReadFailure_t>& failures)
{
    vpdTableReader reader(table, old);
    if (reader.isOpen()) {
        Record record;
        while (const void* bytes = reader.next()) {
            std::memcpy(static_cast<void*>(&record), bytes, sizeof record);
            records.push_back(record);
        }
    }
    if (!reader.isOpen() || reader.readFailed())
        failures.push_back({old ? table.oldPath : table.path, reader.error()});
}

}  // namespace

std::vector<tableReadFailure_t> readFabric(fabric_t& fabric, bool old)
{
    const vpdTableInfo_t* chassis = vpdTableOf(CHASSIS_TABLE);
    const vpdTableInfo_t* bpa = vpdTableOf(BPA_TABLE);
    const vpdTableInfo_t* sma = vpdTableOf(SMA_TABLE);
    std::vector<tableReadFailure_t> failures;
    readRecords(*chassis, old, fabric.chassis, failures);
    readRecords(*bpa, old, fabric.bpa, failures);
    readRecords(*sma, old, fabric.sma, failures);
    return failures;
}

}  // namespace vpdtool
