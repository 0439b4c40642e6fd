/*
 * Reads an inventory with simdjson's On-Demand parser, but only when the document needs no fault
 * told. plainInventoryFromJson walks the top object and hands each kind's list to readList, which
 * converts record by record and passes the results to an inventoryBuilder. The helpers below check
 * form and range as they go, and whatever they do not accept throws notPlain, which becomes a
 * plain false for the caller. On-Demand moves forward through the text and converts values when
 * asked, so a value has to be read while the iteration stands on it.
 */
#include "inventoryOnDemand.h"

#include <simdjson.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "inventoryBuilder.h"
#include "recordReading.h"

namespace vpdtool {

namespace {

namespace od = simdjson::ondemand;
using recordReading::fieldText_t;

// The document is not plain (or not valid): the whole reader reads it.
struct notPlain {};

// Takes the value out of a simdjson result, or gives up on the document. All simdjson errors end
// the same way, since no message is worded here.
template <typename Result, typename T>
void must(Result&& result, T& out)
{
    if (std::forward<Result>(result).get(out) != simdjson::SUCCESS)
        throw notPlain();
}

// An element or member that a list or object iterates to.
template <typename T>
T must(const simdjson::simdjson_result<T>& result)
{
    // The error has to be tested before value_unsafe(), which does no check of its own.
    if (result.error() != simdjson::SUCCESS)
        throw notPlain();
    return result.value_unsafe();
}

// Calls each(slot, value) for the members of an object, each a name of `names`
// given once; the slots given. A name is matched as it stands in the text, so
// that a name spelt with escapes is left to the whole reader.
template <std::size_t N, typename Each>
std::uint32_t eachMember(od::value value, const std::string_view (&names)[N], Each each)
{
    // The callback must read each value it is handed: On-Demand skips an unread one without fully
    // checking it, and malformed text could then pass as plain.
    od::object object;
    must(value.get_object(), object);
    std::uint32_t given = 0;
    std::size_t next = 0;  // members mostly come in the order of the names: tried first
    for (auto result : object) {
        od::field member = must(result);
        const od::raw_json_string name = member.key();
        std::size_t tried = 0;
        // The search goes round the names as a ring, starting at the expected slot. If slot 0 was
        // just read and slot 2 comes now, next is 1, one comparison fails and the second matches;
        // members in order cost one comparison each.
        std::size_t slot = next;
        while (tried < N && !name.unsafe_is_equal(names[slot])) {
            slot = slot + 1 == N ? 0 : slot + 1;
            ++tried;
        }
        // After N failures the name is unknown; a bit already set means the member is given twice.
        // The mask has 32 bits, so no list of names may be longer than that.
        if (tried == N || (given & (1u << slot)) != 0)
            throw notPlain();
        given |= 1u << slot;
        next = slot + 1 == N ? 0 : slot + 1;
        each(slot, member.value());
    }
    return given;
}

// A whole number from low to high. "-0" is left to the whole reader, which
// decides what it is.
long long number(od::value value, long long low, long long high)
{
    const bool negative = value.raw_json_token().substr(0, 1) == "-";
    std::int64_t n = 0;
    must(value.get_int64(), n);
    // The integer 0 has lost its sign by now, so the minus seen in the raw token is what tells
    // "-0" from "0". A fraction or exponent has already failed in get_int64.
    if (n < low || n > high || (n == 0 && negative))
        throw notPlain();
    return n;
}

// A text of printable ASCII that fits capacity bytes: its bytes as they stand.
fieldText_t text(od::value value, std::size_t capacity)
{
    std::string_view utf8;
    must(value.get_string(), utf8);
    // The limit is inclusive: a text of exactly capacity bytes is accepted, one byte more is not.
    if (utf8.size() > capacity || !recordReading::isPrintableAscii(utf8))
        throw notPlain();
    return fieldText_t(utf8.data(), utf8.size());
}

unsigned int deviceType(od::value value)
{
    od::json_type type;
    must(value.type(), type);
    // Anything but a string is tried as a number, so null, a boolean, a list or an object is
    // refused there. The range 0 to 15 applies to numbers only; names go through deviceTypeOfName.
    if (type != od::json_type::string)
        return static_cast<unsigned int>(number(value, 0, 15));
    std::string_view name;
    must(value.get_string(), name);
    unsigned int result = 0;
    if (!deviceTypeOfName(std::string(name), result))
        throw notPlain();
    return result;
}

// Each object below is set field by field in the order of the whole reader,
// an absent member as that reader leaves it.
loc_id_t location(od::value value, bool* typeGiven = nullptr)
{
    long long fields[6] = {};
    unsigned int type = 0;
    bool typed = false;
    // Upper bounds by slot, in the order of LOCATION_MEMBERS. The 0 at slot 2 is never used,
    // because the type takes the other branch; a frame of 4096 at slot 3 is refused.
    static const long long HIGH[6] = {7, 1, 0, 4095, 255, 15};
    eachMember(value, recordReading::LOCATION_MEMBERS, [&](std::size_t slot, od::value member) {
        if (slot == 2) {
            type = deviceType(member);
            typed = true;
        } else {
            fields[slot] = number(member, 0, HIGH[slot]);
        }
    });
    loc_id_t id;
    id.setNetwork(static_cast<unsigned int>(fields[0]));
    id.setPlane(static_cast<unsigned int>(fields[1]));
    id.setType(type);
    id.setFrame(static_cast<unsigned int>(fields[3]));
    id.setCage(static_cast<unsigned int>(fields[4]));
    id.setChip(static_cast<unsigned int>(fields[5]));
    if (typeGiven != nullptr)
        *typeGiven = typed;
    return id;
}

fru_stanza fru(od::value value)
{
    // Capacities, texts and the setters below share one index, the slot in FRU_MEMBERS. Reordering
    // one of them alone would put texts into the wrong fields.
    static const std::size_t CAPACITY[7] = {fru_stanza::DS_CAP, fru_stanza::PN_CAP, fru_stanza::EC_CAP,
                                            fru_stanza::FN_CAP, fru_stanza::SN_CAP, fru_stanza::CC_CAP,
                                            fru_stanza::YL_CAP};
    fieldText_t texts[7];
    eachMember(value, recordReading::FRU_MEMBERS,
               [&](std::size_t slot, od::value member) { texts[slot] = text(member, CAPACITY[slot]); });
    fru_stanza unit;
    void (fru_stanza::*const setters[7])(const char*, int) = {
        &fru_stanza::setDS, &fru_stanza::setPN, &fru_stanza::setEC, &fru_stanza::setFN,
        &fru_stanza::setSN, &fru_stanza::setCC, &fru_stanza::setYL};
    // All seven setters run, so an absent member is stored as an empty text. The length is passed
    // along with the pointer.
    for (std::size_t i = 0; i < 7; ++i)
        (unit.*setters[i])(texts[i].c_str(), static_cast<int>(texts[i].size()));
    return unit;
}

mtms typeModelSerial(od::value value)
{
    fieldText_t texts[2];
    eachMember(value, recordReading::MTMS_MEMBERS, [&](std::size_t slot, od::value member) {
        texts[slot] = text(member, slot == 0 ? mtms::TM_CAP : mtms::SE_CAP);
    });
    mtms result;
    result.setTM(texts[0].c_str(), static_cast<int>(texts[0].size()));
    result.setSE(texts[1].c_str(), static_cast<int>(texts[1].size()));
    return result;
}

// The record's own location: its type names the record's table.
loc_id_t recordLocation(od::value value, dev_type_t tableType, bool verbatim)
{
    // Whether the type was given has to be reported separately, since an absent type and a given 0
    // both come back as 0. Only the absent one is replaced by the table's type.
    bool typeGiven = false;
    loc_id_t id = location(value, &typeGiven);
    if (!typeGiven)
        id.setType(static_cast<unsigned int>(tableType));
    if (!verbatim && id.getType() != static_cast<unsigned int>(tableType))
        throw notPlain();
    return id;
}

// Calls each(element, index) for the elements of a list of at most count.
template <typename Each>
void eachElement(od::value value, std::size_t count, Each each)
{
    od::array list;
    must(value.get_array(), list);
    std::size_t index = 0;
    for (auto result : list) {
        od::value element = must(result);
        // Tested before the callback runs, so index stays below count and can be used as a unit
        // number. A shorter list is accepted and simply ends early.
        if (index == count)
            throw notPlain();
        each(element, static_cast<int>(index++));
    }
}

smaVPD smaRecord(od::value value, bool verbatim)
{
    // Members are gathered in locals first and set afterwards, so their order in the text does not
    // matter and an absent one is set from its default-constructed local.
    loc_id_t id;
    fru_stanza unit;
    mtms cec;
    loc_id_t neighbor;
    fieldText_t timestamp;
    bool located = false;
    eachMember(value, recordReading::SMA_MEMBERS, [&](std::size_t slot, od::value member) {
        switch (slot) {
        case 0:
            id = recordLocation(member, SMA, verbatim);
            located = true;
            break;
        case 1:
            unit = fru(member);
            break;
        case 2:
            cec = typeModelSerial(member);
            break;
        case 3:
            neighbor = location(member);
            break;
        default:
            timestamp = text(member, smaVPD::TIMESTAMP_SIZE);
            break;
        }
    });
    if (!located)
        throw notPlain();
    smaVPD sma;
    sma.setLocid(id);
    sma.setSmafru(unit);
    sma.setCECmtms(cec);
    sma.setNeighborid(neighbor);
    sma.setTimestamp(timestamp.c_str());
    return sma;
}

bpaVPD bpaRecord(od::value value, bool verbatim)
{
    bpaVPD bpa;
    bool located = false;
    // Each member sets its own fields only, so the order of the setters is that of the text.
    const std::uint32_t given = eachMember(value, recordReading::BPA_MEMBERS, [&](std::size_t slot, od::value member) {
        // The four unit lists differ only in their setter, which is passed as a member pointer.
        // Units beyond a short or absent list stay as the bpaVPD constructor left them.
        const auto units = [&](void (bpaVPD::*set)(const fru_stanza&, int)) {
            eachElement(member, bpaVPD::UNITS, [&](od::value unit, int index) { (bpa.*set)(fru(unit), index); });
        };
        switch (slot) {
        case 0:
            bpa.setLocid(recordLocation(member, BPA, verbatim));
            located = true;
            break;
        case 1:
            bpa.setTimestamp(text(member, bpaVPD::TIMESTAMP_SIZE).c_str());
            break;
        case 2:
            bpa.setMtms(typeModelSerial(member));
            break;
        case 3:
            bpa.setBpc1(fru(member));
            break;
        case 4:
            units(&bpaVPD::setBpr1);
            break;
        case 5:
            units(&bpaVPD::setBpd1);
            break;
        case 6:
            bpa.setBpc2(fru(member));
            break;
        case 7:
            units(&bpaVPD::setBpr2);
            break;
        default:
            units(&bpaVPD::setBpd2);
            break;
        }
    });
    if (!located)
        throw notPlain();
    // Bits of given are slots of BPA_MEMBERS. A record with only its location and timestamp gives
    // binary 11, so slots 2, 3 and 6 are set to empty values here.
    if ((given & (1u << 1)) == 0)
        bpa.setTimestamp("");
    if ((given & (1u << 2)) == 0)
        bpa.setMtms(mtms());
    if ((given & (1u << 3)) == 0)
        bpa.setBpc1(fru_stanza());
    if ((given & (1u << 6)) == 0)
        bpa.setBpc2(fru_stanza());
    return bpa;
}

chassisVPD chassisRecord(od::value value, bool verbatim)
{
    chassisVPD sw;
    bool located = false;
    const std::uint32_t given =
        eachMember(value, recordReading::CHASSIS_MEMBERS, [&](std::size_t slot, od::value member) {
            switch (slot) {
            case 0:
                sw.setLocid(recordLocation(member, CHASSIS, verbatim));
                located = true;
                break;
            case 1:
                sw.setSWmtms(typeModelSerial(member));
                break;
            case 2:
                sw.setSWfru(fru(member));
                break;
            case 3:
                sw.setDca1(fru(member));
                break;
            case 4:
                sw.setDca2(fru(member));
                break;
            case 5:
                eachElement(member, chassisVPD::RISERS, [&](od::value riser, int index) {
                    loc_id_t neighbor1;
                    loc_id_t neighbor2;
                    long long ports[2] = {};
                    fru_stanza unit;
                    eachMember(riser, recordReading::RISER_MEMBERS, [&](std::size_t at, od::value field) {
                        if (at == 0)
                            neighbor1 = location(field);
                        else if (at == 2)
                            neighbor2 = location(field);
                        else if (at == 4)
                            unit = fru(field);
                        else
                            ports[at / 2] = number(field, INT32_MIN, INT32_MAX);
                    });
                    // All five fields of the riser are set even when absent from the text: a
                    // missing port is stored as 0, a missing neighbor or unit as a
                    // default-constructed one.
                    sw.setNeighbor1(neighbor1, index);
                    sw.setPort1(static_cast<int>(ports[0]), index);
                    sw.setNeighbor2(neighbor2, index);
                    sw.setPort2(static_cast<int>(ports[1]), index);
                    sw.setRiser(unit, index);
                });
                break;
            default:
                sw.setTimestamp(text(member, chassisVPD::TIMESTAMP_SIZE).c_str());
                break;
            }
        });
    if (!located)
        throw notPlain();
    // Slot 5, the riser list, is left out of these checks: risers not in the text keep what the
    // constructor gave them.
    if ((given & (1u << 1)) == 0)
        sw.setSWmtms(mtms());
    if ((given & (1u << 2)) == 0)
        sw.setSWfru(fru_stanza());
    if ((given & (1u << 3)) == 0)
        sw.setDca1(fru_stanza());
    if ((given & (1u << 4)) == 0)
        sw.setDca2(fru_stanza());
    if ((given & (1u << 6)) == 0)
        sw.setTimestamp("");
    return sw;
}

// The pointer only selects the overload for the record type and is never read, which lets readList
// pass a null one.
chassisVPD readRecord(const chassisVPD*, od::value value, bool verbatim)
{
    return chassisRecord(value, verbatim);
}

bpaVPD readRecord(const bpaVPD*, od::value value, bool verbatim)
{
    return bpaRecord(value, verbatim);
}

smaVPD readRecord(const smaVPD*, od::value value, bool verbatim)
{
    return smaRecord(value, verbatim);
}

template <typename Record>
void readList(inventoryBuilder& builder, const vpdTableInfo_t& table, od::value value, bool verbatim)
{
    od::array list;
    must(value.get_array(), list);
    std::size_t count = 0;
    // Counting walks the list once and rewinds it, so it must come before the loop. The extra pass
    // buys the builder its room in one step.
    must(list.count_elements(), count);
    builder.reserve(table, count);
    std::size_t index = 0;
    for (auto result : list) {
        od::value record = must(result);
        builder.add(table, index++, readRecord(static_cast<const Record*>(nullptr), record, verbatim));
        if (builder.rejects(table))
            throw notPlain();  // a location given twice
    }
}

}  // namespace

bool plainInventoryFromJson(const std::string& document, bool verbatim, fabric_t& inventory)
{
    // simdjson reads up to SIMDJSON_PADDING bytes past the text: where the string
    // has no such room (load's reading of the file leaves it), a padded copy.
    simdjson::padded_string copy;
    // A string's capacity is never below its size, so the subtraction cannot wrap. The padded copy
    // is declared outside the branch because the parsed document keeps pointing into it.
    const bool roomy = document.capacity() - document.size() >= simdjson::SIMDJSON_PADDING;
    if (!roomy)
        copy = simdjson::padded_string(document);
    od::parser parser;
    od::document parsed;
    const simdjson::error_code error =
        roomy ? parser.iterate(document.data(), document.size(), document.capacity()).get(parsed)
              : parser.iterate(copy).get(parsed);
    if (error != simdjson::SUCCESS)
        return false;
    try {
        od::object top;
        must(parsed.get_object(), top);
        inventoryBuilder builder(verbatim);
        std::uint32_t named = 0;
        for (auto result : top) {
            od::field member = must(result);
            const vpdTableInfo_t* table = nullptr;
            for (const vpdTableInfo_t& candidate : vpdAllTables())
                if (member.key().unsafe_is_equal(candidate.kind))
                    table = &candidate;
            if (table == nullptr || (named & (1u << vpdTableIndex(*table))) != 0)
                throw notPlain();
            named |= 1u << vpdTableIndex(*table);
            builder.kindNamed(*table);
            if (table->table == CHASSIS_TABLE)
                readList<chassisVPD>(builder, *table, member.value(), verbatim);
            else if (table->table == BPA_TABLE)
                readList<bpaVPD>(builder, *table, member.value(), verbatim);
            else
                readList<smaVPD>(builder, *table, member.value(), verbatim);
        }
        // Past the end of the text, or else something follows the inventory.
        const char* after = nullptr;
        // On-Demand does not look past the closing brace by itself, so text after the inventory
        // would go unnoticed without this test.
        if (parsed.current_location().get(after) != simdjson::OUT_OF_BOUNDS)
            throw notPlain();
        // The caller's inventory is assigned only here, after the last check, so a false return
        // leaves it as it was.
        inventory = builder.result();
        return true;
    } catch (const notPlain&) {
        return false;
    } catch (const inputError&) {
        return false;  // a table left out: the whole reader tells it
    }
}

}  // namespace vpdtool
