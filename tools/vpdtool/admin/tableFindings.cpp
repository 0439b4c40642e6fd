/*
 * Reads one table file record by record, handing each record to the caller as JSON while noting
 * wrong types, unprintable texts and repeated keys. The first pass only marks keys in a bitmap;
 * when one comes up again, a second pass over the same file collects the record numbers. The
 * resulting findings then answer whether the table is clean and put their lists into single lines
 * of text.
 */
#include "tableFindings.h"

#include <cstring>
#include <map>
#include <set>

#include "bpaVPD.h"
#include "chassisVPD.h"
#include "deviceTypes.h"
#include "locationKeys.h"
#include "smaVPD.h"

namespace vpdtool {

namespace {

template <typename Record>
json jsonOfBytes(const void* bytes)
{
    // The bytes are copied into a real Record because the reader's buffer need not be aligned for
    // one; bytes must point to at least sizeof(Record) of them.
    Record record;
    std::memcpy(static_cast<void*>(&record), bytes, sizeof record);
    return toJson(record);
}

// A text byte that the record printers show: printable ASCII. Texts are the only
// strings of a record's JSON besides the names of location types, which are printable.
bool printableText(const std::string& utf8)
{
    // Every byte of a non-ASCII character in UTF-8 is 0x80 or above, so testing single bytes
    // rejects such characters without decoding them.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E)
            return false;
    }
    return true;
}

// Walks the JSON depth first and extends the path on the way down: "sma[3]" becomes
// "sma[3].sma_fru", then "sma[3].sma_fru.ds", which is recorded if that string fails. Numbers,
// booleans and null have no text and are passed over.
void findUnprintable(const json& value, const std::string& where, std::vector<std::string>& found)
{
    if (value.is_string()) {
        if (!printableText(value.get_ref<const std::string&>()))
            found.push_back(where);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            findUnprintable(*it, where + "." + it.key(), found);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            findUnprintable(value[i], where + "[" + std::to_string(i) + "]", found);
    }
}

}  // namespace

std::string joined(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

bool tableFindings_t::clean() const
{
    // readable comes first because a table that could not be read may have empty lists, yet must
    // not count as clean.
    return readable && strayBytes == 0 && wrongTypes.empty() && repeated.empty() && unprintable.empty();
}

std::string tableFindings_t::wrongTypesText() const
{
    std::vector<std::string> items;
    for (const wrongType_t& w : wrongTypes)
        items.push_back(std::to_string(w.record) + " (type " + deviceTypeName(w.type) + ")");
    return joined(items, "; ");
}

std::string tableFindings_t::repeatedText() const
{
    std::vector<std::string> items;
    for (const repeatedLocation_t& r : repeated) {
        // A location held by records 3 and 7 ends in "(records 3, 7)"; the numbers count from 0.
        std::string text = describeKey(*table, r.location) + " (records";
        for (std::size_t i = 0; i < r.records.size(); ++i)
            text += (i == 0 ? " " : ", ") + std::to_string(r.records[i]);
        items.push_back(text + ")");
    }
    return joined(items, "; ");
}

json recordToJson(const vpdTableInfo_t& table, const void* record)
{
    switch (table.table) {
    case SMA_TABLE:
        return jsonOfBytes<smaVPD>(record);
    case BPA_TABLE:
        return jsonOfBytes<bpaVPD>(record);
    case CHASSIS_TABLE:
        return jsonOfBytes<chassisVPD>(record);
    }
    // A table value outside the three kinds gives JSON null.
    return json();
}

namespace {

// The keys of a table seen so far, one bit each: 2 MiB, whatever the table's size.
class keySet {
public:
    // 2^21 bytes hold 2^24 bits, so a key must be below 16,777,216; insert does not check this.
    keySet() : bits(std::size_t(1) << 21) {}

    // False when the key was seen before.
    bool insert(std::uint32_t key)
    {
        // The upper bits of the key pick the byte and the low three the bit: key 13 is bit 5 of
        // byte 1.
        std::uint8_t& byte = bits[key >> 3];
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (key & 7));
        const bool fresh = (byte & bit) == 0;
        byte |= bit;
        return fresh;
    }

private:
    std::vector<std::uint8_t> bits;
};

// Every record of each repeated key, in file order, by a second reading of the
// table: the first reading keeps no list of the records, so that its memory does
// not grow with the table.
std::vector<repeatedLocation_t> recordsOfKeys(const vpdTableInfo_t& table, bool old,
                                              const std::set<std::uint32_t>& keys)
{
    std::map<std::uint32_t, std::size_t> at;  // key -> its entry, in the order first seen
    std::vector<repeatedLocation_t> locations;
    vpdTableReader reader(table, old);
    while (const void* record = reader.next()) {
        loc_id_t id;
        std::memcpy(static_cast<void*>(&id), record, sizeof id);
        const std::uint32_t key = vpdRecordKey(table, id);
        if (keys.count(key) == 0)
            continue;
        // emplace leaves an existing entry alone, so a key keeps the index it got at its first
        // record, and later records are appended to that same location.
        const auto first = at.emplace(key, locations.size());
        if (first.second)
            locations.push_back({id, {}});
        locations[first.first->second].records.push_back(reader.records() - 1);
    }
    std::vector<repeatedLocation_t> repeated;
    // The file is read anew here, so a key may now occur only once if the file changed in between;
    // such a key is dropped.
    for (repeatedLocation_t& l : locations)
        if (l.records.size() > 1)
            repeated.push_back(std::move(l));
    return repeated;
}

}  // namespace

// Records reach onRecord before it is known whether the whole file can be read. A caller must
// check readable afterwards, since a failure midway leaves it false with some records already
// delivered.
tableFindings_t readTable(const vpdTableInfo_t& table, bool old, const std::function<void(json&&)>& onRecord)
{
    tableFindings_t findings = {&table, false, "", 0, 0, {}, {}, {}};
    vpdTableReader reader(table, old);
    if (!reader.isOpen()) {
        findings.error = reader.error();
        return findings;
    }
    keySet seen;
    std::set<std::uint32_t> repeatedKeys;
    while (const void* record = reader.next()) {
        const std::uint64_t index = reader.records() - 1;
        loc_id_t id;
        std::memcpy(static_cast<void*>(&id), record, sizeof id);  // every record begins with its location
        // A wrong type does not end the handling of the record: it is still checked for repetition
        // and handed on.
        if (id.getType() != static_cast<unsigned int>(table.type))
            findings.wrongTypes.push_back({index, id.getType()});
        const std::uint32_t key = vpdRecordKey(table, id);
        if (!seen.insert(key))
            repeatedKeys.insert(key);
        json value = recordToJson(table, record);
        // The scan has to come before the move below, which gives the value away.
        findUnprintable(value, std::string(table.kind) + "[" + std::to_string(index) + "]", findings.unprintable);
        onRecord(std::move(value));
    }
    findings.records = reader.records();
    // next() ends the loop on a read error just as at the end of the file; only readFailed() tells
    // the two apart.
    if (reader.readFailed()) {
        findings.error = reader.error();
        return findings;
    }
    findings.readable = true;
    findings.strayBytes = reader.strayBytes();
    if (!repeatedKeys.empty())
        findings.repeated = recordsOfKeys(table, old, repeatedKeys);
    return findings;
}

}  // namespace vpdtool
