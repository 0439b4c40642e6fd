// diff: the changes between two generations of the fabric, read from the live
// tables, their ".old" generation or an inventory document; never written.
#include <iostream>

#include "changeJson.h"
#include "changeText.h"
#include "commands.h"
#include "exitStatus.h"
#include "fabricDiff.h"
#include "fabricTables.h"
#include "inventory.h"
#include "wholeFile.h"

namespace vpdtool {

namespace {

// The generation a side names; DELIVERED, or the status of its failure, said on standard error.
int readSide(const char* command, const std::string& side, inventory_t& fabric)
{
    if (side == "live" || side == "old")
        return readFabric(command, fabric, side == "old") ? DELIVERED : NO_STORE;
    std::string document;
    if (!readWholeFile(side, document)) {
        std::cerr << "vpdtool: " << command << ": " << side << ": cannot be read" << std::endl;
        return NO_STORE;
    }
    try {
        // As export writes it, also from tables that load would not have written.
        fabric = inventoryFromJson(document, true);
    } catch (const inputError& e) {
        std::cerr << "vpdtool: " << command << ": " << side << ": " << (e.where().empty() ? "" : e.where() + ": ")
                  << e.what() << std::endl;
        return USAGE_ERROR;
    }
    return DELIVERED;
}

}  // namespace

int diffGenerations(const std::string& before, const std::string& after, const std::string& /*archive*/, bool asJson,
                    bool timestamps)
{
    inventory_t was, now;
    const int beforeStatus = readSide("diff", before, was);
    const int afterStatus = readSide("diff", after, now);
    if (beforeStatus != DELIVERED || afterStatus != DELIVERED)
        return beforeStatus == USAGE_ERROR || afterStatus == USAGE_ERROR ? USAGE_ERROR : NO_STORE;
    diffOptions_t options;
    options.timestamps = timestamps;
    const std::vector<fabricChange_t> changes = diffFabrics(was, now, options);
    if (asJson)
        std::cout << changesToJson(changes).dump(2) << std::endl;
    else
        std::cout << changesText(changes) << std::flush;
    return changes.empty() ? DELIVERED : NOTHING_FOUND;
}

}  // namespace vpdtool
