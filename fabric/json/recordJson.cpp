/*
 * Writes the store's records as JSON and reads them back. Each toJson builds its object member by
 * member, nesting the toJson of its parts and passing text fields through textToJson. The FromJson
 * functions only wrap the value in a nlohmannValue and the caller's path in a fieldPath, then hand
 * both to the templates of recordReading.h. The decoding and checking those templates call, which
 * throw inputError, is defined here too and does not depend on a parser. textToJson and
 * bytesOfJsonText undo each other, so a change to one needs the matching change in the other.
 */
#include "recordJson.h"
#include "recordReading.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "deviceTypes.h"
#include "jsonReading.h"

namespace vpdtool {

namespace {

// An empty path stands for the document itself and adds no leading dot: "" and "sma" give "sma",
// while "sma[3]" and "pn" give "sma[3].pn".
std::string memberPath(const std::string& where, const std::string& name)
{
    return where.empty() ? name : where + "." + name;
}

std::string elementPath(const std::string& where, std::size_t index)
{
    return where + "[" + std::to_string(index) + "]";
}

// ---- Texts: field bytes <-> JSON strings -------------------------------------

// The text of a field: its bytes up to the first NUL, at most capacity.
std::string fieldText(const char* field, std::size_t capacity)
{
    std::size_t length = 0;
    // The capacity is tested before the byte is read: a full field has no NUL, and the loop must
    // not look past its end.
    while (length < capacity && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// Each byte becomes the character of the same number (U+0001 to U+00FF), in UTF-8.
json textToJson(const char* field, std::size_t capacity)
{
    std::string utf8;
    for (const char c : fieldText(field, capacity)) {
        // Where char is signed, a byte from 0x80 up would compare as negative, pass the test below
        // and be copied raw, which is not valid UTF-8.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// ---- Reading JSON values ----------------------------------------------------

// A value of nlohmann's parser as the record reading sees it.
class nlohmannValue {
public:
    // members_t holds an array of views and needs this empty state. The accessors dereference the
    // pointer, so a slot may be read only after has() says it was set.
    nlohmannValue() = default;
    // Keeps only the address, so the JSON document must outlive the view.
    explicit nlohmannValue(const json& v) : value(&v) {}

    bool isObject() const { return value->is_object(); }
    bool isArray() const { return value->is_array(); }
    bool isString() const { return value->is_string(); }
    bool isUnsigned() const { return value->is_number_unsigned(); }
    // Also true for unsigned numbers. wholeNumber therefore asks isUnsigned first, so that a
    // number above the signed range is compared before it is converted.
    bool isInteger() const { return value->is_number_integer(); }
    unsigned long long asUnsigned() const { return value->get<unsigned long long>(); }
    long long asInteger() const { return value->get<long long>(); }
    // Points into the string held by the document, without a copy. get_ref throws nlohmann's own
    // error on another type, so callers check isString first.
    std::string_view asText() const { return value->get_ref<const std::string&>(); }

    template <typename Each>
    void eachMember(Each each) const
    {
        // The object type of ordered_json is a sequence of pairs, which gives the members in their
        // stored order rather than sorted by name.
        for (const auto& m : value->get_ref<const json::object_t&>())
            each(std::string_view(m.first), nlohmannValue(m.second));
    }

    template <typename Each>
    void eachElement(Each each) const
    {
        for (const json& element : *value)
            each(nlohmannValue(element));
    }

private:
    const json* value = nullptr;
};

}  // namespace

namespace recordReading {

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other files link to this one.
const char* const GIVEN_TWICE = "is given twice in one object; a document says each thing once";

// Walks up the parents to the root and adds one step on the way back, so all the paths of the
// chain must still be alive. Root "sma[3]" with the members sma_fru and pn gives
// "sma[3].sma_fru.pn".
std::string fieldPath::text() const
{
    if (parent == nullptr)
        return *root;
    if (isElement)
        return elementPath(parent->text(), index);
    return memberPath(parent->text(), member != nullptr ? std::string(member) : std::string(memberView));
}

std::string bytesOfJsonText(std::string_view utf8, const fieldPath& where)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // A NUL would end the text when the field is read back, and whatever followed it would be
        // lost.
        if (lead == 0)
            throw inputErrorAt(where, "a text holds no NUL character");
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
            continue;
        }
        // Longer sequences get 0x100, just above the limit, so one test rejects them along with
        // two-byte characters that are too large. 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9 and
        // passes; 0xC4 0x80 gives 0x100 and is refused.
        const bool twoBytes = (lead & 0xE0) == 0xC0 && i + 1 < utf8.size();
        const unsigned int code =
            twoBytes ? ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) : 0x100;
        if (code > 0xFF)
            throw inputErrorAt(where, "a text holds only the characters U+0001 to U+00FF, one byte each");
        bytes += static_cast<char>(code);
        // Steps over the second byte; the loop itself steps over the lead.
        ++i;
    }
    return bytes;
}

void requirePrintable(const std::string& bytes, const fieldPath& where)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte > 0x7E) {
            // A byte prints as at most "U+00FF", seven characters with the NUL.
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", byte);
            throw inputErrorAt(where, "character " + std::to_string(i + 1) + " (" + code +
                                          ") is not printable ASCII, which the record printers would not show");
        }
    }
}

// Measures the decoded bytes, not the UTF-8, in which a character from U+0080 up takes two. A text
// of exactly capacity bytes fits, with no NUL after it. The message quotes the UTF-8 because the
// decoded bytes may not be valid in a message.
void requireTextFits(const std::string& bytes, std::string_view utf8, const fieldPath& where, std::size_t capacity)
{
    if (bytes.size() > capacity)
        throw inputErrorAt(where, "the text \"" + shortText(std::string(utf8)) + "\" has " +
                                      std::to_string(bytes.size()) + " characters, the field holds at most " +
                                      std::to_string(capacity));
}

void throwNoDeviceType(std::string_view name, const fieldPath& where)
{
    throw inputErrorAt(where, "\"" + shortText(std::string(name)) +
                                  "\" is no device type (NSB, SMA, ISB, BPA, DCA, CHASSIS, BOARD, RISER)");
}

// recordLocation fills in a type that was left out before it calls this, so only a type the
// document gives can fail here.
void requireTableType(const loc_id_t& id, const fieldPath& where, dev_type_t tableType)
{
    if (id.getType() != static_cast<unsigned int>(tableType))
        throw inputErrorAt(where, "a record of this table has the type " + deviceTypeName(tableType));
}

// Also thrown for a value that is no list at all, which is why the message states both the kind
// and the limit.
void throwListTooLong(const fieldPath& where, std::size_t count)
{
    throw inputErrorAt(where, "must be a list of at most " + std::to_string(count) + " elements");
}

}  // namespace recordReading

// ---- To JSON ------------------------------------------------------------------

json toJson(const loc_id_t& id)
{
    json out;
    out["network"] = id.getNetwork();
    out["plane"] = id.getPlane();
    // A type without a name is written as its number, so it is not lost; deviceType reads both
    // forms.
    if (id.getType() < NAMED_DEVICE_TYPES)
        out["type"] = deviceTypeName(id.getType());
    else
        out["type"] = id.getType();
    out["frame"] = id.getFrame();
    out["cage"] = id.getCage();
    out["chip"] = id.getChip();
    return out;
}

json toJson(const fru_stanza& fru)
{
    json out;
    out["ds"] = textToJson(fru.getDS(), fru_stanza::DS_CAP);
    out["pn"] = textToJson(fru.getPN(), fru_stanza::PN_CAP);
    out["ec"] = textToJson(fru.getEC(), fru_stanza::EC_CAP);
    out["fn"] = textToJson(fru.getFN(), fru_stanza::FN_CAP);
    out["sn"] = textToJson(fru.getSN(), fru_stanza::SN_CAP);
    out["cc"] = textToJson(fru.getCC(), fru_stanza::CC_CAP);
    out["yl"] = textToJson(fru.getYL(), fru_stanza::YL_CAP);
    return out;
}

json toJson(const mtms& m)
{
    json out;
    out["tm"] = textToJson(m.getTM(), mtms::TM_CAP);
    out["se"] = textToJson(m.getSE(), mtms::SE_CAP);
    return out;
}

json cecToJson(const loc_id_t& id, const mtms& cec_mtms)
{
    json out;
    out["loc_id"] = toJson(id);
    out["cec_mtms"] = toJson(cec_mtms);
    return out;
}

json toJson(const smaVPD& sma)
{
    json out;
    out["loc_id"] = toJson(sma.getLocid());
    out["sma_fru"] = toJson(sma.getSmafru());
    out["cec_mtms"] = toJson(sma.getCECmtms());
    out["neighbor_id"] = toJson(sma.getNeighborid());
    out["timestamp"] = textToJson(sma.getTimestamp(), smaVPD::TIMESTAMP_SIZE);
    return out;
}

json toJson(const bpaVPD& bpa)
{
    json out;
    // The order of the assignments is the order of the output: here the timestamp comes second,
    // while the SMA and chassis records end with it.
    out["loc_id"] = toJson(bpa.getLocid());
    out["timestamp"] = textToJson(bpa.getTimestamp(), bpaVPD::TIMESTAMP_SIZE);
    out["frame_mtms"] = toJson(bpa.getMtms());
    out["bpc1_fru"] = toJson(bpa.getBpc1());
    // The new member starts as null and the first push_back turns it into an array. Every unit is
    // written, even an empty one, because reading assigns units by their position in the list.
    for (int i = 0; i < bpaVPD::UNITS; ++i)
        out["bpr1_fru"].push_back(toJson(bpa.getBpr1(i)));
    for (int i = 0; i < bpaVPD::UNITS; ++i)
        out["bpd1_fru"].push_back(toJson(bpa.getBpd1(i)));
    out["bpc2_fru"] = toJson(bpa.getBpc2());
    for (int i = 0; i < bpaVPD::UNITS; ++i)
        out["bpr2_fru"].push_back(toJson(bpa.getBpr2(i)));
    for (int i = 0; i < bpaVPD::UNITS; ++i)
        out["bpd2_fru"].push_back(toJson(bpa.getBpd2(i)));
    return out;
}

json toJson(const chassisVPD& sw)
{
    json out;
    out["loc_id"] = toJson(sw.getLocid());
    out["sw_mtms"] = toJson(sw.getSWmtms());
    out["sw_fru"] = toJson(sw.getSWfru());
    out["dca1_fru"] = toJson(sw.getDca1());
    out["dca2_fru"] = toJson(sw.getDca2());
    out["riser"] = json::array();
    for (int i = 0; i < chassisVPD::RISERS; ++i) {
        // Zeroed first, then filled by getRiserStruct through the reference.
        riser_vpd_t r{};
        sw.getRiserStruct(r, i);
        json riser;
        riser["nbr1"] = toJson(r.nbr1);
        riser["port1"] = r.port1;
        riser["nbr2"] = toJson(r.nbr2);
        riser["port2"] = r.port2;
        riser["riser_fru"] = toJson(r.riser_fru);
        out["riser"].push_back(riser);
    }
    out["timestamp"] = textToJson(sw.getTimestamp(), chassisVPD::TIMESTAMP_SIZE);
    return out;
}

// ---- From JSON ----------------------------------------------------------------

loc_id_t locationFromJson(const json& value, const std::string& where)
{
    // Takes no verbatim flag: a location holds no text fields, and the match of type and table is
    // checked only for a record's own location, in recordLocation.
    return recordReading::location(nlohmannValue(value), recordReading::fieldPath(where));
}

fru_stanza fruFromJson(const json& value, const std::string& where, bool verbatim)
{
    // verbatim lifts only the printable ASCII check. A NUL, a character above U+00FF or a text too
    // long for its field is still refused.
    return recordReading::fru(nlohmannValue(value), recordReading::fieldPath(where), verbatim);
}

mtms mtmsFromJson(const json& value, const std::string& where, bool verbatim)
{
    return recordReading::typeModelSerial(nlohmannValue(value), recordReading::fieldPath(where), verbatim);
}

smaVPD smaFromJson(const json& value, const std::string& where, bool verbatim)
{
    return recordReading::smaRecord(nlohmannValue(value), recordReading::fieldPath(where), verbatim);
}

bpaVPD bpaFromJson(const json& value, const std::string& where, bool verbatim)
{
    // A list shorter than bpaVPD::UNITS is accepted and leaves the remaining units as the bpaVPD
    // constructor made them; a longer one throws before any of its units is set.
    return recordReading::bpaRecord(nlohmannValue(value), recordReading::fieldPath(where), verbatim);
}

chassisVPD chassisFromJson(const json& value, const std::string& where, bool verbatim)
{
    return recordReading::chassisRecord(nlohmannValue(value), recordReading::fieldPath(where), verbatim);
}

}  // namespace vpdtool
