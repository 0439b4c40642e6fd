// The records from a JSON document, on the values of either JSON parser that
// vpdtool reads with: every check and every message is written once here, and
// each parser gives its values through a small view of the same shape
// (nlohmannValue in recordJson.cpp, simdjsonValue in inventorySimdjson.cpp).
//
// A view offers isObject, isArray, isString, isUnsigned, isInteger (either
// sign), asUnsigned, asInteger, asText (a string_view of the UTF-8),
// eachMember(f) calling f(name, value) in document order, and eachElement(f)
// calling f(value) in order.
#ifndef VPDFABRIC_RECORDREADING_H
#define VPDFABRIC_RECORDREADING_H

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "deviceTypes.h"
#include "recordJson.h"

namespace vpdtool {
namespace recordReading {

// Where a value stands in the document ("sma[3].sma_fru.pn"), spelt out only when
// a message names it, so that reading a valid record builds no text.
class fieldPath {
public:
    explicit fieldPath(const std::string& record) : root(&record) {}
    fieldPath(const fieldPath& object, const char* name) : parent(&object), member(name) {}
    fieldPath(const fieldPath& object, std::string_view name) : parent(&object), memberView(name) {}
    fieldPath(const fieldPath& list, std::size_t element) : parent(&list), index(element), isElement(true) {}

    std::string text() const;

private:
    const std::string* root = nullptr;
    const fieldPath* parent = nullptr;
    const char* member = nullptr;
    std::string_view memberView;
    std::size_t index = 0;
    bool isElement = false;
};

inline inputError inputErrorAt(const fieldPath& where, const std::string& what)
{
    return inputError(where.text(), what);
}

// The message of a member given twice, for both parsers and the whole document.
extern const char* const GIVEN_TWICE;

// The bytes of a JSON string: one byte per character, which must lie in U+0001 to U+00FF.
// The parser has already checked that the string is well-formed UTF-8.
std::string bytesOfJsonText(std::string_view utf8, const fieldPath& where);

// Each byte of a text as the record printers show it: they stop at the first
// byte that is not printable ASCII, so such a text would be shown cut.
void requirePrintable(const std::string& bytes, const fieldPath& where);

void requireTextFits(const std::string& bytes, std::string_view utf8, const fieldPath& where, std::size_t capacity);

[[noreturn]] void throwNoDeviceType(std::string_view name, const fieldPath& where);

template <typename Value>
void requireObject(const Value& value, const fieldPath& where)
{
    if (!value.isObject())
        throw inputErrorAt(where, "must be a JSON object");
}

// The members of an object of a record, each in the slot of its name in the
// record's list of names, found in one pass over the object.
template <typename Value, std::size_t N>
class members_t {
public:
    bool has(std::size_t slot) const { return (given & (1u << slot)) != 0; }
    const Value& operator[](std::size_t slot) const { return values[slot]; }

    void set(std::size_t slot, const Value& value)
    {
        values[slot] = value;
        given |= 1u << slot;
    }

private:
    Value values[N];
    std::uint32_t given = 0;
};

// Every member of the object must be one of the known ones: a misspelt member
// would otherwise leave its field empty without a word. A member given twice is
// found here too.
template <typename Value, std::size_t N>
members_t<Value, N> checkMembers(const Value& value, const fieldPath& where, const std::string_view (&known)[N])
{
    static_assert(N < 32, "an object of a record has fewer than 32 members");
    requireObject(value, where);
    members_t<Value, N> found;
    value.eachMember([&](std::string_view name, const Value& member) {
        std::size_t slot = 0;
        while (slot < N && name != known[slot])
            ++slot;
        if (slot == N)
            throw inputErrorAt(fieldPath(where, name), "is no member of this record");
        if (found.has(slot))
            throw inputErrorAt(fieldPath(where, name), GIVEN_TWICE);
        found.set(slot, member);
    });
    return found;
}

template <typename Value>
long long wholeNumber(const Value& value, const fieldPath& where, long long low, long long high)
{
    const auto range = [&] { return "a whole number from " + std::to_string(low) + " to " + std::to_string(high); };
    if (value.isUnsigned()) {
        const unsigned long long number = value.asUnsigned();
        if (number > static_cast<unsigned long long>(high))
            throw inputErrorAt(where, std::to_string(number) + " is out of range: must be " + range());
        return static_cast<long long>(number);
    }
    if (value.isInteger()) {
        const long long number = value.asInteger();
        if (number < low || number > high)
            throw inputErrorAt(where, std::to_string(number) + " is out of range: must be " + range());
        return number;
    }
    throw inputErrorAt(where, "must be " + range());
}

// The names of the members of each object of a record, in the order of its fields.
constexpr std::string_view LOCATION_MEMBERS[] = {"network", "plane", "type", "frame", "cage", "chip"};
constexpr std::string_view FRU_MEMBERS[] = {"ds", "pn", "ec", "fn", "sn", "cc", "yl"};
constexpr std::string_view MTMS_MEMBERS[] = {"tm", "se"};
constexpr std::string_view SMA_MEMBERS[] = {"loc_id", "sma_fru", "cec_mtms", "neighbor_id", "timestamp"};
constexpr std::string_view BPA_MEMBERS[] = {"loc_id",   "timestamp", "frame_mtms", "bpc1_fru", "bpr1_fru",
                                            "bpd1_fru", "bpc2_fru",  "bpr2_fru",   "bpd2_fru"};
constexpr std::string_view CHASSIS_MEMBERS[] = {"loc_id",   "sw_mtms", "sw_fru",   "dca1_fru",
                                                "dca2_fru", "riser",   "timestamp"};
constexpr std::string_view RISER_MEMBERS[] = {"nbr1", "port1", "nbr2", "port2", "riser_fru"};

// A member of an object read by `read(value, path)`, or `absent` when the object leaves it out.
template <typename Value, std::size_t N, typename Result, typename Read>
Result slot(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
            const fieldPath& where, Result absent, Read read)
{
    if (!members.has(at))
        return absent;
    return read(members[at], fieldPath(where, names[at]));
}

template <typename Value, std::size_t N>
long long numberMember(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
                       const fieldPath& where, long long low, long long high)
{
    return slot(members, names, at, where, 0LL,
                [&](const Value& value, const fieldPath& path) { return wholeNumber(value, path, low, high); });
}

// The bytes of a field's text, ended by a NUL: at most the longest field's, the
// description of a FRU (a timestamp holds 28).
class fieldText_t {
public:
    static constexpr std::size_t LONGEST = fru_stanza::DS_CAP;
    static_assert(LONGEST >= smaVPD::TIMESTAMP_SIZE && LONGEST >= fru_stanza::YL_CAP && LONGEST >= mtms::TM_CAP,
                  "a field's text fits");

    fieldText_t() = default;
    // length: at most LONGEST, as every text that fits its field.
    fieldText_t(const char* text, std::size_t length) : used(length)
    {
        std::memcpy(bytes, text, length);
        bytes[length] = '\0';
    }
    const char* c_str() const { return bytes; }
    std::size_t size() const { return used; }

private:
    char bytes[LONGEST + 1] = {};
    std::size_t used = 0;
};

// A text made of printable ASCII alone, the text of almost every field.
inline bool isPrintableAscii(std::string_view utf8)
{
    for (const char c : utf8)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// The bytes of a text member, at most capacity of them; an absent member is empty.
template <typename Value, std::size_t N>
fieldText_t textMember(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
                       const fieldPath& where, std::size_t capacity, bool verbatim)
{
    return slot(members, names, at, where, fieldText_t(), [&](const Value& value, const fieldPath& path) {
        if (!value.isString())
            throw inputErrorAt(path, "must be a text");
        const std::string_view utf8 = value.asText();
        if (utf8.size() <= capacity && isPrintableAscii(utf8))
            return fieldText_t(utf8.data(), utf8.size());  // one byte a character, nothing to check
        const std::string bytes = bytesOfJsonText(utf8, path);
        if (!verbatim)
            requirePrintable(bytes, path);
        requireTextFits(bytes, utf8, path, capacity);
        return fieldText_t(bytes.data(), bytes.size());
    });
}

template <typename Value>
unsigned int deviceType(const Value& value, const fieldPath& where)
{
    if (value.isString()) {
        unsigned int type = 0;
        if (!deviceTypeOfName(std::string(value.asText()), type))
            throwNoDeviceType(value.asText(), where);
        return type;
    }
    return static_cast<unsigned int>(wholeNumber(value, where, 0, 15));
}

// A location, and whether it gave its type.
template <typename Value>
loc_id_t location(const Value& value, const fieldPath& where, bool* typeGiven = nullptr)
{
    const auto m = checkMembers(value, where, LOCATION_MEMBERS);
    loc_id_t id;
    id.setNetwork(static_cast<unsigned int>(numberMember(m, LOCATION_MEMBERS, 0, where, 0, 7)));
    id.setPlane(static_cast<unsigned int>(numberMember(m, LOCATION_MEMBERS, 1, where, 0, 1)));
    id.setType(slot(m, LOCATION_MEMBERS, 2, where, 0u, deviceType<Value>));
    id.setFrame(static_cast<unsigned int>(numberMember(m, LOCATION_MEMBERS, 3, where, 0, 4095)));
    id.setCage(static_cast<unsigned int>(numberMember(m, LOCATION_MEMBERS, 4, where, 0, 255)));
    id.setChip(static_cast<unsigned int>(numberMember(m, LOCATION_MEMBERS, 5, where, 0, 15)));
    if (typeGiven != nullptr)
        *typeGiven = m.has(2);
    return id;
}

template <typename Value>
fru_stanza fru(const Value& value, const fieldPath& where, bool verbatim)
{
    const auto m = checkMembers(value, where, FRU_MEMBERS);
    fru_stanza unit;
    const auto set = [&](void (fru_stanza::*setter)(const char*, int), std::size_t at, std::size_t capacity) {
        const fieldText_t bytes = textMember(m, FRU_MEMBERS, at, where, capacity, verbatim);
        (unit.*setter)(bytes.c_str(), static_cast<int>(bytes.size()));
    };
    set(&fru_stanza::setDS, 0, fru_stanza::DS_CAP);
    set(&fru_stanza::setPN, 1, fru_stanza::PN_CAP);
    set(&fru_stanza::setEC, 2, fru_stanza::EC_CAP);
    set(&fru_stanza::setFN, 3, fru_stanza::FN_CAP);
    set(&fru_stanza::setSN, 4, fru_stanza::SN_CAP);
    set(&fru_stanza::setCC, 5, fru_stanza::CC_CAP);
    set(&fru_stanza::setYL, 6, fru_stanza::YL_CAP);
    return unit;
}

template <typename Value>
mtms typeModelSerial(const Value& value, const fieldPath& where, bool verbatim)
{
    const auto m = checkMembers(value, where, MTMS_MEMBERS);
    const fieldText_t tm = textMember(m, MTMS_MEMBERS, 0, where, mtms::TM_CAP, verbatim);
    const fieldText_t se = textMember(m, MTMS_MEMBERS, 1, where, mtms::SE_CAP, verbatim);
    mtms result;
    result.setTM(tm.c_str(), static_cast<int>(tm.size()));
    result.setSE(se.c_str(), static_cast<int>(se.size()));
    return result;
}

template <typename Value, std::size_t N>
loc_id_t locationMember(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
                        const fieldPath& where)
{
    return slot(members, names, at, where, loc_id_t(),
                [](const Value& value, const fieldPath& path) { return location(value, path); });
}

template <typename Value, std::size_t N>
fru_stanza fruMember(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
                     const fieldPath& where, bool verbatim)
{
    return slot(members, names, at, where, fru_stanza(),
                [&](const Value& value, const fieldPath& path) { return fru(value, path, verbatim); });
}

template <typename Value, std::size_t N>
mtms mtmsMember(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
                const fieldPath& where, bool verbatim)
{
    return slot(members, names, at, where, mtms(),
                [&](const Value& value, const fieldPath& path) { return typeModelSerial(value, path, verbatim); });
}

void requireTableType(const loc_id_t& id, const fieldPath& where, dev_type_t tableType);

// The record's own location (its first member): its type names the record's table.
template <typename Value, std::size_t N>
loc_id_t recordLocation(const members_t<Value, N>& members, const std::string_view (&names)[N], const fieldPath& where,
                        dev_type_t tableType, bool verbatim)
{
    const fieldPath path(where, names[0]);
    bool typeGiven = false;
    loc_id_t id = members.has(0) ? location(members[0], path, &typeGiven) : loc_id_t();
    if (!typeGiven)
        id.setType(static_cast<unsigned int>(tableType));
    if (!verbatim)
        requireTableType(id, fieldPath(path, "type"), tableType);
    return id;
}

[[noreturn]] void throwListTooLong(const fieldPath& where, std::size_t count);

// Calls each(element, path, index) for the elements of an array member of at most `count` elements.
template <typename Value, std::size_t N, typename Each>
void eachOfArrayMember(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
                       const fieldPath& where, std::size_t count, Each each)
{
    if (!members.has(at))
        return;
    const Value& list = members[at];
    const fieldPath path(where, names[at]);
    if (!list.isArray())
        throwListTooLong(path, count);
    std::size_t size = 0;
    list.eachElement([&](const Value&) { ++size; });
    if (size > count)
        throwListTooLong(path, count);
    std::size_t index = 0;
    list.eachElement([&](const Value& element) {
        each(element, fieldPath(path, index), static_cast<int>(index));
        ++index;
    });
}

template <typename Value, std::size_t N, typename Setter>
void fruArray(const members_t<Value, N>& members, const std::string_view (&names)[N], std::size_t at,
              const fieldPath& where, std::size_t count, bool verbatim, Setter set)
{
    eachOfArrayMember(members, names, at, where, count, [&](const Value& unit, const fieldPath& path, int index) {
        set(fru(unit, path, verbatim), index);
    });
}

template <typename Value>
smaVPD smaRecord(const Value& value, const fieldPath& record, bool verbatim)
{
    const auto m = checkMembers(value, record, SMA_MEMBERS);
    smaVPD sma;
    sma.setLocid(recordLocation(m, SMA_MEMBERS, record, SMA, verbatim));
    sma.setSmafru(fruMember(m, SMA_MEMBERS, 1, record, verbatim));
    sma.setCECmtms(mtmsMember(m, SMA_MEMBERS, 2, record, verbatim));
    sma.setNeighborid(locationMember(m, SMA_MEMBERS, 3, record));
    sma.setTimestamp(textMember(m, SMA_MEMBERS, 4, record, smaVPD::TIMESTAMP_SIZE, verbatim).c_str());
    return sma;
}

template <typename Value>
bpaVPD bpaRecord(const Value& value, const fieldPath& record, bool verbatim)
{
    const auto m = checkMembers(value, record, BPA_MEMBERS);
    bpaVPD bpa;
    bpa.setLocid(recordLocation(m, BPA_MEMBERS, record, BPA, verbatim));
    bpa.setTimestamp(textMember(m, BPA_MEMBERS, 1, record, bpaVPD::TIMESTAMP_SIZE, verbatim).c_str());
    bpa.setMtms(mtmsMember(m, BPA_MEMBERS, 2, record, verbatim));
    bpa.setBpc1(fruMember(m, BPA_MEMBERS, 3, record, verbatim));
    fruArray(m, BPA_MEMBERS, 4, record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpr1(f, i); });
    fruArray(m, BPA_MEMBERS, 5, record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpd1(f, i); });
    bpa.setBpc2(fruMember(m, BPA_MEMBERS, 6, record, verbatim));
    fruArray(m, BPA_MEMBERS, 7, record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpr2(f, i); });
    fruArray(m, BPA_MEMBERS, 8, record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpd2(f, i); });
    return bpa;
}

template <typename Value>
chassisVPD chassisRecord(const Value& value, const fieldPath& record, bool verbatim)
{
    const auto m = checkMembers(value, record, CHASSIS_MEMBERS);
    chassisVPD sw;
    sw.setLocid(recordLocation(m, CHASSIS_MEMBERS, record, CHASSIS, verbatim));
    sw.setSWmtms(mtmsMember(m, CHASSIS_MEMBERS, 1, record, verbatim));
    sw.setSWfru(fruMember(m, CHASSIS_MEMBERS, 2, record, verbatim));
    sw.setDca1(fruMember(m, CHASSIS_MEMBERS, 3, record, verbatim));
    sw.setDca2(fruMember(m, CHASSIS_MEMBERS, 4, record, verbatim));
    eachOfArrayMember(
        m, CHASSIS_MEMBERS, 5, record, chassisVPD::RISERS, [&](const Value& riser, const fieldPath& path, int index) {
            const auto r = checkMembers(riser, path, RISER_MEMBERS);
            sw.setNeighbor1(locationMember(r, RISER_MEMBERS, 0, path), index);
            sw.setPort1(static_cast<int>(numberMember(r, RISER_MEMBERS, 1, path, INT32_MIN, INT32_MAX)), index);
            sw.setNeighbor2(locationMember(r, RISER_MEMBERS, 2, path), index);
            sw.setPort2(static_cast<int>(numberMember(r, RISER_MEMBERS, 3, path, INT32_MIN, INT32_MAX)), index);
            sw.setRiser(fruMember(r, RISER_MEMBERS, 4, path, verbatim), index);
        });
    sw.setTimestamp(textMember(m, CHASSIS_MEMBERS, 6, record, chassisVPD::TIMESTAMP_SIZE, verbatim).c_str());
    return sw;
}

// The record of a table's list of records, by the type of the list.
template <typename Value>
chassisVPD readRecord(const std::vector<chassisVPD>&, const Value& value, const fieldPath& where, bool verbatim)
{
    return chassisRecord(value, where, verbatim);
}

template <typename Value>
bpaVPD readRecord(const std::vector<bpaVPD>&, const Value& value, const fieldPath& where, bool verbatim)
{
    return bpaRecord(value, where, verbatim);
}

template <typename Value>
smaVPD readRecord(const std::vector<smaVPD>&, const Value& value, const fieldPath& where, bool verbatim)
{
    return smaRecord(value, where, verbatim);
}

}  // namespace recordReading
}  // namespace vpdtool

#endif
