#include "recordJson.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "deviceTypes.h"
#include "jsonReading.h"

namespace vpdtool {

namespace {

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
    while (length < capacity && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// Each byte becomes the character of the same number (U+0001 to U+00FF), in UTF-8.
json textToJson(const char* field, std::size_t capacity)
{
    std::string utf8;
    for (const char c : fieldText(field, capacity)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// ---- Reading JSON objects -----------------------------------------------------

// Where a value stands in the document ("sma[3].sma_fru.pn"), spelt out only when
// a message names it, so that reading a valid record builds no text.
class fieldPath {
public:
    explicit fieldPath(const std::string& record) : root(&record) {}
    fieldPath(const fieldPath& object, const char* name) : parent(&object), member(name) {}
    fieldPath(const fieldPath& list, std::size_t element) : parent(&list), index(element) {}

    std::string text() const
    {
        if (parent == nullptr)
            return *root;
        return member != nullptr ? memberPath(parent->text(), member) : elementPath(parent->text(), index);
    }

private:
    const std::string* root = nullptr;
    const fieldPath* parent = nullptr;
    const char* member = nullptr;
    std::size_t index = 0;
};

inputError inputErrorAt(const fieldPath& where, const std::string& what)
{
    return inputError(where.text(), what);
}

// The bytes of a JSON string: one byte per character, which must lie in U+0001 to U+00FF.
// The parser has already checked that the string is well-formed UTF-8.
std::string bytesOfJsonText(const std::string& utf8, const fieldPath& where)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead == 0)
            throw inputErrorAt(where, "a text holds no NUL character");
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
            continue;
        }
        const bool twoBytes = (lead & 0xE0) == 0xC0 && i + 1 < utf8.size();
        const unsigned int code =
            twoBytes ? ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) : 0x100;
        if (code > 0xFF)
            throw inputErrorAt(where, "a text holds only the characters U+0001 to U+00FF, one byte each");
        bytes += static_cast<char>(code);
        ++i;
    }
    return bytes;
}

void requireObject(const json& value, const fieldPath& where)
{
    if (!value.is_object())
        throw inputErrorAt(where, "must be a JSON object");
}

bool isNamed(const std::string& key, const char* name)
{
    return std::strcmp(key.c_str(), name) == 0;
}

// Every member of the object must be one of the known ones: a misspelt member
// would otherwise leave its field empty without a word.
void checkMembers(const json& value, const fieldPath& where, std::initializer_list<const char*> known)
{
    requireObject(value, where);
    if (const std::string* unknown = unknownMember(value, known))
        throw inputErrorAt(fieldPath(where, unknown->c_str()), "is no member of this record");
}

// The member of an object, or null; a record's objects have a few members, looked through in order.
const json* member(const json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    for (const auto& m : object.get_ref<const json::object_t&>())
        if (isNamed(m.first, name))
            return &m.second;
    return nullptr;
}

// A number out of range is named in the message.
long long wholeNumber(const json& value, const fieldPath& where, long long low, long long high)
{
    const std::optional<long long> number = wholeNumberIn(value, low, high);
    if (number)
        return *number;
    const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    throw inputErrorAt(where, value.is_number_integer() ? value.dump() + " is out of range: must be " + range
                                                        : "must be " + range);
}

unsigned int field(const json& object, const char* name, const fieldPath& where, unsigned int high)
{
    const json* value = member(object, name);
    if (value == nullptr)
        return 0;
    return static_cast<unsigned int>(wholeNumber(*value, fieldPath(where, name), 0, high));
}

// Each byte of a text as the record printers show it: they stop at the first
// byte that is not printable ASCII, so such a text would be shown cut.
void requirePrintable(const std::string& bytes, const fieldPath& where)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte > 0x7E) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", byte);
            throw inputErrorAt(where, "character " + std::to_string(i + 1) + " (" + code +
                                          ") is not printable ASCII, which the record printers would not show");
        }
    }
}

// The bytes of a text member, at most capacity of them; an absent member is empty.
std::string text(const json& object, const char* name, const fieldPath& where, std::size_t capacity, bool verbatim)
{
    const json* value = member(object, name);
    if (value == nullptr)
        return "";
    const fieldPath path(where, name);
    if (!value->is_string())
        throw inputErrorAt(path, "must be a text");
    const auto& utf8 = value->get_ref<const std::string&>();
    std::string bytes = bytesOfJsonText(utf8, path);
    if (!verbatim)
        requirePrintable(bytes, path);
    if (bytes.size() > capacity)
        throw inputErrorAt(path, "the text \"" + shortText(utf8) + "\" has " + std::to_string(bytes.size()) +
                                     " characters, the field holds at most " + std::to_string(capacity));
    return bytes;
}

unsigned int deviceType(const json& value, const fieldPath& where)
{
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        unsigned int type = 0;
        if (deviceTypeOfName(name, type))
            return type;
        throw inputErrorAt(where, "\"" + shortText(name) +
                                      "\" is no device type (NSB, SMA, ISB, BPA, DCA, CHASSIS, BOARD, RISER)");
    }
    return static_cast<unsigned int>(wholeNumber(value, where, 0, 15));
}

loc_id_t location(const json& value, const fieldPath& where)
{
    checkMembers(value, where, {"network", "plane", "type", "frame", "cage", "chip"});
    loc_id_t id;
    id.setNetwork(field(value, "network", where, 7));
    id.setPlane(field(value, "plane", where, 1));
    const json* type = member(value, "type");
    id.setType(type == nullptr ? 0 : deviceType(*type, fieldPath(where, "type")));
    id.setFrame(field(value, "frame", where, 4095));
    id.setCage(field(value, "cage", where, 255));
    id.setChip(field(value, "chip", where, 15));
    return id;
}

fru_stanza fru(const json& value, const fieldPath& where, bool verbatim)
{
    checkMembers(value, where, {"ds", "pn", "ec", "fn", "sn", "cc", "yl"});
    fru_stanza unit;
    const auto set = [&](void (fru_stanza::*setter)(const char*, int), const char* name, std::size_t capacity) {
        const std::string bytes = text(value, name, where, capacity, verbatim);
        (unit.*setter)(bytes.c_str(), static_cast<int>(bytes.size()));
    };
    set(&fru_stanza::setDS, "ds", fru_stanza::DS_CAP);
    set(&fru_stanza::setPN, "pn", fru_stanza::PN_CAP);
    set(&fru_stanza::setEC, "ec", fru_stanza::EC_CAP);
    set(&fru_stanza::setFN, "fn", fru_stanza::FN_CAP);
    set(&fru_stanza::setSN, "sn", fru_stanza::SN_CAP);
    set(&fru_stanza::setCC, "cc", fru_stanza::CC_CAP);
    set(&fru_stanza::setYL, "yl", fru_stanza::YL_CAP);
    return unit;
}

mtms typeModelSerial(const json& value, const fieldPath& where, bool verbatim)
{
    checkMembers(value, where, {"tm", "se"});
    const std::string tm = text(value, "tm", where, mtms::TM_CAP, verbatim);
    const std::string se = text(value, "se", where, mtms::SE_CAP, verbatim);
    mtms m;
    m.setTM(tm.c_str(), static_cast<int>(tm.size()));
    m.setSE(se.c_str(), static_cast<int>(se.size()));
    return m;
}

loc_id_t locationMember(const json& object, const char* name, const fieldPath& where)
{
    const json* value = member(object, name);
    return value == nullptr ? loc_id_t() : location(*value, fieldPath(where, name));
}

fru_stanza fruMember(const json& object, const char* name, const fieldPath& where, bool verbatim)
{
    const json* value = member(object, name);
    return value == nullptr ? fru_stanza() : fru(*value, fieldPath(where, name), verbatim);
}

mtms mtmsMember(const json& object, const char* name, const fieldPath& where, bool verbatim)
{
    const json* value = member(object, name);
    return value == nullptr ? mtms() : typeModelSerial(*value, fieldPath(where, name), verbatim);
}

// The record's own location: its type names the record's table.
loc_id_t recordLocation(const json& object, const fieldPath& where, dev_type_t tableType, bool verbatim)
{
    const json* value = member(object, "loc_id");
    const fieldPath path(where, "loc_id");
    loc_id_t id = value == nullptr ? loc_id_t() : location(*value, path);
    if (value == nullptr || member(*value, "type") == nullptr)
        id.setType(static_cast<unsigned int>(tableType));
    if (!verbatim && id.getType() != static_cast<unsigned int>(tableType))
        throw inputErrorAt(fieldPath(path, "type"), "a record of this table has the type " + deviceTypeName(tableType));
    return id;
}

int portMember(const json& object, const char* name, const fieldPath& where)
{
    const json* value = member(object, name);
    if (value == nullptr)
        return 0;
    return static_cast<int>(wholeNumber(*value, fieldPath(where, name), INT32_MIN, INT32_MAX));
}

// The elements of an array member of at most `count` elements.
const json* arrayMember(const json& object, const char* name, const fieldPath& where, std::size_t count)
{
    const json* value = member(object, name);
    if (value == nullptr)
        return nullptr;
    if (!value->is_array() || value->size() > count)
        throw inputErrorAt(fieldPath(where, name), "must be a list of at most " + std::to_string(count) + " elements");
    return value;
}

template <typename Setter>
void fruArray(const json& object, const char* name, const fieldPath& where, std::size_t count, bool verbatim,
              Setter set)
{
    const json* units = arrayMember(object, name, where, count);
    if (units == nullptr)
        return;
    const fieldPath list(where, name);
    for (std::size_t i = 0; i < units->size(); ++i)
        set(fru((*units)[i], fieldPath(list, i), verbatim), static_cast<int>(i));
}

}  // namespace

// ---- To JSON ------------------------------------------------------------------

json toJson(const loc_id_t& id)
{
    json out;
    out["network"] = id.getNetwork();
    out["plane"] = id.getPlane();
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
    out["loc_id"] = toJson(bpa.getLocid());
    out["timestamp"] = textToJson(bpa.getTimestamp(), bpaVPD::TIMESTAMP_SIZE);
    out["frame_mtms"] = toJson(bpa.getMtms());
    out["bpc1_fru"] = toJson(bpa.getBpc1());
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
    return location(value, fieldPath(where));
}

fru_stanza fruFromJson(const json& value, const std::string& where, bool verbatim)
{
    return fru(value, fieldPath(where), verbatim);
}

mtms mtmsFromJson(const json& value, const std::string& where, bool verbatim)
{
    return typeModelSerial(value, fieldPath(where), verbatim);
}

smaVPD smaFromJson(const json& value, const std::string& where, bool verbatim)
{
    const fieldPath record(where);
    checkMembers(value, record, {"loc_id", "sma_fru", "cec_mtms", "neighbor_id", "timestamp"});
    smaVPD sma;
    sma.setLocid(recordLocation(value, record, SMA, verbatim));
    sma.setSmafru(fruMember(value, "sma_fru", record, verbatim));
    sma.setCECmtms(mtmsMember(value, "cec_mtms", record, verbatim));
    sma.setNeighborid(locationMember(value, "neighbor_id", record));
    sma.setTimestamp(text(value, "timestamp", record, smaVPD::TIMESTAMP_SIZE, verbatim).c_str());
    return sma;
}

bpaVPD bpaFromJson(const json& value, const std::string& where, bool verbatim)
{
    const fieldPath record(where);
    checkMembers(
        value, record,
        {"loc_id", "timestamp", "frame_mtms", "bpc1_fru", "bpr1_fru", "bpd1_fru", "bpc2_fru", "bpr2_fru", "bpd2_fru"});
    bpaVPD bpa;
    bpa.setLocid(recordLocation(value, record, BPA, verbatim));
    bpa.setTimestamp(text(value, "timestamp", record, bpaVPD::TIMESTAMP_SIZE, verbatim).c_str());
    bpa.setMtms(mtmsMember(value, "frame_mtms", record, verbatim));
    bpa.setBpc1(fruMember(value, "bpc1_fru", record, verbatim));
    fruArray(value, "bpr1_fru", record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpr1(f, i); });
    fruArray(value, "bpd1_fru", record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpd1(f, i); });
    bpa.setBpc2(fruMember(value, "bpc2_fru", record, verbatim));
    fruArray(value, "bpr2_fru", record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpr2(f, i); });
    fruArray(value, "bpd2_fru", record, bpaVPD::UNITS, verbatim,
             [&](const fru_stanza& f, int i) { bpa.setBpd2(f, i); });
    return bpa;
}

chassisVPD chassisFromJson(const json& value, const std::string& where, bool verbatim)
{
    const fieldPath record(where);
    checkMembers(value, record, {"loc_id", "sw_mtms", "sw_fru", "dca1_fru", "dca2_fru", "riser", "timestamp"});
    chassisVPD sw;
    sw.setLocid(recordLocation(value, record, CHASSIS, verbatim));
    sw.setSWmtms(mtmsMember(value, "sw_mtms", record, verbatim));
    sw.setSWfru(fruMember(value, "sw_fru", record, verbatim));
    sw.setDca1(fruMember(value, "dca1_fru", record, verbatim));
    sw.setDca2(fruMember(value, "dca2_fru", record, verbatim));
    const json* risers = arrayMember(value, "riser", record, chassisVPD::RISERS);
    const fieldPath riserList(record, "riser");
    for (std::size_t i = 0; risers != nullptr && i < risers->size(); ++i) {
        const json& riser = (*risers)[i];
        const fieldPath path(riserList, i);
        checkMembers(riser, path, {"nbr1", "port1", "nbr2", "port2", "riser_fru"});
        const int index = static_cast<int>(i);
        sw.setNeighbor1(locationMember(riser, "nbr1", path), index);
        sw.setPort1(portMember(riser, "port1", path), index);
        sw.setNeighbor2(locationMember(riser, "nbr2", path), index);
        sw.setPort2(portMember(riser, "port2", path), index);
        sw.setRiser(fruMember(riser, "riser_fru", path, verbatim), index);
    }
    sw.setTimestamp(text(value, "timestamp", record, chassisVPD::TIMESTAMP_SIZE, verbatim).c_str());
    return sw;
}

}  // namespace vpdtool
