// check: what the three table files hold, read through the library's table
// reader and never changed, and what an interrupted load left beside them.
#include <iostream>
#include <sys/stat.h>
#include <vector>

#include "adminCommands.h"
#include "deviceTypes.h"
#include "exitStatus.h"
#include "partCheck.h"
#include "recordJson.h"
#include "tableFindings.h"

namespace vpdtool {

namespace {

bool exists(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

// The live table and its ".old" are one file when a load stopped between the two
// renames that put the table in place.
bool liveIsItsOld(const vpdTableInfo_t& table)
{
    struct stat live, old;
    return ::lstat(table.path, &live) == 0 && ::lstat(table.oldPath, &old) == 0 && live.st_dev == old.st_dev &&
           live.st_ino == old.st_ino;
}

struct tableCheck_t {
    tableFindings_t live;
    tableFindings_t old;
    bool oldIsLive;  // ".old" is a second name of the live table: there is no previous generation
};

// What an interrupted load left: the files it staged, and the tables that it had
// put in place (new) beside those it had not (previous) when it was stopped.
struct storeCheck_t {
    std::vector<tableCheck_t> tables;  // in the store's order
    std::vector<std::string> leftovers;
    std::vector<std::string> newTables;       // put in place by the load
    std::vector<std::string> previousTables;  // as before it, with the load's new table beside them
    std::vector<partFinding_t> parts;         // parts of the live tables that cannot be right
    vpdStoreChange_t change;

    bool mixed() const { return !newTables.empty() && !previousTables.empty(); }
    bool clean() const
    {
        bool all = leftovers.empty() && parts.empty() && change == VPD_STORE_SETTLED;
        for (const tableCheck_t& t : tables)
            all = all && t.live.clean() && !t.oldIsLive;
        return all;
    }
    bool readable() const
    {
        bool all = true;
        for (const tableCheck_t& t : tables)
            all = all && t.live.readable;
        return all;
    }
};

// What the next load or restore finds of a replacement: its name in the JSON, and in words.
struct changeWords_t {
    const char* name;
    const char* text;
};

changeWords_t wordsOf(vpdStoreChange_t change)
{
    switch (change) {
    case VPD_STORE_SETTLED:
        break;
    case VPD_STORE_CHANGING:
        return {"in_progress", "a load or restore is replacing the store now; check again once it has ended"};
    case VPD_STORE_INTERRUPTED:
        return {"interrupted", "a replacement of the store was interrupted before its commit; the next load or "
                               "restore removes what it staged, and changes no table of it"};
    case VPD_STORE_HALF_COMMITTED:
        return {"half_committed", "a replacement of the store was interrupted while it put its tables in place; the "
                                  "next load or restore puts the remaining ones in place"};
    }
    return {"none", "none"};
}

storeCheck_t checkStore()
{
    storeCheck_t store;
    store.change = vpdStoreChangeState();
    for (const char* file : {vpdStoreLockPath(), vpdStoreJournalPath()})
        if (exists(file))
            store.leftovers.emplace_back(file);
    for (const vpdTableInfo_t& table : vpdAllTables()) {
        store.tables.emplace_back();
        tableCheck_t& t = store.tables.back();
        t.live = readTable(table, false, [](json&&) {});
        t.old = readTable(table, true, [](json&&) {});
        t.oldIsLive = liveIsItsOld(table);
        const bool staged = exists(table.newPath);
        const bool linked = exists(table.oldNewPath);
        for (const char* leftover : {table.newPath, table.oldNewPath})
            if (exists(leftover))
                store.leftovers.emplace_back(leftover);
        // A load puts the tables in place only once every new one is staged and every
        // live one has its second name: a table still staged beside such a name (or
        // whose live name and ".old" are one file) was not put in place, a table
        // with neither file was.
        if (staged && (linked || liveIsItsOld(table)))
            store.previousTables.emplace_back(table.kind);
        else if (!staged && !linked)
            store.newTables.emplace_back(table.kind);
    }
    store.parts = checkParts();
    return store;
}

std::string noneIfEmpty(const std::string& text)
{
    return text.empty() ? "none" : text;
}

void printTable(const tableCheck_t& t)
{
    const tableFindings_t& f = t.live;
    std::cout << f.table->kind << " table: " << f.table->path << "\n";
    if (!f.readable) {
        std::cout << "  cannot be read: " << f.error << "\n";
    } else {
        std::cout << "  size: " << f.records * f.table->recordSize + f.strayBytes << " bytes\n"
                  << "  whole records: " << f.records << " of " << f.table->recordSize << " bytes\n"
                  << "  stray tail bytes: " << f.strayBytes << "\n"
                  << "  records whose location type is not " << deviceTypeName(static_cast<unsigned int>(f.table->type))
                  << ": " << noneIfEmpty(f.wrongTypesText()) << "\n"
                  << "  locations stored more than once: " << noneIfEmpty(f.repeatedText()) << "\n"
                  << "  texts the record printers cannot show: " << noneIfEmpty(joined(f.unprintable, "; ")) << "\n";
    }
    if (f.readable)
        std::cout << "  " << (f.clean() && !t.oldIsLive ? "clean" : "NOT clean") << "\n";
    std::cout << "  previous generation: " << f.table->oldPath << ": ";
    if (t.oldIsLive)
        std::cout << "the live table itself (a second name of the same file), so there is no previous generation\n";
    else if (t.old.readable)
        std::cout << t.old.records << " whole records" << (t.old.strayBytes != 0 ? " and a stray tail" : "") << "\n";
    else
        std::cout << t.old.error << "\n";
}

void printText(const storeCheck_t& store)
{
    for (const tableCheck_t& t : store.tables)
        printTable(t);
    std::cout << "parts that cannot be right:" << (store.parts.empty() ? " none" : "") << "\n";
    for (const partFinding_t& p : store.parts)
        std::cout << "  " << partFindingText(p) << "\n";
    std::cout << "left by an interrupted load: " << noneIfEmpty(joined(store.leftovers, "; ")) << "\n";
    std::cout << "replacement of the store: " << wordsOf(store.change).text << "\n";
    if (store.mixed())
        std::cout << "the tables are of two generations: a load was stopped while it put the new tables in place; "
                     "new: "
                  << joined(store.newTables, ", ") << "; as before the load: " << joined(store.previousTables, ", ")
                  << "\n";
    std::cout << (store.clean() ? "all three tables are clean" : "the tables are not clean") << std::endl;
}

json findingsJson(const tableFindings_t& f, const char* path)
{
    json out;
    out["path"] = path;
    out["readable"] = f.readable;
    if (!f.readable) {
        out["error"] = f.error;
        return out;
    }
    out["size"] = f.records * f.table->recordSize + f.strayBytes;
    out["records"] = f.records;
    out["record_size"] = f.table->recordSize;
    out["stray_bytes"] = f.strayBytes;
    return out;
}

json tableJson(const tableCheck_t& t)
{
    const tableFindings_t& f = t.live;
    json out;
    out["kind"] = f.table->kind;
    const json file = findingsJson(f, f.table->path);
    for (auto it = file.begin(); it != file.end(); ++it)
        out[it.key()] = *it;
    if (f.readable) {
        out["wrong_types"] = json::array();
        for (const wrongType_t& w : f.wrongTypes)
            out["wrong_types"].push_back({{"record", w.record}, {"type", deviceTypeName(w.type)}});
        out["repeated_locations"] = json::array();
        for (const repeatedLocation_t& r : f.repeated) {
            json location = {{"frame", r.location.getFrame()}, {"cage", r.location.getCage()}};
            if (f.table->keyHasChip)
                location["chip"] = r.location.getChip();
            location["records"] = r.records;
            out["repeated_locations"].push_back(location);
        }
        out["unprintable_texts"] = f.unprintable;
        out["clean"] = f.clean() && !t.oldIsLive;
    }
    out["old"] = findingsJson(t.old, f.table->oldPath);
    out["old"]["is_live_table"] = t.oldIsLive;
    return out;
}

void printJson(const storeCheck_t& store)
{
    json document;
    document["tables"] = json::array();
    for (const tableCheck_t& t : store.tables)
        document["tables"].push_back(tableJson(t));
    document["parts"] = json::array();
    for (const partFinding_t& p : store.parts)
        document["parts"].push_back(toJson(p));
    document["leftovers"] = store.leftovers;
    if (store.mixed())
        document["mixed_generations"] = {{"new", store.newTables}, {"previous", store.previousTables}};
    else
        document["mixed_generations"] = nullptr;
    document["replacement"] = {
        {"state", wordsOf(store.change).name},
        {"lock_path", vpdStoreLockPath()},
        {"journal_path", vpdStoreJournalPath()},
    };
    document["clean"] = store.clean();
    std::cout << document.dump(2) << std::endl;
}

}  // namespace

int checkTables(bool asJson)
{
    const storeCheck_t store = checkStore();
    if (asJson)
        printJson(store);
    else
        printText(store);
    if (!store.readable())
        return NO_STORE;
    return store.clean() ? DELIVERED : PROBLEMS_FOUND;
}

}  // namespace vpdtool
