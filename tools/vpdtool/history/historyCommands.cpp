// diff, find, snapshot and history: the generations of the store, read from the
// live tables, their ".old" generation, inventory documents and the archive of
// snapshots. Only snapshot writes, and only into the archive.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "changeJson.h"
#include "changeText.h"
#include "exitStatus.h"
#include "fabricDiff.h"
#include "fabricTables.h"
#include "historyCommands.h"
#include "inventoryJson.h"
#include "locationKeys.h"
#include "markupText.h"
#include "partSightings.h"
#include "sightingJson.h"
#include "snapshotArchive.h"
#include "wholeFile.h"

namespace vpdtool {

namespace {

// Problems do not make the read fail: readArchive calls this after a successful read and still
// returns true, so the commands go on with what could be read.
void reportProblems(const char* command, const snapshotArchive& archive)
{
    for (const std::string& problem : archive.problems())
        std::cerr << "vpdtool: " << command << ": " << archive.directory() << "/" << problem << std::endl;
}

// The fabric as the tables (old: their ".old" generation) hold it; false, with a
// line for each table that cannot be read.
bool readTables(const char* command, fabric_t& fabric, bool old = false)
{
    // The failures come back as a list, so one run names each unreadable table and not just the
    // first.
    const std::vector<tableReadFailure_t> failures = readFabric(fabric, old);
    for (const tableReadFailure_t& failure : failures)
        std::cerr << "vpdtool: " << command << ": " << failure.path << ": " << failure.reason << std::endl;
    return failures.empty();
}

// The archive, read whole; false, said on standard error, when its folder cannot be read.
bool readArchive(const char* command, snapshotArchive& archive)
{
    if (!archive.read()) {
        std::cerr << "vpdtool: " << command << ": the archive cannot be read: " << archive.error() << std::endl;
        return false;
    }
    reportProblems(command, archive);
    return true;
}

// "@12": snapshot 12; "@-1": the latest, "@-2" the one before it. -1 when there is no such snapshot.
long snapshotOfSide(const std::string& side, const snapshotArchive& archive)
{
    // The size test keeps a bare "@-" out of this case. Its "-" then stays in the digits and is
    // refused below, as is the empty text after a bare "@".
    const bool fromLatest = side.size() > 2 && side[1] == '-';
    const std::string digits = side.substr(fromLatest ? 2 : 1);
    // Eighteen digits always fit an unsigned long long, so std::stoull below can neither overflow
    // nor meet a character it cannot parse.
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const unsigned long long n = std::stoull(digits);
    if (!fromLatest)
        return archive.find(n);
    const std::size_t count = archive.snapshots().size();
    // Counts back from the end: with 5 snapshots "@-1" gives index 4 and "@-5" index 0, while
    // "@-0" and "@-6" give -1. The range test comes first because count - n is unsigned and would
    // wrap.
    return n == 0 || n > count ? -1 : static_cast<long>(count - n);
}

// The generation a side names; DELIVERED, or the status of its failure, said on standard error.
int readSide(const std::string& side, const std::string& archiveDir, fabric_t& fabric)
{
    // The words "live" and "old" and a leading "@" are taken before file names, so a document with
    // such a name has to be given with a path, such as "./live".
    if (side == "live" || side == "old")
        return readTables("diff", fabric, side == "old") ? DELIVERED : NO_STORE;
    if (!side.empty() && side[0] == '@') {
        snapshotArchive archive(archiveDir);
        if (!readArchive("diff", archive))
            return NO_STORE;
        const long snapshot = snapshotOfSide(side, archive);
        if (snapshot < 0) {
            std::cerr << "vpdtool: diff: " << side << ": no such snapshot in " << archiveDir << std::endl;
            return NO_STORE;
        }
        fabric = archive.inventory(static_cast<std::size_t>(snapshot));
        return DELIVERED;
    }
    // What is left is the path of a document. One that cannot be read counts as NO_STORE, one that
    // is read but refused as INPUT_REJECTED; diffGenerations tells the two apart.
    std::string document;
    const std::string unread = readWholeFile(side, document);
    if (!unread.empty()) {
        std::cerr << "vpdtool: diff: " << side << ": cannot be read: " << unread << std::endl;
        return NO_STORE;
    }
    try {
        // As export writes it, also from tables that load would not have written.
        fabric = inventoryFromJson(document, true);
    } catch (const inputError& e) {
        std::cerr << "vpdtool: diff: " << side << ": " << (e.where().empty() ? "" : e.where() + ": ") << e.what()
                  << std::endl;
        return INPUT_REJECTED;
    }
    return DELIVERED;
}

std::string shown(const char* field, std::size_t capacity)
{
    return displayText(field, capacity);
}

// "YL10120A81C (pn 45D2871, fn 45D2872, cc 28C5, ec H86451): SMA GX++ IB DDR 4X ADAPTER".
std::string sightingText(const sighting_t& s)
{
    std::string text = describeRecord(*s.table, s.location) + " " + s.slot + "  ";
    if (s.isMtms)
        return text + shown(s.typeModelSerial.getTM(), mtms::TM_CAP) + "*" +
               shown(s.typeModelSerial.getSE(), mtms::SE_CAP);
    const fru_stanza& f = s.fru;
    return text + shown(f.getSN(), fru_stanza::SN_CAP) + " (pn " + shown(f.getPN(), fru_stanza::PN_CAP) + ", fn " +
           shown(f.getFN(), fru_stanza::FN_CAP) + ", cc " + shown(f.getCC(), fru_stanza::CC_CAP) + ", ec " +
           shown(f.getEC(), fru_stanza::EC_CAP) + "): " + shown(f.getDS(), fru_stanza::DS_CAP);
}

// "snapshot 3 2025-03-04 10:00:00Z" or "snapshots 3 to 7, 2025-03-04 10:00:00Z to 2025-03-08 10:00:00Z".
std::string whenText(const sighting_t& s, const snapshotArchive& archive)
{
    // Live and old sightings return here because their first and last are plain zeros, not indexes
    // into the archive's snapshots.
    if (std::strcmp(s.where, "snapshot") != 0)
        return s.where;
    const snapshotInfo_t& first = archive.snapshots()[s.first];
    const snapshotInfo_t& last = archive.snapshots()[s.last];
    if (s.first == s.last)
        return "snapshot " + std::to_string(first.number) + ", " + snapshotTime(first.time);
    // The numbers shown are the snapshots' own, the count is that of the sighting. The two can
    // differ, since a run is made of neighbours in the archive's list, whose numbers need not be
    // consecutive.
    return "snapshots " + std::to_string(first.number) + " to " + std::to_string(last.number) + ", " +
           snapshotTime(first.time) + " to " + snapshotTime(last.time) + " (" + std::to_string(s.snapshots) +
           " snapshots)";
}

void printSightings(const std::vector<sighting_t>& sightings, const snapshotArchive& archive)
{
    // Lines end in "\n" without a flush; both callers print a total with std::endl afterwards,
    // which flushes them all.
    for (const sighting_t& s : sightings)
        std::cout << whenText(s, archive) << ": " << sightingText(s) << "\n";
}

// Lets findParts pass over a store that has no ".old" generation without an error line. One
// existing file is enough to have the generation read.
bool anyOldTable()
{
    for (const vpdTableInfo_t& table : vpdAllTables())
        if (::access(table.oldPath, F_OK) == 0)
            return true;
    return false;
}

// The archive's folder, made when it is not there, locked against a second
// snapshot taken at once. -1, said on standard error, when it cannot be.
int lockArchive(const std::string& dir)
{
    // An existing folder is the normal case, so EEXIST is no error. Just the last part of the path
    // is created; a missing parent fails here.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::cerr << "vpdtool: snapshot: " << dir << ": " << std::strerror(errno) << std::endl;
        return -1;
    }
    const std::string lockPath = dir + "/.lock";
    // O_NOFOLLOW makes the open fail if .lock is a symbolic link, and O_CLOEXEC keeps the
    // descriptor, and with it the lock, from passing to an executed program. The file is left in
    // the folder afterwards; the lock is what counts, not the file's existence.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // LOCK_EX without LOCK_NB waits until the other holder is done. The lock lasts as long as the
    // returned descriptor is open, so the caller must keep it until the archive is written and
    // then close it.
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        // The message comes before the close, which could overwrite errno.
        std::cerr << "vpdtool: snapshot: " << lockPath << ": " << std::strerror(errno) << std::endl;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

std::string sizeText(std::uint64_t bytes)
{
    const std::uint64_t KIB = 1024;
    // A unit is used from ten of it upwards, so the rounding down loses less than a tenth: 10239
    // stays "10239 bytes", 10240 becomes "10 KiB", and "MiB" starts at 10485760 bytes.
    if (bytes < 10 * KIB)
        return std::to_string(bytes) + " bytes";
    if (bytes < 10 * KIB * KIB)
        return std::to_string(bytes / KIB) + " KiB";
    return std::to_string(bytes / (KIB * KIB)) + " MiB";
}

std::uint64_t archiveBytes(const snapshotArchive& archive)
{
    std::uint64_t total = 0;
    for (const snapshotInfo_t& s : archive.snapshots())
        total += s.bytes;
    return total;
}

}  // namespace

int diffGenerations(const std::string& before, const std::string& after, const std::string& archive, bool asJson,
                    bool timestamps)
{
    fabric_t was, now;
    // Both sides are read before either status is looked at, so one run reports the failures of
    // both.
    const int beforeStatus = readSide(before, archive, was);
    const int afterStatus = readSide(after, archive, now);
    // When the sides fail in different ways, a rejected document (2) wins over a store that cannot
    // be read (3).
    if (beforeStatus != DELIVERED || afterStatus != DELIVERED)
        return beforeStatus == INPUT_REJECTED || afterStatus == INPUT_REJECTED ? INPUT_REJECTED : NO_STORE;
    diffOptions_t options;
    options.timestamps = timestamps;
    const std::vector<fabricChange_t> changes = diffFabrics(was, now, options);
    if (asJson)
        std::cout << changesToJson(changes).dump(2) << std::endl;
    else
        std::cout << changesText(changes) << std::flush;
    // A difference is reported through the status as well, so a script can compare two generations
    // without parsing the output.
    return changes.empty() ? DELIVERED : PROBLEMS_FOUND;
}

int findParts(const std::string& text, const std::string& archiveDir, bool asJson)
{
    const std::string prefix = comparable(text);
    // An empty prefix would match every field, so blank text is refused before any table is read.
    if (prefix.empty()) {
        std::cerr << "vpdtool: find: the text to find is empty" << std::endl;
        return USAGE_ERROR;
    }
    const auto startsWith = [&prefix](const char* field, std::size_t capacity) {
        // Both sides go through comparable, so "yl10" finds "YL10120A81C". A field shorter than
        // the prefix compares unequal, and an empty field is no error, as position 0 is valid in
        // any string.
        return comparable(fieldText(field, capacity)).compare(0, prefix.size(), prefix) == 0;
    };
    slotQuery_t query;
    // Both lambdas capture by reference; that holds because query is used within this function
    // alone, while startsWith and prefix are alive.
    query.fru = [&](const recordFields_t&, const fruSlot_t& slot) {
        const fru_stanza& f = slot.fru;
        return startsWith(f.getSN(), fru_stanza::SN_CAP) || startsWith(f.getPN(), fru_stanza::PN_CAP) ||
               startsWith(f.getFN(), fru_stanza::FN_CAP) || startsWith(f.getCC(), fru_stanza::CC_CAP);
    };
    query.mtms = [&](const recordFields_t& record) {
        const mtms& m = record.typeModelSerial;
        // Joined as TYPE*SERIAL, so text that runs across the star still matches. The second test
        // below also finds a record by its serial alone.
        const std::string whole = fieldText(m.getTM(), mtms::TM_CAP) + "*" + fieldText(m.getSE(), mtms::SE_CAP);
        return startsWith(whole.c_str(), whole.size()) || startsWith(m.getSE(), mtms::SE_CAP);
    };
    fabric_t live;
    // The live tables are required. Failures of the old generation or the archive further down are
    // said on standard error, and the search goes on with the hits it has.
    if (!readTables("find", live))
        return NO_STORE;
    // Hits are collected as live, then old, then archive, and are printed in that order.
    std::vector<sighting_t> hits = sightingsIn(live, "live", query);
    fabric_t old;
    if (anyOldTable() && readTables("find", old, true)) {
        const std::vector<sighting_t> oldHits = sightingsIn(old, "old", query);
        hits.insert(hits.end(), oldHits.begin(), oldHits.end());
    }
    snapshotArchive archive(archiveDir);
    if (readArchive("find", archive)) {
        const std::vector<sighting_t> archived = sightingsIn(archive, query);
        hits.insert(hits.end(), archived.begin(), archived.end());
    }
    if (asJson) {
        std::cout << sightingsToJson("hits", hits, archive).dump(2) << std::endl;
    } else {
        printSightings(hits, archive);
        std::cout << hits.size() << (hits.size() == 1 ? " hit" : " hits") << std::endl;
    }
    return hits.empty() ? NOTHING_FOUND : DELIVERED;
}

int takeSnapshot(const std::string& archiveDir, long long keep, bool list)
{
    snapshotArchive archive(archiveDir);
    // Listing returns before lockArchive, so it neither waits for a running snapshot nor creates
    // the folder.
    if (list) {
        if (!readArchive("snapshot", archive))
            return NO_STORE;
        for (const snapshotInfo_t& s : archive.snapshots())
            std::cout << s.number << "  " << snapshotTime(s.time) << "  " << sizeText(s.bytes) << "  "
                      << (s.full ? "every record" : "changes since " + std::to_string(s.base)) << "\n";
        std::cout << archive.snapshots().size() << " snapshots, " << sizeText(archiveBytes(archive)) << " in "
                  << archiveDir << std::endl;
        return archive.snapshots().empty() ? NOTHING_FOUND : DELIVERED;
    }
    // The lock is taken before the archive is read, so that a second snapshot started meanwhile
    // reads what this one wrote.
    const int lock = lockArchive(archiveDir);
    if (lock < 0)
        return NO_STORE;
    snapshotInfo_t taken{};
    std::size_t removed = 0;
    // The order matters: the archive is read first, then the new snapshot is taken, and older ones
    // are pruned after that succeeded. A failed take therefore removes nothing. The lock is
    // released below whether the chain succeeded or not.
    const bool done = readArchive("snapshot", archive) &&
                      archive.take(static_cast<std::int64_t>(::time(nullptr)), taken) &&
                      archive.prune(static_cast<std::size_t>(keep), removed);
    ::close(lock);
    if (!done) {
        if (!archive.error().empty())
            std::cerr << "vpdtool: snapshot: " << archive.error() << std::endl;
        return NO_STORE;
    }
    std::cout << "snapshot " << taken.number << " of " << vpdDataDir() << " taken " << snapshotTime(taken.time) << ": "
              << sizeText(taken.bytes) << ", "
              << (taken.full ? "every record" : "the changes since snapshot " + std::to_string(taken.base)) << "; "
              << archive.snapshots().size() << " snapshots, " << sizeText(archiveBytes(archive)) << " in "
              << archiveDir;
    if (removed != 0)
        std::cout << "; " << removed << " older removed";
    std::cout << std::endl;
    return DELIVERED;
}

int showHistory(const std::string& serial, const std::string& location, const std::string& archiveDir, bool asJson)
{
    // Both given is refused here; neither given ends in the same status further down, where the
    // serial turns out empty.
    if (!location.empty() && !serial.empty()) {
        std::cerr << "vpdtool: history: a SERIAL or --location, not both" << std::endl;
        return USAGE_ERROR;
    }
    slotQuery_t query;
    if (!location.empty()) {
        // KIND:FRAME:CAGE[:CHIP][:SLOT], the chip only for the SMA table.
        std::vector<std::string> parts;
        // Empty pieces are kept: "sma:1::3" gives four parts, and the empty cage is refused below.
        // In the last round colon is npos, and substr takes the rest of the text.
        for (std::size_t start = 0;;) {
            const std::size_t colon = location.find(':', start);
            parts.push_back(location.substr(start, colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        const vpdTableInfo_t* table = tableOfKind(parts[0]);
        const std::size_t numbers = table != nullptr && table->keyHasChip ? 3 : 2;
        // With the kind in front, an sma location has 4 or 5 parts, the others 3 or 4; the extra
        // one is the slot.
        bool valid = table != nullptr && parts.size() >= 1 + numbers && parts.size() <= 2 + numbers;
        unsigned long values[3] = {};
        // The valid in the loop condition keeps parts[1 + i] in range: with too few parts the loop
        // does not run at all.
        for (std::size_t i = 0; valid && i < numbers; ++i) {
            const std::string& p = parts[1 + i];
            // At most four digits, so std::stoul cannot fail and the value is at most 9999.
            valid = !p.empty() && p.size() <= 4 && p.find_first_not_of("0123456789") == std::string::npos;
            values[i] = valid ? std::stoul(p) : 0;
        }
        if (!valid) {
            std::cerr << "vpdtool: history: --location " << location
                      << ": is no location: KIND:FRAME:CAGE[:SLOT] (chassis, bpa) or sma:FRAME:CAGE:CHIP[:SLOT]"
                      << std::endl;
            return USAGE_ERROR;
        }
        // For a table without a chip in its key, values[2] is still its initial 0. The table
        // pointer is not null here, as valid covers that.
        const loc_id_t place(0, 0, table->type, static_cast<unsigned int>(values[0]),
                             static_cast<unsigned int>(values[1]), static_cast<unsigned int>(values[2]));
        // The wanted place and each record go through the same key function, so they are compared
        // by what the table counts as its key, not by the whole loc_id_t.
        const std::uint32_t key = vpdRecordKey(*table, place);
        // A trailing colon, as in "bpa:1:2:", gives an empty slot and so means the whole record,
        // as if it were left out.
        const std::string slot = parts.size() > 1 + numbers ? parts.back() : "";
        // Captured by value, because key and slot go out of scope before the query is run. Slots
        // with an empty serial are passed over. query.mtms stays unset in both branches, so
        // history reports FRU slots and no type-model-serials.
        query.fru = [table, key, slot](const recordFields_t& record, const fruSlot_t& s) {
            return record.table == table && vpdRecordKey(*table, record.location) == key &&
                   (slot.empty() || slot == s.name) && !s.serial().empty();
        };
    } else {
        const std::string wanted = comparable(serial);
        if (wanted.empty()) {
            std::cerr << "vpdtool: history: a SERIAL or --location is required" << std::endl;
            return USAGE_ERROR;
        }
        // The whole serial has to match, case and trailing blanks aside; findParts in contrast
        // takes a prefix.
        query.fru = [wanted](const recordFields_t&, const fruSlot_t& s) { return comparable(s.serial()) == wanted; };
    }
    snapshotArchive archive(archiveDir);
    if (!readArchive("history", archive))
        return NO_STORE;
    // The archive alone is searched, so a part put in after the latest snapshot does not show up
    // here.
    const std::vector<sighting_t> sightings = sightingsIn(archive, query);
    if (asJson) {
        std::cout << sightingsToJson("sightings", sightings, archive).dump(2) << std::endl;
    } else {
        printSightings(sightings, archive);
        std::cout << sightings.size() << (sightings.size() == 1 ? " sighting" : " sightings") << " in "
                  << archive.snapshots().size() << " snapshots of " << archiveDir << std::endl;
    }
    return sightings.empty() ? NOTHING_FOUND : DELIVERED;
}

}  // namespace vpdtool
