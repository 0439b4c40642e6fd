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
#include "output/deferredSignals.h"
#include "tableFindings.h"
#include "wholeFile.h"

namespace vpdtool {

namespace {

template <typename Record>
bool appendAll(vpdStoreReplacement& replacement, table_t table, const std::vector<Record>& records)
{
    for (const Record& record : records)
        if (interrupted() || !replacement.append(*vpdTableOf(table), &record))
            return false;
    return true;
}

// Why restore refuses a ".old" table: what load refuses in a document (a location
// type of another table, a location twice, a text outside printable ASCII) and a
// stray tail, which would be dropped; "" when it is fit, or when verbatim takes
// it as it stands.
std::string restoreRefusal(const tableFindings_t& findings, bool verbatim)
{
    if (verbatim)
        return "";
    std::string text;
    if (findings.strayBytes != 0)
        text = "the last " + std::to_string(findings.strayBytes) + " bytes are no whole record";
    else if (!findings.wrongTypes.empty())
        text = "records whose location type is not " + deviceTypeName(static_cast<unsigned int>(findings.table->type)) +
               ": " + findings.wrongTypesText();
    else if (!findings.repeated.empty())
        text = "locations stored more than once: " + findings.repeatedText();
    else if (!findings.unprintable.empty())
        text = findings.unprintable.front() + ": a text that the record printers cannot show";
    else
        return "";
    return text + " (restore --verbatim takes it as it stands)";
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

int loadInventory(const std::string& file, bool verbatim, long waitSeconds)
{
    const deferredSignals signals("load");
    std::string document;
    const std::string unread = readWholeFile(file, document);
    if (!unread.empty()) {
        std::cerr << "vpdtool: load: " << file << ": cannot be read: " << unread << std::endl;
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
    std::string().swap(document);
    const auto fill = [&](vpdStoreReplacement& replacement, std::string&, bool&) {
        return appendAll(replacement, CHASSIS_TABLE, inventory.chassis) &&
               appendAll(replacement, BPA_TABLE, inventory.bpa) && appendAll(replacement, SMA_TABLE, inventory.sma);
    };
    return replaceStore("load", waitSeconds, fill, [&] {
        std::cout << "loaded " << inventory.chassis.size() << " switch chassis, " << inventory.bpa.size() << " BPA and "
                  << inventory.sma.size() << " SMA records into " << vpdDataDir() << std::endl;
    });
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
    bool writeTables(bool& clean, bool& loadable)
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
                for (const char c : record.dump(2))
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
            // A stray tail is left out of the document, which load then takes as it stands.
            loadable =
                loadable && findings.wrongTypes.empty() && findings.repeated.empty() && findings.unprintable.empty();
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
    bool readable = true;
    bool clean = true;
    bool loadable = true;
    std::string error;
    const bool written = writeOutputByParts(
        outputFile,
        [&](const partWriter_t& write) {
            inventoryStream stream(write);
            readable = stream.writeTables(clean, loadable);
            return readable && !stream.writeFailed();
        },
        error);
    if (!readable)
        return NO_STORE;
    if (!loadable)
        std::cerr << "vpdtool: export: the inventory holds what load rejects; it loads back as it stands with "
                     "'vpdtool load --verbatim'"
                  << std::endl;
    if (!written) {
        std::cerr << "vpdtool: export: " << error << std::endl;
        return OUTPUT_FAILED;
    }
    return clean ? DELIVERED : PROBLEMS_FOUND;
}

int restoreOldGeneration(bool verbatim, long waitSeconds)
{
    const deferredSignals signals("restore");
    std::vector<std::uint64_t> restored(vpdTableCount());
    const auto fill = [&](vpdStoreReplacement& replacement, std::string& problem, bool& unfit) {
        // Every ".old" table is read whole before anything is staged: a missing or
        // damaged one would leave a table of the store without its previous
        // generation, and one that load would reject is refused as load refuses it.
        for (const vpdTableInfo_t& table : vpdAllTables()) {
            const tableFindings_t findings = readTable(table, true, [](json&&) {});
            const std::string refusal = findings.readable ? restoreRefusal(findings, verbatim) : findings.error;
            if (!refusal.empty()) {
                problem =
                    std::string(table.oldPath) + ": " + refusal + "; nothing is restored, every table is as it was";
                unfit = true;
                return false;
            }
        }
        for (std::size_t i = 0; i < vpdTableCount(); ++i) {
            vpdTableReader old(vpdTableAt(i), true);
            while (const void* record = old.next())
                if (interrupted() || !replacement.append(vpdTableAt(i), record))
                    return false;
            // The file may have changed since it was read whole above.
            if (!old.isOpen() || old.readFailed() || (old.strayBytes() != 0 && !verbatim)) {
                problem = std::string(vpdTableAt(i).oldPath) + ": " +
                          (*old.error() != '\0' ? old.error() : "changed while it was read");
                return false;
            }
            restored[i] = old.records();
        }
        return true;
    };
    return replaceStore("restore", waitSeconds, fill, [&] {
        std::cout << "restored " << restored[0] << " switch chassis, " << restored[1] << " BPA and " << restored[2]
                  << " SMA records from the \".old\" generation in " << vpdDataDir()
                  << "; the tables they replace are the \".old\" generation now" << std::endl;
    });
}

}  // namespace vpdtool
