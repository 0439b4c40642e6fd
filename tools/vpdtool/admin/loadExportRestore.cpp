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

namespace {

// The inventory written record by record as it is read, in the text that
// json::dump(2) gives the whole document, so that export's memory does not grow
// with the store. Parts of about 1 MiB go to write.
class inventoryStream {
public:
    explicit inventoryStream(const partWriter_t& writer) : write(writer) {}

    // False when a table cannot be read (said on standard error). Writing stops
    // at the first part that write does not take.
    bool writeTables(bool& clean)
    {
        text = "{";
        const char* separator = "";
        for (const vpdTableInfo_t& table : vpdAllTables()) {
            text += std::string(separator) + "\n  \"" + table.kind + "\": [";
            separator = ",";
            bool empty = true;
            const tableFindings_t findings = readTable(table, false, [&](json&& record) {
                // A record's own lines, each indented by the two levels it stands at.
                text += empty ? "\n    " : ",\n    ";
                empty = false;
                const std::string lines = record.dump(2);
                for (const char c : lines)
                    if (c == '\n')
                        text += "\n    ";
                    else
                        text += c;
                if (failed || text.size() < PART)
                    return;
                failed = !write(text);
                text.clear();
            });
            if (!findings.readable) {
                std::cerr << "vpdtool: export: " << table.path << ": " << findings.error << std::endl;
                return false;
            }
            text += empty ? "]" : "\n  ]";
            warnOf(findings);
            clean = clean && findings.clean();
        }
        text += "\n}\n";
        failed = failed || !write(text);
        return true;
    }

    bool writeFailed() const { return failed; }

private:
    static constexpr std::size_t PART = 1 << 20;
    const partWriter_t& write;
    std::string text;
    bool failed = false;
};

}  // namespace

int exportInventory(const std::string& outputFile)
{
    // A table that cannot be opened writes nothing at all.
    for (const vpdTableInfo_t& table : vpdAllTables()) {
        const vpdTableReader reader(table, false);
        if (!reader.isOpen()) {
            std::cerr << "vpdtool: export: " << table.path << ": " << reader.error() << std::endl;
            return NO_STORE;
        }
    }
    bool clean = true;
    bool readable = true;
    const auto produce = [&](const partWriter_t& write) {
        inventoryStream stream(write);
        readable = stream.writeTables(clean);
        return readable && !stream.writeFailed();
    };
    if (outputFile.empty()) {
        produce([](const std::string& part) { return static_cast<bool>(std::cout << part << std::flush); });
    } else {
        std::string error;
        if (!replaceFileByParts(outputFile, produce, error) && readable) {
            std::cerr << "vpdtool: export: " << error << std::endl;
            return OUTPUT_FAILED;
        }
    }
    if (!readable)
        return NO_STORE;
    if (!clean)
        std::cerr << "vpdtool: export: the inventory holds what load rejects; it loads back as it stands with "
                     "'vpdtool load --verbatim'"
                  << std::endl;
    return clean ? DELIVERED : PROBLEMS_FOUND;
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
