/*
 * Turns changes between generations into plain text, both the detail of one change and the whole
 * listing. valueText renders one side of a change by its kind, and changeDetail joins the two
 * sides in a form that suits the change. changesText walks the list once and writes a heading
 * where the frame or record differs from that of the change before, so it needs the list grouped
 * by frame and record. Field texts pass through displayText with their capacity as the bound.
 */
#include "changeText.h"

#include <algorithm>

#include "fabricLinks.h"
#include "markupText.h"
#include "recordFields.h"

namespace vpdtool {

namespace {

// The widest slot name, "riser[15].riser_fru", and a blank.
const std::size_t SLOT_WIDTH = 20;

std::string shown(const char* field, std::size_t capacity)
{
    return displayText(field, capacity);
}

// A part by its serial and part number; a slot without a serial by its part number alone.
std::string partText(const fru_stanza& fru)
{
    const std::string serial = shown(fru.getSN(), fru_stanza::SN_CAP);
    const std::string part = shown(fru.getPN(), fru_stanza::PN_CAP);
    if (serial.empty())
        return part.empty() ? "no serial" : "no serial (pn " + part + ")";
    return part.empty() ? serial : serial + " (pn " + part + ")";
}

// Takes the names that fruFieldsThatDiffer returns. "yl" has no test of its own: a name that
// matches none of the tests ends at the YL text.
std::string fruMember(const fru_stanza& fru, const std::string& name)
{
    if (name == "ds")
        return shown(fru.getDS(), fru_stanza::DS_CAP);
    if (name == "pn")
        return shown(fru.getPN(), fru_stanza::PN_CAP);
    if (name == "ec")
        return shown(fru.getEC(), fru_stanza::EC_CAP);
    if (name == "fn")
        return shown(fru.getFN(), fru_stanza::FN_CAP);
    if (name == "sn")
        return shown(fru.getSN(), fru_stanza::SN_CAP);
    if (name == "cc")
        return shown(fru.getCC(), fru_stanza::CC_CAP);
    return shown(fru.getYL(), fru_stanza::YL_CAP);
}

std::string valueText(const changeValue_t& value)
{
    switch (value.kind) {
    case changeValue_t::FRU:
        return partText(value.fru);
    case changeValue_t::MTMS:
        return shown(value.typeModelSerial.getTM(), mtms::TM_CAP) + "*" +
               shown(value.typeModelSerial.getSE(), mtms::SE_CAP);
    case changeValue_t::LOCATION:
        // A location whose integer is 0 stands for no neighbour, so a cable newly named reads
        // "none -> " and the location.
        return value.location.toInt() == 0 ? "none" : describeNamed(value.location);
    case changeValue_t::PORT:
        return std::to_string(value.port);
    case changeValue_t::TEXT:
        return "\"" + displayText(value.text.c_str(), value.text.size()) + "\"";
    case changeValue_t::NONE:
        break;
    }
    // Reached for NONE, the side of a change that has no value.
    return "nothing";
}

}  // namespace

std::string changeDetail(const fabricChange_t& c)
{
    switch (c.change) {
    case CHANGE_REPLACED:
        return valueText(c.before) + " -> " + valueText(c.after);
    case CHANGE_MOVED:
        // after is the part that moved in, from is the slot it came from, and before is what this
        // slot held until then. from.table is dereferenced, so a move must have its from filled
        // in.
        return valueText(c.after) + " from " + describeRecord(*c.from.table, c.from.location) + " " + c.from.slot +
               (c.before.kind == changeValue_t::NONE ? "" : ", replacing " + valueText(c.before));
    case CHANGE_ADDED:
        return valueText(c.after);
    case CHANGE_REMOVED:
        return valueText(c.before);
    case CHANGE_RECABLED:
        return valueText(c.before) + " -> " + valueText(c.after);
    case CHANGE_CHANGED:
        break;
    }
    // A value that is not a FRU is shown whole on both sides. For a FRU just the members in
    // c.fields are listed, for example "ec A -> B, cc C -> D (serial S)".
    if (c.before.kind != changeValue_t::FRU)
        return valueText(c.before) + " -> " + valueText(c.after);
    std::string text;
    for (const std::string& field : c.fields)
        text += (text.empty() ? "" : ", ") + field + " " + fruMember(c.before.fru, field) + " -> " +
                fruMember(c.after.fru, field);
    // The serial identifies the part whose members changed. It is read from the later stanza and
    // left out when empty.
    const std::string serial = shown(c.after.fru.getSN(), fru_stanza::SN_CAP);
    return text + (serial.empty() ? "" : " (serial " + serial + ")");
}

std::string describeRecord(const vpdTableInfo_t& table, const loc_id_t& location)
{
    std::string text = std::string(table.kind) + " frame " + std::to_string(location.getFrame()) + " cage " +
                       std::to_string(location.getCage());
    // The chip is named just for tables that have it in their key; for the others frame and cage
    // identify the record.
    if (table.keyHasChip)
        text += " chip " + std::to_string(location.getChip());
    return text;
}

std::string changesSummary(const std::vector<fabricChange_t>& changes)
{
    if (changes.empty())
        return "no changes";
    // Indexed by the kind itself, so CHANGE_RECABLED must remain the highest value and
    // CHANGE_REPLACED the lowest. A kind outside that range would miss the loop below or fall
    // outside the array.
    std::size_t of[CHANGE_RECABLED + 1] = {};
    for (const fabricChange_t& c : changes)
        ++of[c.change];
    std::string text = std::to_string(changes.size()) + (changes.size() == 1 ? " change:" : " changes:");
    // A blank before the first count and a comma before the later ones; kinds with no changes are
    // skipped. One replaced and two moved give "3 changes: 1 replaced, 2 moved".
    const char* separator = " ";
    for (int kind = CHANGE_REPLACED; kind <= CHANGE_RECABLED; ++kind)
        if (of[kind] != 0) {
            text += separator + std::to_string(of[kind]) + " " + changeKindName(static_cast<changeKind_t>(kind));
            separator = ", ";
        }
    return text;
}

std::string changesText(const std::vector<fabricChange_t>& changes)
{
    std::string text;
    // Needed because frame starts at 0: without it a list that begins with frame 0 would get no
    // frame heading.
    bool first = true;
    unsigned int frame = 0;
    std::string record;
    for (const fabricChange_t& c : changes) {
        const unsigned int f = c.place.location.getFrame();
        if (first || f != frame) {
            text += "frame " + std::to_string(f) + "\n";
            record.clear();
        }
        const std::string r = describeRecord(*c.place.table, c.place.location);
        if (r != record)
            text += "  " + r + "\n";
        std::string kind = changeKindName(c.change);
        // resize cuts as well as pads, so a kind name must have at most 9 letters to keep a blank
        // after it; "replaced" has 8.
        kind.resize(10, ' ');
        std::string slot = c.place.slot;
        // Pads to the column but does not cut: "dca1_fru" grows from 8 to 20 characters, while a
        // slot name of 24 would get 25 and push its detail to the right.
        slot.resize(std::max<std::size_t>(slot.size() + 1, SLOT_WIDTH), ' ');
        text += "    ";
        text += kind;
        text += slot;
        text += changeDetail(c);
        text += "\n";
        first = false;
        frame = f;
        record = r;
    }
    return text + changesSummary(changes) + "\n";
}

}  // namespace vpdtool
