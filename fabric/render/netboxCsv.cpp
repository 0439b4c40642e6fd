/*
 * Walks the fabric frame by frame and collects rows for four CSV files that refer to each other by
 * name alone. netboxExport drives one netboxWriter: a CEC, switch chassis or BPA adds its device
 * row and the inventory items of its FRUs, the first two also their interfaces, and each confirmed
 * link then adds a cable. The same small naming functions serve the rows that define a name and
 * those that refer to it, so a changed name format stays consistent across the files.
 */
#include "netboxCsv.h"

#include <map>
#include <set>

#include "csvText.h"
#include "fabricFrames.h"

namespace vpdtool {

namespace {

// Marks a cable's end, or the component an inventory item belongs to, as an interface.
const char* const INTERFACE = "dcim.interface";

// The text of a field, each byte as the character of its number (as in the
// inventory's JSON), in UTF-8, the encoding NetBox reads.
std::string text(const char* field, std::size_t capacity)
{
    std::string utf8;
    for (std::size_t i = 0; i < capacity && field[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        // Unlike displayText, this keeps control characters as they are; only bytes from 0x80 up
        // are rewritten, as two bytes.
        if (byte < 0x80) {
            utf8 += field[i];
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string typeModel(const mtms& m)
{
    return text(m.getTM(), mtms::TM_CAP);
}

std::string serial(const mtms& m)
{
    return text(m.getSE(), mtms::SE_CAP);
}

std::string place(const loc_id_t& id)
{
    return "frame " + std::to_string(id.getFrame()) + " cage " + std::to_string(id.getCage()) + ", network " +
           std::to_string(id.getNetwork()) + " plane " + std::to_string(id.getPlane());
}

// Frame 12, cage 3 gives "cec-f12-c3". Network and plane are not part of the name, so two records
// of one kind in the same frame and cage would get the same name; netboxExport therefore passes on
// one per cage.
std::string deviceName(const char* kind, const loc_id_t& id)
{
    return std::string(kind) + "-f" + std::to_string(id.getFrame()) + "-c" + std::to_string(id.getCage());
}

std::string cecName(const loc_id_t& id)
{
    return deviceName("cec", id);
}

std::string switchName(const loc_id_t& id)
{
    return deviceName("switch", id);
}

std::string chipInterface(unsigned int chip)
{
    return "sma-chip" + std::to_string(chip);
}

// The riser index counts from 0, while the port number is used as the record or link gives it.
std::string riserInterface(unsigned int index, int port)
{
    return "riser" + std::to_string(index) + "-port" + std::to_string(port);
}

// "SMA adapter 1" holds the chips 0, 1, 4 and 5, "SMA adapter 2" the chips 2, 3, 6 and 7.
std::string adapterLabel(unsigned int chip)
{
    if (chip > 7)
        return "";
    // Bit 1 of the chip number decides: it is clear in 0, 1, 4 and 5 (binary 101) and set in 2, 3,
    // 6 (binary 110) and 7. A number above 7 gets no label.
    return (chip & 2u) == 0 ? "SMA adapter 1" : "SMA adapter 2";
}

// One CSV file: its header and rows, and the cells that begin like a formula.
class csvFile {
public:
    // Members are initialised in the order of their declaration, so file must stay declared before
    // header: csvRow reads the field names before they are moved away.
    csvFile(const char* fileName, std::vector<std::string> fields, std::vector<std::string>& formulas)
        : file{fileName, csvRow(fields), 0}, header(std::move(fields)), formulaCells(formulas)
    {
    }

    // Cells are given by column name and written in the header's order. A column without a cell
    // stays empty, and a cell whose name is not in the header is dropped without notice, so a
    // misspelt key loses its value.
    void add(const std::map<std::string, std::string>& cells)
    {
        std::vector<std::string> row;
        for (const std::string& field : header) {
            const auto it = cells.find(field);
            row.push_back(it == cells.end() ? "" : it->second);
            if (startsLikeFormula(row.back()))
                formulaCells.push_back(file.name + " line " + std::to_string(file.rows + 2) + ", " + field);
        }
        file.text += csvRow(row);
        ++file.rows;
    }

    netboxFile_t file;

private:
    std::vector<std::string> header;
    std::vector<std::string>& formulaCells;
};

// Holds the options and the list of formula cells by reference, so both must outlive it. All four
// files report into that one list.
class netboxWriter {
public:
    netboxWriter(const netboxOptions_t& chosen, std::vector<std::string>& formulas)
        : options(chosen),
          devices("devices.csv",
                  {"name", "role", "tenant", "manufacturer", "device_type", "platform", "serial", "asset_tag", "status",
                   "site", "location", "rack", "position", "face", "description", "comments", "tags"},
                  formulas),
          interfaces("interfaces.csv", {"device", "name", "label", "type", "enabled", "description"}, formulas),
          items("inventory-items.csv",
                {"device", "name", "label", "status", "role", "manufacturer", "parent", "part_id", "serial",
                 "asset_tag", "discovered", "description", "tags", "component_type", "component_name"},
                formulas),
          cables("cables.csv",
                 {"side_a_device", "side_a_type", "side_a_name", "side_b_device", "side_b_type", "side_b_name", "type",
                  "status", "tenant", "label", "color", "length", "length_unit", "description", "comments", "tags"},
                 formulas)
    {
    }

    // Takes the chip records of one CEC, which must not be empty, since the first one gives the
    // location and the type-model-serial of the whole device.
    void cec(const std::vector<const smaVPD*>& chips)
    {
        // The first record of each chip counts; the CEC is that of the first chip.
        std::map<unsigned int, const smaVPD*> byChip;
        // emplace leaves an existing entry alone, which lets the first record win; the map also
        // puts the interfaces in the order of chip number.
        for (const smaVPD* s : chips)
            byChip.emplace(s->getLocid().getChip(), s);
        const loc_id_t where = chips.front()->getLocid();
        const mtms m = chips.front()->getCECmtms();
        const std::string name = cecName(where);
        // A record without a type-model still needs a device type, so the plain kind stands in for
        // it.
        device(name, options.cecRole, typeModel(m).empty() ? "CEC" : typeModel(m), serial(m),
               "CEC " + typeModel(m) + "*" + serial(m) + " in frame " + std::to_string(where.getFrame()) + " cage " +
                   std::to_string(where.getCage()));
        for (const auto& chip : byChip) {
            const loc_id_t id = chip.second->getLocid();
            interfaces.add({{"device", name},
                            {"name", chipInterface(chip.first)},
                            {"label", adapterLabel(chip.first)},
                            {"type", options.interfaceType},
                            {"enabled", "true"},
                            {"description", "SMA chip " + std::to_string(chip.first) + ", " + place(id)}});
            // The item is tied to the interface row just added by repeating its name.
            item(name, "SMA chip " + std::to_string(chip.first), chip.second->getSmafru(), serial(m),
                 chipInterface(chip.first));
        }
    }

    void switchChassis(const chassisVPD& c)
    {
        const loc_id_t where = c.getLocid();
        const mtms m = c.getSWmtms();
        const std::string name = switchName(where);
        device(name, options.switchRole, typeModel(m).empty() ? "switch chassis" : typeModel(m), serial(m),
               "switch chassis " + typeModel(m) + "*" + serial(m) + " in " + place(where));
        for (int i = 0; i < chassisVPD::RISERS; ++i) {
            riser_vpd_t r{};
            c.getRiserStruct(r, i);
            const unsigned int index = static_cast<unsigned int>(i);
            std::set<int> ports;
            // A neighbour of zero means that the port is not listed, and the set keeps a port
            // named by both entries from being listed twice. The order of the two tests matters:
            // if nbr1 is zero and both entries say port 3, the first must not claim the port, so
            // that the second still gets its row.
            for (const auto& slot : {std::make_pair(r.nbr1, r.port1), std::make_pair(r.nbr2, r.port2)})
                if (slot.first.toInt() != 0 && ports.insert(slot.second).second)
                    interfaces.add(
                        {{"device", name},
                         {"name", riserInterface(index, slot.second)},
                         {"type", options.interfaceType},
                         {"enabled", "true"},
                         {"description", "riser " + std::to_string(i) + " port " + std::to_string(slot.second) +
                                             ", towards " + describeNamed(slot.first)}});
        }
        // These FRUs belong to the chassis as a whole, hence the empty interface name.
        item(name, "chassis", c.getSWfru(), serial(m), "");
        item(name, "DCA 1", c.getDca1(), serial(m), "");
        item(name, "DCA 2", c.getDca2(), serial(m), "");
        for (int i = 0; i < chassisVPD::RISERS; ++i)
            item(name, "riser " + std::to_string(i), c.getRiser(i), serial(m), "");
    }

    void bpa(const bpaVPD& b)
    {
        const loc_id_t where = b.getLocid();
        const mtms frame = b.getMtms();
        const std::string name = deviceName("bpa", where);
        // The type-model-serial in a BPA record is that of its frame, so it goes into the
        // description and the device's serial stays empty. The items below therefore have no
        // device serial to be compared with.
        device(name, options.bpaRole, "BPA", "",
               "BPA of frame " + typeModel(frame) + "*" + serial(frame) + ", in " + place(where));
        item(name, "BPC 1", b.getBpc1(), "", "");
        // Units are stored from 0 but named from 1: index 0 of the first group is "BPR 1.1".
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            item(name, "BPR 1." + std::to_string(i + 1), b.getBpr1(i), "", "");
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            item(name, "BPD 1." + std::to_string(i + 1), b.getBpd1(i), "", "");
        item(name, "BPC 2", b.getBpc2(), "", "");
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            item(name, "BPR 2." + std::to_string(i + 1), b.getBpr2(i), "", "");
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            item(name, "BPD 2." + std::to_string(i + 1), b.getBpd2(i), "", "");
    }

    void cable(const link_t& link)
    {
        // Both ends must name rows of interfaces.csv, so they are built with the functions that
        // named those rows.
        cables.add({{"side_a_device", cecName(link.sma)},
                    {"side_a_type", INTERFACE},
                    {"side_a_name", chipInterface(link.sma.getChip())},
                    {"side_b_device", switchName(link.chassis)},
                    {"side_b_type", INTERFACE},
                    {"side_b_name", riserInterface(link.index, link.port)},
                    {"status", "connected"},
                    {"description", describeSma(link.sma) + " -- " + describeRiser(link.chassis, link.index) +
                                        " port " + std::to_string(link.port)}});
    }

    // Returns copies, so it is called after the last row. Devices come first because the other
    // files name them, and interfaces come before the items and cables that refer to them.
    std::vector<netboxFile_t> files() const { return {devices.file, interfaces.file, items.file, cables.file}; }

private:
    void device(const std::string& name, const std::string& role, const std::string& type,
                const std::string& serialNumber, const std::string& description)
    {
        devices.add({{"name", name},
                     {"role", role},
                     {"manufacturer", options.manufacturer},
                     {"device_type", type},
                     {"serial", serialNumber},
                     {"status", "active"},
                     {"site", options.site},
                     {"description", description}});
    }

    // A FRU is an inventory item when it has a serial that is not its device's own.
    void item(const std::string& device, const std::string& name, const fru_stanza& fru,
              const std::string& deviceSerial, const std::string& interfaceName)
    {
        const std::string sn = text(fru.getSN(), fru_stanza::SN_CAP);
        // An empty serial is tested on its own, because a device with a serial would not match it.
        if (sn.empty() || sn == deviceSerial)
            return;
        std::string description = text(fru.getDS(), fru_stanza::DS_CAP);
        std::string details;
        // Codes without a column of their own are added to the description, empty ones left out:
        // DS "DCA", FN "A1", no EC and CC "2B" give "DCA; fn A1, cc 2B".
        for (const auto& field : {std::make_pair("fn", text(fru.getFN(), fru_stanza::FN_CAP)),
                                  std::make_pair("ec", text(fru.getEC(), fru_stanza::EC_CAP)),
                                  std::make_pair("cc", text(fru.getCC(), fru_stanza::CC_CAP)),
                                  std::make_pair("yl", text(fru.getYL(), fru_stanza::YL_CAP))})
            if (!field.second.empty())
                details += (details.empty() ? "" : ", ") + std::string(field.first) + " " + field.second;
        if (!details.empty())
            description += (description.empty() ? "" : "; ") + details;
        // The component's type and name are either both filled or both empty.
        items.add({{"device", device},
                   {"name", name},
                   {"status", "active"},
                   {"manufacturer", options.manufacturer},
                   {"part_id", text(fru.getPN(), fru_stanza::PN_CAP)},
                   {"serial", sn},
                   {"discovered", "true"},
                   {"description", description},
                   {"component_type", interfaceName.empty() ? "" : INTERFACE},
                   {"component_name", interfaceName}});
    }

    const netboxOptions_t& options;
    csvFile devices, interfaces, items, cables;
};

}  // namespace

const std::vector<std::string>& infinibandInterfaceTypes()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> TYPES = {"infiniband-sdr",   "infiniband-ddr", "infiniband-qdr",
                                                   "infiniband-fdr10", "infiniband-fdr", "infiniband-edr",
                                                   "infiniband-hdr",   "infiniband-ndr", "infiniband-xdr"};
    return TYPES;
}

netboxExport_t netboxExport(const fabric_t& fabric, const std::vector<link_t>& links, const netboxOptions_t& options)
{
    netboxExport_t result;
    // The writer appends to the result's own list while it works, so result has to exist first and
    // only the files are fetched at the end.
    netboxWriter writer(options, result.formulaCells);
    // By frame and cage; of a cage stored twice, its first record.
    for (const auto& frame : framesOf(fabric)) {
        for (const auto& cec : frame.second.cecs)
            writer.cec(cec.second);
        // upper_bound jumps past all records with the same key: cages 3, 3, 5 give the first
        // record of 3 and then 5. A plain increment would write the second record too, under the
        // same device name.
        for (auto it = frame.second.chassis.begin(); it != frame.second.chassis.end();
             it = frame.second.chassis.upper_bound(it->first))
            writer.switchChassis(*it->second);
        for (auto it = frame.second.bpas.begin(); it != frame.second.bpas.end();
             it = frame.second.bpas.upper_bound(it->first))
            writer.bpa(*it->second);
    }
    // Links in any other state get no row.
    for (const link_t& link : links)
        if (link.state == LINK_CONFIRMED)
            writer.cable(link);
    result.files = writer.files();
    return result;
}

}  // namespace vpdtool
