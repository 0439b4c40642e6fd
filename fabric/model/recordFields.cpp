/*
 * Flattens the three record classes into one shape, recordFields_t, so that callers can walk FRU
 * slots and neighbour fields without knowing the record type. The fieldsOf overloads for single
 * records copy the values and pair them with slot names held by pointer; the overload for a fabric
 * runs them over its three tables in turn. fruFieldsThatDiffer stands apart and compares two
 * stanzas text by text.
 */
#include "recordFields.h"

#include <array>

namespace vpdtool {

namespace {

// "riser[3].riser_fru", "bpr1_fru[1]": the element names, made once.
template <std::size_t N>
std::array<std::string, N> elementNames(const char* before, const char* after)
{
    std::array<std::string, N> names;
    for (std::size_t i = 0; i < N; ++i)
        names[i] = std::string(before) + "[" + std::to_string(i) + "]" + after;
    return names;
}

const std::size_t RISERS = chassisVPD::RISERS;
const std::size_t UNITS = bpaVPD::UNITS;

}  // namespace

std::string fieldText(const char* field, std::size_t capacity)
{
    std::size_t length = 0;
    // The capacity is tested before the byte is read, so a field that fills its capacity without a
    // NUL is read to its end and not past it. With capacity 4, "AB" and a NUL gives "AB", and
    // "ABCD" gives four characters.
    while (length < capacity && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

std::vector<std::string> fruFieldsThatDiffer(const fru_stanza& a, const fru_stanza& b)
{
    struct text_t {
        const char* name;
        const char* (fru_stanza::*get)() const;
        std::size_t capacity;
    };
    // The order here is the order of the names returned. Keep each getter beside the capacity of
    // its own field, which bounds the comparison. fruMember in changeText.cpp looks these names up
    // again, so a new one needs a test there too.
    static const text_t TEXTS[] = {
        {"ds", &fru_stanza::getDS, fru_stanza::DS_CAP}, {"pn", &fru_stanza::getPN, fru_stanza::PN_CAP},
        {"ec", &fru_stanza::getEC, fru_stanza::EC_CAP}, {"fn", &fru_stanza::getFN, fru_stanza::FN_CAP},
        {"sn", &fru_stanza::getSN, fru_stanza::SN_CAP}, {"cc", &fru_stanza::getCC, fru_stanza::CC_CAP},
        {"yl", &fru_stanza::getYL, fru_stanza::YL_CAP},
    };
    std::vector<std::string> names;
    for (const text_t& t : TEXTS)
        if (!vpdText::boundedEqual((a.*t.get)(), (b.*t.get)(), t.capacity))
            names.emplace_back(t.name);
    return names;
}

recordFields_t fieldsOf(const smaVPD& record)
{
    // The braces fill the members in declaration order: the empty ones are the FRU slots, the
    // neighbours and the timestamp, which the lines below supply.
    recordFields_t f{vpdTableOf(SMA_TABLE), record.getLocid(), {}, "cec_mtms", record.getCECmtms(), {}, {}};
    f.frus.push_back({"sma_fru", record.getSmafru()});
    f.neighbours.push_back({"neighbor_id", false, record.getNeighborid(), 0});
    f.timestamp = fieldText(record.getTimestamp(), smaVPD::TIMESTAMP_SIZE);
    return f;
}

// Gives 2 + 4 * UNITS slots, the second half after bpc2_fru. No neighbour field is added, so
// neighbours stays empty for a BPA.
recordFields_t fieldsOf(const bpaVPD& record)
{
    // Static because the slots keep c_str() pointers into these strings: as plain locals they
    // would be destroyed on return and leave the names dangling.
    static const auto bpr1 = elementNames<UNITS>("bpr1_fru", "");
    static const auto bpd1 = elementNames<UNITS>("bpd1_fru", "");
    static const auto bpr2 = elementNames<UNITS>("bpr2_fru", "");
    static const auto bpd2 = elementNames<UNITS>("bpd2_fru", "");
    recordFields_t f{vpdTableOf(BPA_TABLE), record.getLocid(), {}, "frame_mtms", record.getMtms(), {}, {}};
    f.frus.push_back({"bpc1_fru", record.getBpc1()});
    for (std::size_t i = 0; i < UNITS; ++i)
        f.frus.push_back({bpr1[i].c_str(), record.getBpr1(static_cast<int>(i))});
    for (std::size_t i = 0; i < UNITS; ++i)
        f.frus.push_back({bpd1[i].c_str(), record.getBpd1(static_cast<int>(i))});
    f.frus.push_back({"bpc2_fru", record.getBpc2()});
    for (std::size_t i = 0; i < UNITS; ++i)
        f.frus.push_back({bpr2[i].c_str(), record.getBpr2(static_cast<int>(i))});
    for (std::size_t i = 0; i < UNITS; ++i)
        f.frus.push_back({bpd2[i].c_str(), record.getBpd2(static_cast<int>(i))});
    f.timestamp = fieldText(record.getTimestamp(), bpaVPD::TIMESTAMP_SIZE);
    return f;
}

recordFields_t fieldsOf(const chassisVPD& record)
{
    static const auto riserFru = elementNames<RISERS>("riser", ".riser_fru");
    static const auto nbr1 = elementNames<RISERS>("riser", ".nbr1");
    static const auto port1 = elementNames<RISERS>("riser", ".port1");
    static const auto nbr2 = elementNames<RISERS>("riser", ".nbr2");
    static const auto port2 = elementNames<RISERS>("riser", ".port2");
    recordFields_t f{vpdTableOf(CHASSIS_TABLE), record.getLocid(), {}, "sw_mtms", record.getSWmtms(), {}, {}};
    f.frus.push_back({"sw_fru", record.getSWfru()});
    f.frus.push_back({"dca1_fru", record.getDca1()});
    f.frus.push_back({"dca2_fru", record.getDca2()});
    for (std::size_t i = 0; i < RISERS; ++i) {
        // Value-initialised for each riser, so nothing carries over from the riser before.
        riser_vpd_t r{};
        record.getRiserStruct(r, static_cast<int>(i));
        f.frus.push_back({riserFru[i].c_str(), r.riser_fru});
        // Four entries a riser, so those of riser 3 are at indexes 12 to 15. isPort tells which
        // value counts: a location entry has port 0, and a port entry a default location.
        f.neighbours.push_back({nbr1[i].c_str(), false, r.nbr1, 0});
        f.neighbours.push_back({port1[i].c_str(), true, loc_id_t(), r.port1});
        f.neighbours.push_back({nbr2[i].c_str(), false, r.nbr2, 0});
        f.neighbours.push_back({port2[i].c_str(), true, loc_id_t(), r.port2});
    }
    f.timestamp = fieldText(record.getTimestamp(), chassisVPD::TIMESTAMP_SIZE);
    return f;
}

std::vector<recordFields_t> fieldsOf(const fabric_t& fabric)
{
    std::vector<recordFields_t> records;
    // Room for the exact total, so the vector does not reallocate while the records are added.
    records.reserve(fabric.chassis.size() + fabric.bpa.size() + fabric.sma.size());
    for (const chassisVPD& c : fabric.chassis)
        records.push_back(fieldsOf(c));
    for (const bpaVPD& b : fabric.bpa)
        records.push_back(fieldsOf(b));
    for (const smaVPD& s : fabric.sma)
        records.push_back(fieldsOf(s));
    return records;
}

}  // namespace vpdtool
