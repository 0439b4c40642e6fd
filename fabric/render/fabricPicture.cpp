#include "fabricPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "fabricFrames.h"
#include "markupText.h"

namespace vpdtool {

namespace {

// The layout, in pixels.
const int MARGIN = 12;
const int FRAMES_PER_ROW = 4;
const int FRAME_GAP = 60;  // between frames, where risers of neighbouring frames are cabled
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

// A place by all of its frame, cage and chip: no two places share a key.
std::uint64_t placeOf(unsigned int frame, unsigned int cage, unsigned int chip)
{
    return static_cast<std::uint64_t>(frame) << 32 | static_cast<std::uint64_t>(cage) << 16 | chip;
}

std::uint64_t smaPlace(const loc_id_t& sma)
{
    return placeOf(sma.getFrame(), sma.getCage(), sma.getChip());
}

std::uint64_t riserPlace(const loc_id_t& chassis, unsigned int index)
{
    return placeOf(chassis.getFrame(), chassis.getCage(), index);
}

// Where a link meets an SMA chip or a riser: its side towards the other column
// of its frame (inner, facing right when toward is 1, left when -1), its other
// side (outer), and the middle of its height.
struct end_t {
    int inner;
    int outer;
    int y;
    int toward;
};

std::string mtmsText(const mtms& m)
{
    return htmlEscape(displayText(m.getTM(), mtms::TM_CAP) + "*" + displayText(m.getSE(), mtms::SE_CAP));
}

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

class pictureWriter {
public:
    pictureWriter(const fabric_t& fabric, const std::vector<link_t>& fabricLinks)
        : links(fabricLinks), frames(framesOf(fabric))
    {
        for (const chassisVPD& c : fabric.chassis)
            chassisCages.insert(riserPlace(c.getLocid(), 0));
        collectAsides();
    }

    std::string write()
    {
        body.reserve(256 * (links.size() + 1));
        const int width = writeFrames();
        for (const link_t& link : links)
            writeLink(link);
        body += notes;
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                          "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                          std::to_string(height) +
                          "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"10\" role=\"img\">\n<title>" +
                          htmlEscape(summaryLine(countLinks(links))) + "</title>\n<style>" + STYLE + "</style>\n<defs>";
        for (const colour_t& c : ARROW_COLOURS)
            svg += std::string("<marker id=\"vpd-arrow-") + linkStateName(c.state) +
                   "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerUnits=\"userSpaceOnUse\" "
                   "markerWidth=\"10\" markerHeight=\"10\" orient=\"auto\"><path d=\"M0,0L10,5L0,10z\" fill=\"" +
                   c.fill + "\"/></marker>";
        svg += "</defs>\n";
        if (frames.empty())
            svg += "<text x=\"" + std::to_string(MARGIN) + "\" y=\"24\">The tables hold no records.</text>\n";
        return svg + body + "</svg>\n";
    }

private:
    // The frames in rows; returns the picture's width and sets its height.
    int writeFrames()
    {
        int column = 0, rowTop = MARGIN, rowHeight = 0, width = 0;
        for (const auto& frame : frames) {
            if (column == FRAMES_PER_ROW) {
                column = 0;
                rowTop += rowHeight + FRAME_GAP;
                rowHeight = 0;
            }
            const int x = MARGIN + column * (FRAME_WIDTH + FRAME_GAP);
            const int frameBottom = writeFrame(frame.first, frame.second, x, rowTop, column % 2 == 1);
            rowHeight = std::max(rowHeight, frameBottom - rowTop);
            width = std::max(width, x + FRAME_WIDTH + MARGIN);
            ++column;
        }
        height = frames.empty() ? 40 : rowTop + rowHeight + MARGIN;
        return frames.empty() ? 300 : width;
    }

    // A mirrored frame has its switch chassis on the left. Returns its bottom.
    int writeFrame(unsigned int frame, const fabricFrame_t& content, int x, int y, bool mirrored)
    {
        const int frameHeightNow = frameHeight(content);
        rect(body, "vpd-frame", x, y, FRAME_WIDTH, frameHeightNow, 6);
        text(body, x + FRAME_PAD, y + 16, "vpd-head", "frame " + std::to_string(frame));
        const int unitsX = mirrored ? x + FRAME_WIDTH - FRAME_PAD - UNIT_WIDTH : x + FRAME_PAD;
        const int switchesX = mirrored ? x + FRAME_PAD : x + FRAME_PAD + UNIT_WIDTH + LINK_GAP;
        const int toward = mirrored ? -1 : 1;  // from the CECs to the switch chassis
        int top = y + FRAME_HEAD;
        for (const auto& cec : content.cecs)
            top = writeCec(cec.first, cec.second, unitsX, top, toward) + UNIT_GAP;
        for (const auto& bpa : content.bpas)
            top = writeBpa(*bpa.second, unitsX, top) + UNIT_GAP;
        top = y + FRAME_HEAD;
        for (const auto& sw : content.chassis)
            top = writeSwitch(*sw.second, switchesX, top, -toward) + UNIT_GAP;
        return y + frameHeightNow;
    }

    int writeCec(unsigned int cage, const std::vector<const smaVPD*>& chips, int x, int y, int toward)
    {
        rect(body, "vpd-cec", x, y, UNIT_WIDTH, cecHeight(chips.size()), 4);
        text(body, x + 6, y + 13, "vpd-head", "CEC cage " + std::to_string(cage));
        text(body, x + 6, y + 26, nullptr, mtmsText(chips.front()->getCECmtms()));
        int slotY = y + UNIT_HEAD;
        for (const smaVPD* s : chips) {
            const int left = x + SLOT_INSET, right = x + UNIT_WIDTH - SLOT_INSET;
            rect(body, "vpd-slot", left, slotY, right - left, SLOT_HEIGHT, 3);
            text(body, left + 5, slotY + 11, nullptr, "SMA chip " + std::to_string(s->getLocid().getChip()));
            const end_t end = toward > 0 ? end_t{right, left, slotY + SLOT_HEIGHT / 2, 1}
                                         : end_t{left, right, slotY + SLOT_HEIGHT / 2, -1};
            smaEnds.emplace(smaPlace(s->getLocid()), end);
            slotY += SLOT;
        }
        return y + cecHeight(chips.size());
    }

    int writeBpa(const bpaVPD& b, int x, int y)
    {
        rect(body, "vpd-bpa", x, y, UNIT_WIDTH, BPA_HEIGHT, 4);
        text(body, x + 6, y + 13, "vpd-head", "BPA cage " + std::to_string(b.getLocid().getCage()));
        text(body, x + 6, y + 26, nullptr, mtmsText(b.getMtms()));
        return y + BPA_HEIGHT;
    }

    // toward: the side of the risers that faces the frame's CECs.
    int writeSwitch(const chassisVPD& c, int x, int y, int toward)
    {
        const loc_id_t id = c.getLocid();
        rect(body, "vpd-switch", x, y, SWITCH_WIDTH, SWITCH_HEIGHT, 4);
        text(body, x + 6, y + 13, "vpd-head", "switch chassis cage " + std::to_string(id.getCage()));
        text(body, x + 6, y + 26, nullptr, mtmsText(c.getSWmtms()));
        int slotY = y + UNIT_HEAD;
        for (unsigned int i = 0; i < static_cast<unsigned int>(chassisVPD::RISERS); ++i) {
            const int left = x + SLOT_INSET, right = x + SWITCH_WIDTH - SLOT_INSET;
            rect(body, "vpd-slot", left, slotY, right - left, SLOT_HEIGHT, 3);
            text(body, left + 5, slotY + 11, nullptr, "riser " + std::to_string(i));
            const auto aside = asides.find(riserPlace(id, i));
            if (aside != asides.end())
                text(body, left + 48, slotY + 11, "vpd-aside", htmlEscape(aside->second));
            const end_t end = toward > 0 ? end_t{right, left, slotY + SLOT_HEIGHT / 2, 1}
                                         : end_t{left, right, slotY + SLOT_HEIGHT / 2, -1};
            riserEnds.emplace(riserPlace(id, i), end);
            slotY += SLOT;
        }
        return y + SWITCH_HEIGHT;
    }

    bool isRiserOnFile(const loc_id_t& named) const
    {
        return named.getType() == RISER && named.getChip() < static_cast<unsigned int>(chassisVPD::RISERS) &&
               chassisCages.count(riserPlace(named, 0)) != 0;
    }

    // A riser cabled to another riser on file is a curve between the two; any
    // other neighbour of another type a riser names is written beside it.
    void collectAsides()
    {
        for (const link_t& link : links) {
            if (link.state != LINK_OTHER || link.hasSma)
                continue;
            const loc_id_t& named = link.named.front();
            const std::uint64_t place = riserPlace(link.chassis, link.index);
            if (isRiserOnFile(named) && riserPlace(named, named.getChip()) != place)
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
        const end_t* sma = find(smaEnds, smaPlace(link.sma));
        const end_t* riser = link.index < static_cast<unsigned int>(chassisVPD::RISERS)
                                 ? find(riserEnds, riserPlace(link.chassis, link.index))
                                 : nullptr;
        const bool fromRiser = link.claim == RISER_NAMES_SMA;
        const char* arrow = link.state == LINK_CONFIRMED ? nullptr : linkStateName(link.state);
        if (sma != nullptr && riser != nullptr) {
            const end_t& from = fromRiser ? *riser : *sma;
            const end_t& to = fromRiser ? *sma : *riser;
            curve(link.state, from.inner, from.y, from.toward, to.inner, to.y, to.toward, arrow);
        } else if (fromRiser && riser != nullptr) {
            note(*riser, true, describeSma(link.sma), link.state, arrow);
        } else if (!fromRiser && sma != nullptr) {
            note(*sma, true, describeRiser(link.chassis, link.index), link.state, arrow);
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
            const end_t* sma = find(smaEnds, smaPlace(link.sma));
            if (sma != nullptr)
                note(*sma, false, describeNamed(named), LINK_OTHER, nullptr);
            return;
        }
        if (!isRiserOnFile(named))
            return;  // written beside the riser
        const std::uint64_t from = riserPlace(link.chassis, link.index), to = riserPlace(named, named.getChip());
        if (from == to || !otherCurves.insert(std::make_pair(std::min(from, to), std::max(from, to))).second)
            return;
        const end_t* a = find(riserEnds, from);
        const end_t* b = find(riserEnds, to);
        if (a != nullptr && b != nullptr)
            curve(LINK_OTHER, a->outer, a->y, -a->toward, b->outer, b->y, -b->toward, nullptr);
    }

    static const end_t* find(const std::unordered_map<std::uint64_t, end_t>& ends, std::uint64_t place)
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

    // A box beside an end for what it names that has no place of its own in the
    // picture: an end without a record, or an SMA's neighbour of another type.
    // Further boxes of the same end go below the first.
    void note(const end_t& end, bool noRecord, const std::string& what, linkState_t state, const char* arrow)
    {
        const int stacked = notesAt[std::make_pair(end.inner, end.y)]++;
        const int y = end.y + stacked * (NOTE_HEIGHT + 4);
        const int nearX = end.inner + end.toward * NOTE_OFFSET;
        const int left = end.toward > 0 ? nearX : nearX - NOTE_WIDTH;
        curve(state, end.inner, end.y, end.toward, nearX, y, -end.toward, arrow);
        // Drawn after every link, over any that cross it.
        rect(notes, noRecord ? "vpd-no-record" : "vpd-named", left, y - NOTE_HEIGHT / 2, NOTE_WIDTH, NOTE_HEIGHT, 3);
        const char* textClass = noRecord ? "vpd-no-record-text" : "vpd-aside";
        if (noRecord) {
            text(notes, left + 5, y - 3, textClass, "no record:");
            text(notes, left + 5, y + 9, textClass, htmlEscape(what));
        } else {
            text(notes, left + 5, y + 3, textClass, htmlEscape(what));
        }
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

    const std::vector<link_t>& links;
    const fabricFrames_t frames;
    std::set<std::uint64_t> chassisCages;
    std::unordered_map<std::uint64_t, std::string> asides;  // by riser
    // A place stored twice is drawn twice; its links meet its first drawing.
    std::unordered_map<std::uint64_t, end_t> smaEnds, riserEnds;
    std::set<std::pair<std::uint64_t, std::uint64_t>> otherCurves;
    std::map<std::pair<int, int>, int> notesAt;
    std::string body;
    std::string notes;  // drawn last, over the links
    int height = 0;
};

}  // namespace

std::string fabricSvg(const fabric_t& fabric, const std::vector<link_t>& links)
{
    return pictureWriter(fabric, links).write();
}

}  // namespace vpdtool
