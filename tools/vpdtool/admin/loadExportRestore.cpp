// load, export and restore: the whole store to and from one inventory document,
// and the previous generation of the store back in place.
#include <iostream>
#include <iterator>

#include "adminCommands.h"
#include "deviceTypes.h"
#include "exitStatus.h"
#include "guardedReplacement.h"
#include "inventoryJson.h"
#include "output/atomicFile.h"
#include "tableFindings.h"
#include "wholeFile.h"

namespace vpdtool {

namespace {

bool readDocument(const std::string& file, std::string& document)
{
    if (file == "-") {
        document.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    return readWholeFile(file, document);
}

template <typename Record>
bool appendAll(vpdStoreReplacement& replacement, table_t table, const std::vector<Record>& records)
{
    for (const Record& record : records)
        if (interrupted() || !replacement.append(*vpdTableOf(table), &record))
            return false;
    return true;
}

// The findings of a table as export warns of them, one line each; none for a clean table.
void warnOf(const tableFindings_t& findings)
{
    const std::string prefix = std::string("vpdtool: export: ") + findings.table->path + ": ";
    if (findings.strayBytes != 0)
        std::cerr << prefix << "the last " << findings.strayBytes << " bytes are no whole record and are left out"
                  << std::endl;
    if (!findings.wrongTypes.empty())
        std::cerr << prefix << "records whose location type is not "
                  << deviceTypeName(static_cast<unsigned int>(findings.table->type)) << ": "
                  << findings.wrongTypesText() << std::endl;
    if (!findings.repeated.empty())
        std::cerr << prefix << "locations stored more than once: " << findings.repeatedText() << std::endl;
    for (const std::string& where : findings.unprintable)
        std::cerr << prefix << where << ": a text that the record printers cannot show" << std::endl;
}

}  // namespace

int loadInventory(const std::string& file, bool verbatim)
{
    std::string document;
    if (!readDocument(file, document)) {
        std::cerr << "vpdtool: load: " << file << ": cannot be read" << std::endl;
        return INPUT_REJECTED;
    }
    // Every record is checked before anything is written: a bad file leaves the
    // tables and their ".old" generation where they are.
    fabric_t inventory;
    try {
        inventory = inventoryFromJson(document, verbatim);
    } catch (const inputError& e) {
        std::cerr << "vpdtool: load: " << file << ": " << (e.where().empty() ? "" : e.where() + ": ") << e.what()
                  << std::endl;
        return INPUT_REJECTED;
    }
    const int status = replaceStore("load", [&](vpdStoreReplacement& replacement, std::string&) {
        return appendAll(replacement, CHASSIS_TABLE, inventory.chassis) &&
               appendAll(replacement, BPA_TABLE, inventory.bpa) && appendAll(replacement, SMA_TABLE, inventory.sma);
    });
    if (status != DELIVERED)
        return status;
    std::cout << "loaded " << inventory.chassis.size() << " switch chassis, " << inventory.bpa.size() << " BPA and "
              << inventory.sma.size() << " SMA records into " << vpdDataDir() << std::endl;
    return DELIVERED;
}

int exportInventory(const std::string& outputFile)
{
    json document;
    bool readable = true;
    bool clean = true;
    for (const vpdTableInfo_t& table : vpdAllTables()) {
        json& list = document[table.kind] = json::array();
        const tableFindings_t findings =
            readTable(table, false, [&list](json&& record) { list.push_back(std::move(record)); });
        if (!findings.readable) {
            std::cerr << "vpdtool: export: " << table.path << ": " << findings.error << std::endl;
            readable = false;
            continue;
        }
        warnOf(findings);
        clean = clean && findings.clean();
    }
    if (!readable)
        return NO_STORE;
    if (!clean)
        std::cerr << "vpdtool: export: the inventory holds what load rejects; it loads back as it stands with "
                     "'vpdtool load --verbatim'"
                  << std::endl;
    const int status = clean ? DELIVERED : PROBLEMS_FOUND;
    const std::string text = document.dump(2) + "\n";
    if (outputFile.empty()) {
        std::cout << text << std::flush;
        return status;
    }
    std::string error;
    if (!replaceFile(outputFile, text, error)) {
        std::cerr << "vpdtool: export: " << error << std::endl;
        return OUTPUT_FAILED;
    }
    return status;
}

int restoreOldGeneration()
{
    // Every ".old" table is read whole before anything is staged: a missing or
    // damaged one would leave a table of the store without its previous generation.
    for (const vpdTableInfo_t& table : vpdAllTables()) {
        const tableFindings_t findings = readTable(table, true, [](json&&) {});
        std::string damage = findings.error;
        if (findings.readable && findings.strayBytes != 0)
            damage = "the last " + std::to_string(findings.strayBytes) + " bytes are no whole record";
        if (!damage.empty()) {
            std::cerr << "vpdtool: restore: " << table.oldPath << ": " << damage
                      << "; nothing is restored, every table is as it was" << std::endl;
            return NO_STORE;
        }
    }
    std::vector<std::uint64_t> restored(vpdTableCount());
    const int status = replaceStore("restore", [&](vpdStoreReplacement& replacement, std::string& problem) {
        for (std::size_t i = 0; i < vpdTableCount(); ++i) {
            vpdTableReader old(vpdTableAt(i), true);
            while (const void* record = old.next())
                if (interrupted() || !replacement.append(vpdTableAt(i), record))
                    return false;
            // The file may have changed since it was read whole above.
            if (!old.isOpen() || old.readFailed() || old.strayBytes() != 0) {
                problem = std::string(vpdTableAt(i).oldPath) + ": " +
                          (*old.error() != '\0' ? old.error() : "changed while it was read");
                return false;
            }
            restored[i] = old.records();
        }
        return true;
    });
    if (status != DELIVERED)
        return status;
    std::cout << "restored " << restored[0] << " switch chassis, " << restored[1] << " BPA and " << restored[2]
              << " SMA records from the \".old\" generation in " << vpdDataDir()
              << "; the tables they replace are the \".old\" generation now" << std::endl;
    return DELIVERED;
}

}  // namespace vpdtool
