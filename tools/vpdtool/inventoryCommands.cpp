// load and export: the whole store to and from one inventory document.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

#include "atomicFile.h"
#include "commands.h"
#include "exitStatus.h"
#include "inventory.h"
#include "vpdDB.h"

namespace vpdtool {

namespace {

bool readDocument(const std::string& file, std::string& document)
{
    if (file == "-") {
        document.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    // A directory opens as a stream and reads as nothing, which would pass for an empty document.
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    document = content.str();
    return !in.bad();
}

// Counts the records that the store refuses and goes on past each, so one bad record does not keep
// the later ones out. Those already stored stay there when the count is not 0. The message gives
// the place in the document, as in "bpa[3]" for the fourth BPA record.
template <typename Record>
int storeAll(vpdDB& store, const std::vector<Record>& records, const char* kind)
{
    int failed = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (store.putVPD(records[i].getLocid(), &records[i]) != 0) {
            std::cerr << "vpdtool: load: " << kind << "[" << i << "] is not on file" << std::endl;
            ++failed;
        }
    }
    return failed;
}

}  // namespace

int loadInventory(const std::string& file)
{
    std::string document;
    if (!readDocument(file, document)) {
        std::cerr << "vpdtool: load: " << file << ": cannot be read" << std::endl;
        return USAGE_ERROR;
    }
    // Every record is checked before the store is made: a fresh store moves the
    // tables aside, and a bad file must leave them where they are.
    inventory_t inventory;
    try {
        inventory = inventoryFromJson(document);
    } catch (const inputError& e) {
        std::cerr << "vpdtool: load: " << file << ": " << (e.where().empty() ? "" : e.where() + ": ") << e.what()
                  << std::endl;
        return USAGE_ERROR;
    }
    try {
        vpdDB store;
        // The three calls are added, not joined with ||, so a failure in one table does not keep
        // the others from being tried. C++ does not fix the order in which they run.
        const int failed = storeAll(store, inventory.chassis, "chassis") + storeAll(store, inventory.bpa, "bpa") +
                           storeAll(store, inventory.sma, "sma");
        if (failed != 0)
            return NO_STORE;
    } catch (int) {
        std::cerr << "vpdtool: load: the store in " << dataDir() << " cannot be made" << std::endl;
        return NO_STORE;
    }
    std::cout << "loaded " << inventory.chassis.size() << " switch chassis, " << inventory.bpa.size() << " BPA and "
              << inventory.sma.size() << " SMA records into " << dataDir() << std::endl;
    return DELIVERED;
}

int exportInventory(const std::string& outputFile)
{
    // readings[i] is matched with ALL_TABLES[i] below, so readTables must fill the array in the
    // order of that list.
    tableReading_t readings[3];
    const inventory_t inventory = readTables(readings);
    bool readable = true;
    for (int i = 0; i < 3; ++i) {
        const tableInfo_t& table = *ALL_TABLES[i];
        if (!readings[i].readable) {
            std::cerr << "vpdtool: export: " << tablePath(table) << ": " << readings[i].error << std::endl;
            // The loop goes on so that every unreadable table is reported. The export then stops
            // before any output, and a previous output file is not replaced by a partial
            // inventory.
            readable = false;
            continue;
        }
        // With records of 100 bytes, a file of 250 bytes gives 2 whole records and 250 - 2 * 100 =
        // 50 stray bytes. They cause a warning only; the whole records are still exported.
        const std::uint64_t stray = readings[i].size - readings[i].records * table.recordSize;
        if (stray != 0)
            std::cerr << "vpdtool: export: " << tablePath(table) << ": the last " << stray
                      << " bytes are no whole record and are left out" << std::endl;
    }
    if (!readable)
        return NO_STORE;
    const std::string document = inventoryToJson(inventory).dump(2) + "\n";
    if (outputFile.empty()) {
        // A failed write is not seen here: main has put a checkedStdout under std::cout, and its
        // finish turns DELIVERED into OUTPUT_FAILED at the end.
        std::cout << document << std::flush;
        return DELIVERED;
    }
    std::string error;
    if (!replaceFile(outputFile, document, error)) {
        std::cerr << "vpdtool: export: " << error << std::endl;
        return OUTPUT_FAILED;
    }
    return DELIVERED;
}

}  // namespace vpdtool
