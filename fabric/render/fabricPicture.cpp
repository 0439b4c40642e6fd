#include "fabricPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "fabricFrames.h"
#include "locationKeys.h"
#include "markupText.h"

namespace vpdtool {

namespace {

// The layout, in pixels.
const int MARGIN = 12;
const int FRAME_PAD = 10;
const int FRAME_HEAD = 24;   // the frame's name
const int UNIT_WIDTH = 130;  // a CEC or a BPA
const int LINK_GAP = 210;    // between the CECs and the switch chassis of a frame
const int SWITCH_WIDTH = 250;
const int FRAME_WIDTH = FRAME_PAD + UNIT_WIDTH + LINK_GAP + SWITCH_WIDTH + FRAME_PAD;
const int UNIT_HEAD = 32;  // two lines: the unit and its type-model-serial
const int UNIT_FOOT = 6;
const int UNIT_GAP = 10;
const int SLOT = 18;  // an SMA chip or a riser, one under the other
const int SLOT_HEIGHT = 15;
const int SLOT_INSET = 8;
const int BPA_HEIGHT = 34;
const int NOTE_WIDTH = 175;
const int NOTE_HEIGHT = 28;
const int NOTE_OFFSET = 24;  // from the end it belongs to
const int ASIDE_ROOM = 200;  // right of the frame, for the neighbours written beside the risers

// Colours and dashes as in the graph and the page's legend.
const char* const STYLE = ".vpd-frame{fill:none;stroke:#607d8b}"
                          ".vpd-cec{fill:#e3f2fd;stroke:#1565c0}"
                          ".vpd-bpa{fill:#fff8e1;stroke:#8d6e63}"
                          ".vpd-switch{fill:#f1f8e9;stroke:#33691e}"
                          ".vpd-slot{fill:#fff;stroke:#90a4ae}"
                          ".vpd-head{font-weight:bold}"
                          ".vpd-aside{fill:#757575;font-size:8.5px}"
                          ".vpd-port{fill:#455a64;font-size:8px}"
                          ".vpd-link{fill:none;stroke-width:1.5}"
                          ".vpd-confirmed{stroke:#2e7d32}"
                          ".vpd-one-sided{stroke:#ef6c00;stroke-dasharray:6 4}"
                          ".vpd-conflicting{stroke:#c62828;stroke-width:2.5}"
                          ".vpd-dangling{stroke:#6a1b9a;stroke-width:2;stroke-dasharray:2 3}"
                          ".vpd-other{stroke:#9e9e9e;stroke-width:1}"
                          ".vpd-no-record{fill:#fff;stroke:#6a1b9a;stroke-dasharray:4 3}"
                          ".vpd-no-record-text{fill:#6a1b9a}"
                          ".vpd-named{fill:#fff;stroke:#9e9e9e}";

struct colour_t {
    linkState_t state;
    const char* fill;
};
const colour_t ARROW_COLOURS[] = {
    {LINK_ONE_SIDED, "#ef6c00"},
    {LINK_CONFLICTING, "#c62828"},
    {LINK_DANGLING, "#6a1b9a"},
};

// Where a link meets an SMA chip or a riser: its side towards the other column
// of its frame (inner, facing right when toward is 1, left when -1), its other
// side (outer), and the middle of its height.
struct end_t {
    int inner;
    int outer;
    int y;
    int toward;
};

int cecHeight(std::size_t chips)
{
    return UNIT_HEAD + static_cast<int>(chips) * SLOT + UNIT_FOOT;
}

const int SWITCH_HEIGHT = UNIT_HEAD + chassisVPD::RISERS * SLOT + UNIT_FOOT;

int frameHeight(const fabricFrame_t& content)
{
    int units = 0;
    for (const auto& cec : content.cecs)
        units += cecHeight(cec.second.size()) + UNIT_GAP;
    units += static_cast<int>(content.bpas.size()) * (BPA_HEIGHT + UNIT_GAP);
    const int switches = static_cast<int>(content.chassis.size()) * (SWITCH_HEIGHT + UNIT_GAP);
    return FRAME_HEAD + std::max(std::max(units, switches) - UNIT_GAP, 0) + FRAME_PAD;
}

// What a note beside an end says of the place it names.
enum noteKind_t {
    NOTE_NO_RECORD,  // an end without a record
    NOTE_ELSEWHERE,  // an end in another frame
    NOTE_NAMED,      // an SMA's neighbour of another type
};

// Draws each frame by itself: the places and links of one frame at a time.
class pictureWriter {
public:
    pictureWriter(const fabric_t& fabric, const std::vector<link_t>& fabricLinks) : frames(framesOf(fabric))
    {
        for (const chassisVPD& c : fabric.chassis)
            chassisCages.insert(chassisKeyOf(c.getLocid()));
        for (const smaVPD& s : fabric.sma)
            smaPlaces.insert(smaKeyOf(s.getLocid()));
        // A link is drawn in the frame of each of its ends.
        for (const link_t& link : fabricLinks) {
            const bool riserEnd = link.state != LINK_OTHER || !link.hasSma;
            const bool smaEnd = link.state != LINK_OTHER || link.hasSma;
            if (smaEnd)
                linksOf[link.sma.getFrame()].push_back(&link);
            if (riserEnd && (!smaEnd || link.chassis.getFrame() != link.sma.getFrame()))
                linksOf[link.chassis.getFrame()].push_back(&link);
        }
        collectAsides(fabricLinks);
    }

    std::map<unsigned int, std::string> write()
    {
        std::map<unsigned int, std::string> pictures;
        for (const auto& frame : frames)
            pictures.emplace(frame.first, writeFrame(frame.first, frame.second));
        return pictures;
    }

private:
    std::string writeFrame(unsigned int frame, const fabricFrame_t& content)
    {
        body.clear();
        notes.clear();
        smaEnds.clear();
        riserEnds.clear();
        otherCurves.clear();
        notesAt.clear();
        const int bottom = drawFrame(frame, content, MARGIN, MARGIN);
        const auto of = linksOf.find(frame);
        if (of != linksOf.end())
            for (const link_t* link : of->second)
                writeLink(*link);
        const int width = MARGIN + FRAME_WIDTH + ASIDE_ROOM + MARGIN, height = bottom + MARGIN;
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
               std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
               "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"10\" role=\"img\">\n<title>frame " +
               std::to_string(frame) + "</title>\n" + body + notes + "</svg>\n";
    }

    // Returns the frame's bottom.
    int drawFrame(unsigned int frame, const fabricFrame_t& content, int x, int y)
    {
        const int frameHeightNow = frameHeight(content);
        rect(body, "vpd-frame", x, y, FRAME_WIDTH, frameHeightNow, 6);
        text(body, x + FRAME_PAD, y + 16, "vpd-head", "frame " + std::to_string(frame));
        const int unitsX = x + FRAME_PAD;
        const int switchesX = x + FRAME_PAD + UNIT_WIDTH + LINK_GAP;
        int top = y + FRAME_HEAD;
        for (const auto& cec : content.cecs)
            top = writeCec(cec.first, cec.second, unitsX, top) + UNIT_GAP;
        for (const auto& bpa : content.bpas)
            top = writeBpa(*bpa.second, unitsX, top) + UNIT_GAP;
        top = y + FRAME_HEAD;
        for (const auto& sw : content.chassis)
            top = writeSwitch(*sw.second, switchesX, top) + UNIT_GAP;
        return y + frameHeightNow;
    }

    // The SMA chips face the switch chassis, on their right.
    int writeCec(unsigned int cage, const std::vector<const smaVPD*>& chips, int x, int y)
    {
        rect(body, "vpd-cec", x, y, UNIT_WIDTH, cecHeight(chips.size()), 4);
        text(body, x + 6, y + 13, "vpd-head", "CEC cage " + std::to_string(cage));
        text(body, x + 6, y + 26, nullptr, htmlEscape(mtmsText(chips.front()->getCECmtms())));
        int slotY = y + UNIT_HEAD;
        for (const smaVPD* s : chips) {
            const int left = x + SLOT_INSET, right = x + UNIT_WIDTH - SLOT_INSET;
            rect(body, "vpd-slot", left, slotY, right - left, SLOT_HEIGHT, 3);
            text(body, left + 5, slotY + 11, nullptr, "SMA chip " + std::to_string(s->getLocid().getChip()));
            smaEnds.emplace(smaKeyOf(s->getLocid()), end_t{right, left, slotY + SLOT_HEIGHT / 2, 1});
            slotY += SLOT;
        }
        return y + cecHeight(chips.size());
    }

    int writeBpa(const bpaVPD& b, int x, int y)
    {
        rect(body, "vpd-bpa", x, y, UNIT_WIDTH, BPA_HEIGHT, 4);
        text(body, x + 6, y + 13, "vpd-head", "BPA cage " + std::to_string(b.getLocid().getCage()));
        text(body, x + 6, y + 26, nullptr, htmlEscape(mtmsText(b.getMtms())));
        return y + BPA_HEIGHT;
    }

    // The risers face the frame's CECs, on their left.
    int writeSwitch(const chassisVPD& c, int x, int y)
    {
        const loc_id_t id = c.getLocid();
        rect(body, "vpd-switch", x, y, SWITCH_WIDTH, SWITCH_HEIGHT, 4);
        text(body, x + 6, y + 13, "vpd-head", "switch chassis cage " + std::to_string(id.getCage()));
        text(body, x + 6, y + 26, nullptr, htmlEscape(mtmsText(c.getSWmtms())));
        int slotY = y + UNIT_HEAD;
        for (unsigned int i = 0; i < static_cast<unsigned int>(chassisVPD::RISERS); ++i) {
            const int left = x + SLOT_INSET, right = x + SWITCH_WIDTH - SLOT_INSET;
            rect(body, "vpd-slot", left, slotY, right - left, SLOT_HEIGHT, 3);
            text(body, left + 5, slotY + 11, nullptr, "riser " + std::to_string(i));
            const auto aside = asides.find(riserKeyOf(id, i));
            if (aside != asides.end())
                text(body, left + 48, slotY + 11, "vpd-aside", htmlEscape(aside->second));
            riserEnds.emplace(riserKeyOf(id, i), end_t{left, right, slotY + SLOT_HEIGHT / 2, -1});
            slotY += SLOT;
        }
        return y + SWITCH_HEIGHT;
    }

    bool isRiserOnFile(const loc_id_t& named) const
    {
        return named.getType() == RISER && named.getChip() < static_cast<unsigned int>(chassisVPD::RISERS) &&
               chassisCages.count(chassisKeyOf(named)) != 0;
    }

    // A riser cabled to another riser of its frame is a curve between the two;
    // any other neighbour of another type a riser names is written beside it.
    void collectAsides(const std::vector<link_t>& fabricLinks)
    {
        for (const link_t& link : fabricLinks) {
            if (link.state != LINK_OTHER || link.hasSma)
                continue;
            const loc_id_t& named = link.named.front();
            const std::uint32_t place = riserKeyOf(link.chassis, link.index);
            if (isRiserOnFile(named) && named.getFrame() == link.chassis.getFrame() &&
                riserKeyOf(named, named.getChip()) != place)
                continue;
            std::string& aside = asides[place];
            aside += (aside.empty() ? "" : ", ") + describeNamed(named);
        }
    }

    void writeLink(const link_t& link)
    {
        if (link.state == LINK_OTHER) {
            writeOtherLink(link);
            return;
        }
        const end_t* sma = find(smaEnds, smaKeyOf(link.sma));
        const bool riserIndexed = link.index < static_cast<unsigned int>(chassisVPD::RISERS);
        const end_t* riser = riserIndexed ? find(riserEnds, riserKeyOf(link.chassis, link.index)) : nullptr;
        const bool fromRiser = link.claim == RISER_NAMES_SMA;
        const char* arrow = link.state == LINK_CONFIRMED ? nullptr : linkStateName(link.state);
        if (sma != nullptr && riser != nullptr) {
            const end_t& from = fromRiser ? *riser : *sma;
            const end_t& to = fromRiser ? *sma : *riser;
            curve(link.state, from.inner, from.y, from.toward, to.inner, to.y, to.toward, arrow);
        } else if (riser != nullptr && (fromRiser || smaPlaces.count(smaKeyOf(link.sma)) != 0)) {
            // The SMA is in another frame, or has no record.
            const bool onFile = smaPlaces.count(smaKeyOf(link.sma)) != 0;
            note(*riser, onFile ? NOTE_ELSEWHERE : NOTE_NO_RECORD, describeSma(link.sma), link.state, arrow);
        } else if (sma != nullptr) {
            const bool onFile = riserIndexed && chassisCages.count(chassisKeyOf(link.chassis)) != 0;
            note(*sma, onFile ? NOTE_ELSEWHERE : NOTE_NO_RECORD, describeRiser(link.chassis, link.index), link.state,
                 arrow);
        }
        if (link.hasPort && riser != nullptr) {
            const int x = riser->inner + riser->toward * 3;
            body += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(riser->y - 2) + "\"" +
                    (riser->toward < 0 ? " text-anchor=\"end\"" : "") + " class=\"vpd-port\">" +
                    std::to_string(link.port) + "</text>\n";
        }
    }

    void writeOtherLink(const link_t& link)
    {
        const loc_id_t& named = link.named.front();
        if (link.hasSma) {
            const end_t* sma = find(smaEnds, smaKeyOf(link.sma));
            if (sma != nullptr)
                note(*sma, NOTE_NAMED, describeNamed(named), LINK_OTHER, nullptr);
            return;
        }
        if (!isRiserOnFile(named))
            return;  // written beside the riser
        const std::uint32_t from = riserKeyOf(link.chassis, link.index), to = riserKeyOf(named, named.getChip());
        if (from == to || !otherCurves.insert(std::make_pair(std::min(from, to), std::max(from, to))).second)
            return;
        const end_t* a = find(riserEnds, from);
        const end_t* b = find(riserEnds, to);
        if (a != nullptr && b != nullptr)
            curve(LINK_OTHER, a->outer, a->y, -a->toward, b->outer, b->y, -b->toward, nullptr);
    }

    static const end_t* find(const std::unordered_map<std::uint32_t, end_t>& ends, std::uint32_t place)
    {
        const auto at = ends.find(place);
        return at == ends.end() ? nullptr : &at->second;
    }

    // A curve that leaves each end along its own direction.
    void curve(linkState_t state, int x1, int y1, int d1, int x2, int y2, int d2, const char* arrow)
    {
        const int reach = std::max(30, std::abs(x2 - x1) / 2);
        body += std::string("<path class=\"vpd-link vpd-") + linkStateName(state) + "\" d=\"M" + std::to_string(x1) +
                "," + std::to_string(y1) + "C" + std::to_string(x1 + d1 * reach) + "," + std::to_string(y1) + " " +
                std::to_string(x2 + d2 * reach) + "," + std::to_string(y2) + " " + std::to_string(x2) + "," +
                std::to_string(y2) + "\"";
        if (arrow != nullptr)
            body += std::string(" marker-end=\"url(#vpd-arrow-") + arrow + ")\"";
        body += "/>\n";
    }

    // A box beside an end for what it names that has no place in the frame's
    // picture: an end without a record or in another frame, or an SMA's
    // neighbour of another type. Further boxes of the same end go below the first.
    void note(const end_t& end, noteKind_t kind, const std::string& what, linkState_t state, const char* arrow)
    {
        const int stacked = notesAt[std::make_pair(end.inner, end.y)]++;
        const int y = end.y + stacked * (NOTE_HEIGHT + 4);
        const int nearX = end.inner + end.toward * NOTE_OFFSET;
        const int left = end.toward > 0 ? nearX : nearX - NOTE_WIDTH;
        curve(state, end.inner, end.y, end.toward, nearX, y, -end.toward, arrow);
        // Drawn after every link, over any that cross it.
        const bool noRecord = kind == NOTE_NO_RECORD;
        rect(notes, noRecord ? "vpd-no-record" : "vpd-named", left, y - NOTE_HEIGHT / 2, NOTE_WIDTH, NOTE_HEIGHT, 3);
        const char* textClass = noRecord ? "vpd-no-record-text" : "vpd-aside";
        if (kind == NOTE_NAMED) {
            text(notes, left + 5, y + 3, textClass, htmlEscape(what));
            return;
        }
        text(notes, left + 5, y - 3, textClass, noRecord ? "no record:" : "in another frame:");
        text(notes, left + 5, y + 9, textClass, htmlEscape(what));
    }

    static void rect(std::string& out, const char* kind, int x, int y, int w, int h, int radius)
    {
        out += std::string("<rect class=\"") + kind + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" rx=\"" +
               std::to_string(radius) + "\"/>\n";
    }

    // markup: text already escaped.
    static void text(std::string& out, int x, int y, const char* kind, const std::string& markup)
    {
        out += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"";
        if (kind != nullptr)
            out += std::string(" class=\"") + kind + "\"";
        out += ">" + markup + "</text>\n";
    }

    const fabricFrames_t frames;
    std::set<std::uint32_t> chassisCages;
    std::unordered_set<std::uint32_t> smaPlaces;
    std::map<unsigned int, std::vector<const link_t*>> linksOf;  // by frame
    std::unordered_map<std::uint32_t, std::string> asides;       // by riser
    // Of the frame being drawn. A place stored twice is drawn twice; its links
    // meet its first drawing.
    std::unordered_map<std::uint32_t, end_t> smaEnds, riserEnds;
    std::set<std::pair<std::uint32_t, std::uint32_t>> otherCurves;
    std::map<std::pair<int, int>, int> notesAt;
    std::string body;
    std::string notes;  // drawn last, over the links
};

}  // namespace

std::map<unsigned int, std::string> framePictures(const fabric_t& fabric, const std::vector<link_t>& links)
{
    return pictureWriter(fabric, links).write();
}

std::string pictureStyle()
{
    return STYLE;
}

std::string pictureDefs()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\" class=\"vpd-defs\" "
                      "aria-hidden=\"true\"><defs>";
    for (const colour_t& c : ARROW_COLOURS)
        svg += std::string("<marker id=\"vpd-arrow-") + linkStateName(c.state) +
               "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerUnits=\"userSpaceOnUse\" "
               "markerWidth=\"10\" markerHeight=\"10\" orient=\"auto\"><path d=\"M0,0L10,5L0,10z\" fill=\"" +
               c.fill + "\"/></marker>";
    return svg + "</defs></svg>\n";
}

}  // namespace vpdtool
