/*
 * Stores generations of the three VPD tables as numbered files and rebuilds them in memory. read()
 * sorts the folder's files by number and decodes them in that order, because a snapshot that
 * copies records needs its base rebuilt first. New records go into one byte pool per table, and a
 * generation is three lists of indexes into those pools. take() and prune() work from what the
 * last read() found, write through encode() and replaceFile(), and finish with a read() of their
 * own. That read() clears the pools, so snapshot positions and record pointers obtained before it
 * no longer hold.
 */
#include "snapshotArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "output/atomicFile.h"
#include "wholeFile.h"

namespace vpdtool {

namespace {

// The file: magic, version, flags, number, time, base, digest; for each table its
// record size, its number of records and its runs; then the checksum of all
// bytes before it. Integers are little-endian, as in the tables.
const char MAGIC[8] = {'V', 'P', 'D', 'S', 'N', 'A', 'P', '1'};
// readSnapshot() refuses a file with another number, so a change to the layout needs a new one
// here.
const std::uint32_t VERSION = 1;
const std::uint32_t FLAG_FULL = 1;
const std::uint8_t RUN_COPY = 0;     // records of the base: first index, count
const std::uint8_t RUN_RECORDS = 1;  // new records: count, then their bytes
const char SUFFIX[] = ".snapshot";
// The fixed fields add up to 48 bytes; with the checksum, a file shorter than 56 bytes is turned
// away before its fields are read.
const std::size_t HEADER_BYTES = 8 + 4 + 4 + 8 + 8 + 8 + 8;
const std::size_t CHECKSUM_BYTES = 8;
// More records than any fabric's table holds (a switch chassis table of 38 GB):
// a snapshot that claims them is damaged, and is not given the memory it asks for.
const std::uint64_t MAX_RECORDS = std::uint64_t(1) << 24;

// 64-bit FNV-1a, for the checksum of a file and for the hash of a record. Both end up in files,
// the second through the digest, so another function here would make existing snapshots fail their
// checks.
std::uint64_t fnv1a(const char* data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Spreads the bits of a value over the whole word, so that sums of terms tell positions apart.
std::uint64_t mixed(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// One record's part of a generation's digest: its table, position and bytes.
std::uint64_t digestTerm(int table, std::size_t position, std::uint64_t recordHash)
{
    // The table goes into the top byte and the position below it, so equal records in different
    // places give different terms: table 1, position 5 adds 0x0100000000000005 to the hash before
    // mixing.
    return mixed(recordHash + (static_cast<std::uint64_t>(table) << 56) + position);
}

// A table's length is a term of its own, so even an empty table contributes to the digest; the
// shift gives each table a different constant.
std::uint64_t countTerm(int table, std::size_t count)
{
    return mixed(count ^ (0xC0FFEEULL << table));
}

void putU8(std::string& out, std::uint8_t v)
{
    out += static_cast<char>(v);
}

void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads the fields of a file in order; a read past the end fails and stays failed.
class fieldReader {
public:
    fieldReader(const std::string& bytes, std::size_t end) : data(bytes), size(end) {}

    bool ok() const { return good; }
    std::size_t position() const { return at; }

    std::uint64_t number(int bytes)
    {
        if (!take(static_cast<std::size_t>(bytes)))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[at - bytes + i])) << (8 * i);
        return v;
    }

    // Compares the count while it still has 64 bits, before it is narrowed to size_t. Null means
    // that fewer bytes are left; otherwise the pointer leads into the string being read and lasts
    // only as long as that string is unchanged.
    const char* bytes(std::uint64_t count)
    {
        if (count > size - at || !take(static_cast<std::size_t>(count)))
            return nullptr;
        return data.data() + at - count;
    }

private:
    bool take(std::size_t count)
    {
        // at never passes size, so the subtraction cannot wrap, whereas at + count could with a
        // huge count from a damaged file.
        if (!good || count > size - at) {
            good = false;
            return false;
        }
        at += count;
        return true;
    }

    const std::string& data;
    std::size_t size;
    std::size_t at = 0;
    bool good = true;
};

struct run_t {
    std::uint8_t kind;
    std::uint64_t first;  // RUN_COPY: the base's index
    std::uint64_t count;
    const char* records;  // RUN_RECORDS: their bytes
};

std::string fileName(std::uint64_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%08llu%s", static_cast<unsigned long long>(number), SUFFIX);
    return name;
}

// The number of a snapshot's file name, or 0 for any other name.
std::uint64_t numberOf(const std::string& name)
{
    // For a name shorter than the suffix this wraps around, which is harmless because the size is
    // tested first below. For "00000012.snapshot" it is 8, and the first character that is no
    // digit must stand exactly there. Nineteen digits always fit in 64 bits, so stoull cannot
    // overflow.
    const std::size_t digits = name.size() - (sizeof SUFFIX - 1);
    if (name.size() <= sizeof SUFFIX - 1 || digits > 19 || name.compare(digits, std::string::npos, SUFFIX) != 0 ||
        name.find_first_not_of("0123456789") != digits)
        return 0;
    return std::stoull(name.substr(0, digits));
}

}  // namespace

std::string snapshotTime(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm utc{};
    char text[32] = "";
    // A time that gmtime_r cannot convert gives an empty string.
    if (gmtime_r(&t, &utc) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &utc);
    return text;
}

snapshotArchive::snapshotArchive(std::string directory) : dir(std::move(directory))
{
}

const void* snapshotArchive::record(std::size_t snapshot, int table, std::size_t i) const
{
    return pooled(table, generations[snapshot].of[table][i]);
}

long snapshotArchive::find(std::uint64_t number) const
{
    // The position found serves for good and generations alike, since readSnapshot() appends to
    // both together.
    for (std::size_t i = 0; i < good.size(); ++i)
        if (good[i].number == number)
            return static_cast<long>(i);
    return -1;
}

fabric_t snapshotArchive::inventory(std::size_t snapshot) const
{
    fabric_t fabric;
    const auto fill = [&](auto& list, table_t table) {
        const int t = static_cast<int>(vpdTableIndex(*vpdTableOf(table)));
        list.resize(records(snapshot, t));
        // Copies the stored bytes over the record as a whole, which relies on the record type
        // being as large as the table's recordSize.
        for (std::size_t i = 0; i < list.size(); ++i)
            std::memcpy(static_cast<void*>(&list[i]), record(snapshot, t, i), sizeof list[i]);
    };
    fill(fabric.chassis, CHASSIS_TABLE);
    fill(fabric.bpa, BPA_TABLE);
    fill(fabric.sma, SMA_TABLE);
    return fabric;
}

// Appends one record and its hash in step, so that one index finds both. The index is the number
// of hashes before the append.
std::uint32_t snapshotArchive::addToPool(int table, const char* bytes)
{
    const std::size_t size = vpdTableAt(table).recordSize;
    const auto index = static_cast<std::uint32_t>(poolHashes[table].size());
    pools[table].append(bytes, size);
    poolHashes[table].push_back(fnv1a(bytes, size));
    return index;
}

// Must add up the same terms as encode() does, or no snapshot would pass its check. The sum wraps
// modulo 2^64, and the order of adding does not matter because each term carries its own position.
std::uint64_t snapshotArchive::digestOf(const generation_t& generation) const
{
    std::uint64_t digest = 0;
    for (int t = 0; t < 3; ++t) {
        digest += countTerm(t, generation.of[t].size());
        for (std::size_t i = 0; i < generation.of[t].size(); ++i)
            digest += digestTerm(t, i, poolHashes[t][generation.of[t][i]]);
    }
    return digest;
}

bool snapshotArchive::read()
{
    failure.clear();
    skipped.clear();
    fileList.clear();
    good.clear();
    generations.clear();
    for (int t = 0; t < 3; ++t) {
        pools[t].clear();
        poolHashes[t].clear();
    }
    highest = 0;
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) {
        // The folder need not exist yet; other failures to open it are errors.
        if (errno == ENOENT)
            return true;
        failure = dir + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::pair<std::uint64_t, std::string>>& files = fileList;
    files.clear();
    while (const dirent* entry = ::readdir(folder)) {
        const std::uint64_t number = numberOf(entry->d_name);
        if (number != 0)
            files.emplace_back(number, entry->d_name);
    }
    ::closedir(folder);
    // readdir promises no order, and a base must be in good before the snapshots that copy from it
    // are read.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // Counts damaged files too, so that take() does not reuse the number of a file that could
        // not be read.
        highest = std::max(highest, f.first);
        readSnapshot(f.second, f.first);
    }
    return true;
}

// Checks the whole file before any of it is taken: its checksum, its form, its
// base and, once rebuilt, its generation's digest.
bool snapshotArchive::readSnapshot(const std::string& name, std::uint64_t number)
{
    const auto skip = [&](const std::string& why) {
        skipped.push_back(name + ": " + why + "; skipped");
        return false;
    };
    std::string bytes;
    const std::string unread = readWholeFile(dir + "/" + name, bytes);
    if (!unread.empty())
        return skip("cannot be read: " + unread);
    if (bytes.size() < HEADER_BYTES + CHECKSUM_BYTES || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0)
        return skip("damaged: no snapshot, or cut short");
    fieldReader checksum(bytes, bytes.size());
    // Moves past everything but the last 8 bytes, where the stored checksum begins.
    checksum.bytes(bytes.size() - CHECKSUM_BYTES);
    if (checksum.number(8) != fnv1a(bytes.data(), bytes.size() - CHECKSUM_BYTES))
        return skip("damaged: its checksum does not match, it was changed or cut short");

    fieldReader in(bytes, bytes.size() - CHECKSUM_BYTES);
    in.bytes(sizeof MAGIC);
    const auto version = static_cast<std::uint32_t>(in.number(4));
    const auto flags = static_cast<std::uint32_t>(in.number(4));
    // Braces evaluate their members from left to right, so the number is read before the time, as
    // they lie in the file. The base and the digest follow and must be read in that order as well.
    snapshotInfo_t info{
        in.number(8), static_cast<std::int64_t>(in.number(8)), (flags & FLAG_FULL) != 0, 0, bytes.size(), name};
    info.base = in.number(8);
    const std::uint64_t digest = in.number(8);
    if (version != VERSION)
        return skip("written by another version of vpdtool (format " + std::to_string(version) + ")");
    if (info.number != number)
        return skip("damaged: it holds snapshot " + std::to_string(info.number));
    // The base is looked up among the snapshots accepted so far, so one skipped snapshot also
    // brings down those that build on it, up to the next full one.
    const long base = info.full ? -1 : find(info.base);
    if (!info.full && base < 0)
        return skip("its base, snapshot " + std::to_string(info.base) + ", is damaged or not in the archive");

    std::vector<run_t> runs[3];
    std::uint64_t counts[3] = {};
    for (int t = 0; t < 3; ++t) {
        const std::size_t size = vpdTableAt(t).recordSize;
        const std::uint64_t recordSize = in.number(4);
        counts[t] = in.number(8);
        const std::uint64_t runCount = in.number(8);
        if (!in.ok() || recordSize != size)
            return skip("damaged: a table's records are not of its size");
        std::uint64_t total = 0;
        // A damaged run count cannot keep this going: past the end, number() returns 0 and ok()
        // turns false, which ends the loop, and the test after it rejects the file.
        for (std::uint64_t r = 0; r < runCount && in.ok(); ++r) {
            run_t run{static_cast<std::uint8_t>(in.number(1)), 0, 0, nullptr};
            if (run.kind == RUN_COPY) {
                run.first = in.number(8);
                run.count = in.number(8);
                const std::size_t baseCount = base < 0 ? 0 : generations[static_cast<std::size_t>(base)].of[t].size();
                // Written as a subtraction so that first + count cannot overflow. With 10 records
                // in the base, first 8 and count 2 pass, while count 3 exceeds the 2 that are
                // left.
                if (base < 0 || run.first > baseCount || run.count > baseCount - run.first)
                    return skip("damaged: it copies records its base does not have");
            } else {
                run.count = in.number(8);
                // The count is held against the file's size first, so that the multiplication
                // cannot overflow. A run of unknown kind is read this way too and then refused.
                run.records = run.count > (bytes.size() / size) ? nullptr : in.bytes(run.count * size);
                if (run.kind != RUN_RECORDS || run.records == nullptr)
                    return skip("damaged: cut short or malformed");
            }
            // Copy runs take 17 bytes however many records they name, so a small file could claim
            // an enormous table; the limit is tested after each run, before memory is reserved.
            total += run.count;
            if (total > MAX_RECORDS)
                return skip("damaged: more records than a table holds");
            runs[t].push_back(run);
        }
        if (!in.ok() || total != counts[t])
            return skip("damaged: cut short or malformed");
    }
    if (in.position() != bytes.size() - CHECKSUM_BYTES)
        return skip("damaged: bytes after its tables");

    // Nothing was added to the pools until the whole form was checked. A copy run takes over the
    // base's indexes, and a run of new records is copied out of bytes, which its pointers still
    // lead into.
    generation_t generation;
    for (int t = 0; t < 3; ++t) {
        const std::size_t size = vpdTableAt(t).recordSize;
        std::vector<std::uint32_t>& list = generation.of[t];
        list.reserve(static_cast<std::size_t>(counts[t]));
        for (const run_t& run : runs[t]) {
            if (run.kind == RUN_COPY) {
                const std::vector<std::uint32_t>& from = generations[static_cast<std::size_t>(base)].of[t];
                list.insert(list.end(), from.begin() + static_cast<long>(run.first),
                            from.begin() + static_cast<long>(run.first + run.count));
            } else {
                for (std::uint64_t i = 0; i < run.count; ++i)
                    list.push_back(addToPool(t, run.records + i * size));
            }
        }
    }
    // The checksum covers only this file; the digest also shows whether the records copied from
    // the base are the ones that were meant.
    if (digestOf(generation) != digest)
        return skip("damaged: it does not rebuild the generation it was taken of");
    good.push_back(info);
    generations.push_back(std::move(generation));
    return true;
}

// Writes the tables as runs against the generation at position base, or in full when base is -1.
// From info it takes just the number and the time; the flag and the base's number follow from
// base. With base records A B C D and new ones A B X D, the runs are copy (0, 2), one new record
// X, and copy (3, 1).
std::string snapshotArchive::encode(const snapshotInfo_t& info, const std::vector<std::string>& tables, long base) const
{
    std::string body;
    std::uint64_t digest = 0;
    for (int t = 0; t < 3; ++t) {
        const std::size_t size = vpdTableAt(t).recordSize;
        const std::string& bytes = tables[static_cast<std::size_t>(t)];
        const std::size_t count = bytes.size() / size;
        digest += countTerm(t, count);
        // The base's records by their hash, the first position of each.
        const std::vector<std::uint32_t>* from =
            base < 0 ? nullptr : &generations[static_cast<std::size_t>(base)].of[t];
        std::unordered_map<std::uint64_t, std::size_t> positions;
        if (from != nullptr)
            for (std::size_t i = 0; i < from->size(); ++i)
                positions.emplace(poolHashes[t][(*from)[i]], i);
        const auto sameAsBase = [&](const char* record, std::size_t position) {
            return position < from->size() && std::memcmp(record, pooled(t, (*from)[position]), size) == 0;
        };
        std::vector<run_t> runs;
        for (std::size_t i = 0; i < count; ++i) {
            const char* record = bytes.data() + i * size;
            const std::uint64_t hash = fnv1a(record, size);
            digest += digestTerm(t, i, hash);
            if (from != nullptr) {
                // Trying the base's next record first keeps an unchanged stretch in one run, even
                // where repeated records would make the hash lead back to an earlier position.
                if (!runs.empty() && runs.back().kind == RUN_COPY &&
                    sameAsBase(record, static_cast<std::size_t>(runs.back().first + runs.back().count))) {
                    ++runs.back().count;
                    continue;
                }
                const auto found = positions.find(hash);
                // The bytes are compared as well, so two records that merely share a hash are
                // never taken for each other.
                if (found != positions.end() && sameAsBase(record, found->second)) {
                    runs.push_back({RUN_COPY, found->second, 1, nullptr});
                    continue;
                }
            }
            // New records in a row lie side by side in the table's bytes, so the run's pointer to
            // the first one serves for all of them.
            if (!runs.empty() && runs.back().kind == RUN_RECORDS)
                ++runs.back().count;
            else
                runs.push_back({RUN_RECORDS, 0, 1, record});
        }
        putU32(body, static_cast<std::uint32_t>(size));
        putU64(body, count);
        putU64(body, runs.size());
        for (const run_t& run : runs) {
            putU8(body, run.kind);
            if (run.kind == RUN_COPY) {
                putU64(body, run.first);
                putU64(body, run.count);
            } else {
                putU64(body, run.count);
                body.append(run.records, static_cast<std::size_t>(run.count) * size);
            }
        }
    }
    std::string out(MAGIC, sizeof MAGIC);
    putU32(out, VERSION);
    putU32(out, base < 0 ? FLAG_FULL : 0);
    putU64(out, info.number);
    putU64(out, static_cast<std::uint64_t>(info.time));
    putU64(out, base < 0 ? 0 : good[static_cast<std::size_t>(base)].number);
    putU64(out, digest);
    out += body;
    putU64(out, fnv1a(out.data(), out.size()));
    return out;
}

// Needs an earlier read(), which supplies the base and the next number.
bool snapshotArchive::take(std::int64_t now, snapshotInfo_t& taken)
{
    std::vector<std::string> tables(3);
    for (int t = 0; t < 3; ++t) {
        vpdTableReader reader(vpdTableAt(t));
        while (const void* record = reader.next())
            tables[static_cast<std::size_t>(t)].append(static_cast<const char*>(record), vpdTableAt(t).recordSize);
        // next() returns null at the end and on failure alike, so the two are told apart here,
        // before anything is written.
        if (!reader.isOpen() || reader.readFailed()) {
            failure = std::string(vpdTableAt(t).path) + ": " + reader.error();
            return false;
        }
    }
    // A full snapshot now and then bounds what a damaged one can cost.
    std::size_t sinceFull = 0;
    // Counts the snapshots after the latest full one. With FULL_EVERY at 100, 98 of them allow one
    // more snapshot of changes and 99 make the next one full, so an undamaged archive has full
    // snapshots at 1, 101 and 201.
    for (std::size_t i = good.size(); i > 0 && !good[i - 1].full; --i)
        ++sinceFull;
    const long base = good.empty() || sinceFull + 1 >= FULL_EVERY ? -1 : static_cast<long>(good.size()) - 1;
    taken = {highest + 1, now, base < 0, base < 0 ? 0 : good.back().number, 0, fileName(highest + 1)};
    const std::string content = encode(taken, tables, base);
    taken.bytes = content.size();
    std::string error;
    if (!replaceFile(dir + "/" + taken.file, content, error)) {
        failure = error;
        return false;
    }
    return read();
}

bool snapshotArchive::prune(std::size_t keep, std::size_t& removed)
{
    removed = 0;
    // A keep of 0 removes nothing. With 5 good snapshots and keep 2, oldest is 3, the fourth of
    // them.
    if (keep == 0 || good.size() <= keep)
        return true;
    const std::size_t oldest = good.size() - keep;
    // Its base is about to be removed, so it is written in full under its own name before anything
    // is deleted. Its number, time and record positions stay the same, so the snapshots that copy
    // from it still rebuild.
    if (!good[oldest].full) {
        std::vector<std::string> tables(3);
        for (int t = 0; t < 3; ++t)
            for (std::size_t i = 0; i < records(oldest, t); ++i)
                tables[static_cast<std::size_t>(t)].append(static_cast<const char*>(record(oldest, t, i)),
                                                           vpdTableAt(t).recordSize);
        std::string error;
        if (!replaceFile(dir + "/" + good[oldest].file, encode(good[oldest], tables, -1), error)) {
            failure = error;
            return false;
        }
    }
    const std::uint64_t first = good[oldest].number;
    // Goes by fileList rather than good, so damaged files with lower numbers are removed too. A
    // file that is already gone is neither counted nor an error.
    for (const auto& file : fileList) {
        if (file.first >= first)
            continue;
        const std::string path = dir + "/" + file.second;
        if (::unlink(path.c_str()) == 0)
            ++removed;
        else if (errno != ENOENT) {
            failure = path + ": " + std::strerror(errno);
            return false;
        }
    }
    return read();
}

}  // namespace vpdtool
