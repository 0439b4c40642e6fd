// check: what the three table files hold, read byte for byte and never changed.
#include <algorithm>
#include <iostream>
#include <map>
#include <tuple>
#include <vector>

#include "commands.h"
#include "exitStatus.h"
#include "recordJson.h"
#include "tableFiles.h"

namespace vpdtool {

namespace {

// What one pass over a table file yields. The counts and lists are filled in only as far as
// reading got, so they mean something only while readable is true; otherwise error holds the
// reason.
struct tableFindings_t {
    bool readable;
    std::string error;
    std::uint64_t size;
    std::uint64_t records;
    std::uint64_t strayBytes;
    std::vector<std::string> wrongTypes;  // "3 (type BPA)"
    std::vector<std::string> duplicates;  // "frame 1, cage 2 (records 0, 5)"

    bool clean() const { return readable && strayBytes == 0 && wrongTypes.empty() && duplicates.empty(); }
};

// Frame, cage and chip, in that order. Network, plane and type are left out, so records that
// differ only in those count as the same location.
typedef std::tuple<unsigned int, unsigned int, unsigned int> recordKey_t;

// The store keeps one record per frame and cage, and per chip in the SMA table.
template <typename Record>
tableFindings_t checkTable(const tableInfo_t& table, bool withChip)
{
    // readable starts false and turns true only after the whole file was read, so both early
    // returns report an unreadable table.
    tableFindings_t findings = {false, "", 0, 0, 0, {}, {}};
    tableFileReader file(tablePath(table));
    findings.error = file.error();
    if (!file.isOpen())
        return findings;
    findings.size = file.size();
    std::map<recordKey_t, std::vector<std::uint64_t>> where;
    // The map iterates in key order; this list keeps the order in which locations first appear in
    // the file, and the duplicates are reported in that order.
    std::vector<recordKey_t> firstSeen;
    Record record;
    while (file.readRecord(&record, sizeof record)) {
        const loc_id_t id = record.getLocid();
        // findings.records is incremented at the end of the loop body, so here it is still this
        // record's index, counted from 0. A record of the wrong type is still checked for
        // duplicates.
        if (id.getType() != static_cast<unsigned int>(table.type))
            findings.wrongTypes.push_back(std::to_string(findings.records) + " (type " + deviceTypeName(id.getType()) +
                                          ")");
        // Without chips the third part is fixed at 0, so records of one frame and cage that differ
        // only in chip collide.
        const recordKey_t key(id.getFrame(), id.getCage(), withChip ? id.getChip() : 0);
        std::vector<std::uint64_t>& records = where[key];
        if (records.empty())
            firstSeen.push_back(key);
        records.push_back(findings.records);
        ++findings.records;
    }
    // readRecord returns false at the end of the file and on an error alike; only this test tells
    // them apart.
    if (file.readFailed()) {
        findings.error = file.error();
        return findings;
    }
    findings.readable = true;
    // With records of 100 bytes, a file of 250 bytes gives 2 whole records and 50 stray bytes.
    findings.strayBytes = findings.size - findings.records * table.recordSize;
    for (const recordKey_t& key : firstSeen) {
        const std::vector<std::uint64_t>& records = where[key];
        if (records.size() < 2)
            continue;
        std::string text = "frame " + std::to_string(std::get<0>(key)) + ", cage " + std::to_string(std::get<1>(key));
        if (withChip)
            text += ", chip " + std::to_string(std::get<2>(key));
        text += " (records";
        for (std::size_t i = 0; i < records.size(); ++i)
            text += (i == 0 ? " " : ", ") + std::to_string(records[i]);
        findings.duplicates.push_back(text + ")");
    }
    return findings;
}

std::string joined(const std::vector<std::string>& items)
{
    if (items.empty())
        return "none";
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : "; ") + item;
    return text;
}

void printFindings(const tableInfo_t& table, const tableFindings_t& findings)
{
    std::cout << table.kind << " table: " << tablePath(table) << "\n";
    if (!findings.readable) {
        std::cout << "  cannot be read: " << findings.error << "\n";
        return;
    }
    std::cout << "  size: " << findings.size << " bytes\n"
              << "  whole records: " << findings.records << " of " << table.recordSize << " bytes\n"
              << "  stray tail bytes: " << findings.strayBytes << "\n"
              << "  records whose location type is not " << deviceTypeName(static_cast<unsigned int>(table.type))
              << ": " << joined(findings.wrongTypes) << "\n"
              << "  locations stored more than once: " << joined(findings.duplicates) << "\n"
              << "  " << (findings.clean() ? "clean" : "NOT clean") << "\n";
}

}  // namespace

int checkTables()
{
    // Same order as ALL_TABLES, since the loop below pairs findings and table by index.
    const tableFindings_t findings[3] = {checkTable<chassisVPD>(CHASSIS_TABLE_INFO, false),
                                         checkTable<bpaVPD>(BPA_TABLE_INFO, false),
                                         checkTable<smaVPD>(SMA_TABLE_INFO, true)};
    bool readable = true;
    bool clean = true;
    for (int i = 0; i < 3; ++i) {
        printFindings(*ALL_TABLES[i], findings[i]);
        readable = readable && findings[i].readable;
        clean = clean && findings[i].clean();
    }
    std::cout << (clean ? "all three tables are clean" : "the tables are not clean") << std::endl;
    // Tested first because an unreadable table is also not clean: NO_STORE wins over
    // NOTHING_FOUND, even when the other tables could be read.
    if (!readable)
        return NO_STORE;
    return clean ? DELIVERED : NOTHING_FOUND;
}

}  // namespace vpdtool
