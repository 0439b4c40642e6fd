#include "vpdTables.h"

#include "tableList.h"

#ifndef VPD_DATA_DIR
#error "VPD_DATA_DIR, the directory of the three tables, is set by the build"
#endif

// Every name of a table file stands here once: the live table, its ".old"
// generation, and the two names under which a replacement stages it.
#define VPD_TABLE_FILES(file)                                                                                          \
    VPD_DATA_DIR "/" file, VPD_DATA_DIR "/" file ".old", VPD_DATA_DIR "/" file ".new", VPD_DATA_DIR "/" file ".old.new"

namespace {

struct tableFiles_t {
    const char* path;
    const char* oldPath;
    const char* newPath;
    const char* oldNewPath;
};

const tableFiles_t chassisFiles = {VPD_TABLE_FILES("chassis_vpd.db")};
const tableFiles_t bpaFiles = {VPD_TABLE_FILES("bpa_vpd.db")};
const tableFiles_t smaFiles = {VPD_TABLE_FILES("sma_vpd.db")};

}  // namespace

// A cage holds one switch chassis and one BPA, so only an SMA key has the chip.
const vpdTableInfo_t vpdTables[3] = {
    {CHASSIS_TABLE, CHASSIS, "chassis", "chassisTbl", chassisFiles.path, chassisFiles.oldPath, sizeof(chassisVPD),
     false, chassisFiles.newPath, chassisFiles.oldNewPath},
    {BPA_TABLE, BPA, "bpa", "bpaTbl", bpaFiles.path, bpaFiles.oldPath, sizeof(bpaVPD), false, bpaFiles.newPath,
     bpaFiles.oldNewPath},
    {SMA_TABLE, SMA, "sma", "smaTbl", smaFiles.path, smaFiles.oldPath, sizeof(smaVPD), true, smaFiles.newPath,
     smaFiles.oldNewPath},
};

std::size_t vpdTableCount()
{
    return sizeof vpdTables / sizeof vpdTables[0];
}

const vpdTableInfo_t& vpdTableAt(std::size_t index)
{
    return vpdTables[index];
}

const vpdTableInfo_t* vpdTableOf(table_t table)
{
    for (const vpdTableInfo_t& t : vpdTables)
        if (t.table == table)
            return &t;
    return nullptr;
}

const vpdTableInfo_t* vpdTableOfType(unsigned int type)
{
    for (const vpdTableInfo_t& t : vpdTables)
        if (static_cast<unsigned int>(t.type) == type)
            return &t;
    return nullptr;
}

const char* vpdDataDir()
{
    return VPD_DATA_DIR;
}

// Network, plane and type are never part of a key: frame (12 bits) and cage (8)
// stand where the location word holds them, and the chip below them.
std::uint32_t vpdRecordKey(const vpdTableInfo_t& table, loc_id_t location)
{
    const std::uint32_t chip = table.keyHasChip ? location.getChip() : 0;
    return (std::uint32_t{location.getFrame()} << 12) | (std::uint32_t{location.getCage()} << 4) | chip;
}
