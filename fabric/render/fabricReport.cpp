/*
 * Builds one HTML page from the fabric's records, its links and the frame pictures it is handed.
 * The constructor groups the records by frame, counts the links by state and notes the state of
 * each SMA's own claim; write() then streams the page in reading order: heading and summary,
 * contents, cabling problems, legend, inventory. The sections share a single output stream and
 * refer to one another by element ids, so a changed id has to change where it is linked too. Small
 * free functions turn fields, locations and states into escaped cells, and the section writers put
 * these between literal tags.
 */
#include "fabricReport.h"

#include <sstream>
#include <unordered_map>

#include "deviceTypes.h"
#include "fabricFrames.h"
#include "fabricPicture.h"
#include "locationKeys.h"
#include "markupText.h"

namespace vpdtool {

namespace {

// The .state- selectors must match the names linkStateName() returns, since stateCell() builds the
// class from them. content-visibility lets a browser skip the layout of frames out of view, with
// 3000px as their assumed height until they are first drawn. .vpd-defs is taken out of the flow so
// that the SVG holding only arrow heads leaves no gap.
const char* const STYLE = R"(body { font-family: sans-serif; font-size: 14px; margin: 1.5em; color: #212121; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.3em; border-bottom: 1px solid #b0bec5; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin: 1.2em 0 0.4em; }
h4 { font-size: 0.95em; margin: 0.8em 0 0.3em; }
table { border-collapse: collapse; margin-bottom: 0.6em; }
th, td { border: 1px solid #cfd8dc; padding: 2px 6px; text-align: left; vertical-align: top; white-space: nowrap; }
th { background: #eceff1; }
.summary { font-weight: bold; }
.ok { color: #2e7d32; }
.state-confirmed { color: #2e7d32; }
.state-one-sided { color: #ef6c00; font-weight: bold; }
.state-conflicting { color: #c62828; font-weight: bold; }
.state-dangling { color: #6a1b9a; font-weight: bold; }
.state-other { color: #757575; }
.picture { overflow: auto; border: 1px solid #cfd8dc; padding: 0.5em; margin-bottom: 0.6em; }
.picture svg { display: block; }
.vpd-defs { position: absolute; }
.legend span { margin-right: 1.5em; }
.frame { margin-top: 1em; content-visibility: auto; contain-intrinsic-size: auto 3000px; }
.unit { margin-left: 1em; }
.contents li { margin: 0.15em 0; }
.frames a { display: inline-block; min-width: 3em; }
)";

// The capacity travels with the field because a bare pointer does not tell where its array ends.
// The result is already markup; escaping it again would show the entities as text.
std::string text(const char* field, std::size_t capacity)
{
    return htmlEscape(displayText(field, capacity));
}

// The result is used both as running text and inside a double-quoted title attribute.
std::string locationText(const loc_id_t& id)
{
    return htmlEscape("nwk " + std::to_string(id.getNetwork()) + " plane " + std::to_string(id.getPlane()) + " type " +
                      deviceTypeName(id.getType()) + " frame " + std::to_string(id.getFrame()) + " cage " +
                      std::to_string(id.getCage()) + " chip " + std::to_string(id.getChip()));
}

// A location whose packed value is 0 stands for no neighbour; any other value is described, even
// if no record exists at that place.
std::string neighbourText(const loc_id_t& id)
{
    return id.toInt() == 0 ? "none" : htmlEscape(describeNamed(id));
}

// The state's name serves as both class suffix and visible text, so a renamed state needs its
// selector in STYLE renamed as well, or the cell loses its colour.
std::string stateCell(linkState_t state)
{
    return std::string("<td class=\"state-") + linkStateName(state) + "\">" + linkStateName(state) + "</td>";
}

// Seven headings in the order in which fruCells() writes its cells; the two have to change
// together or the columns shift.
const char* const FRU_HEADINGS = "<th>description</th><th>part</th><th>EC</th><th>FRU</th><th>serial</th>"
                                 "<th>CCIN</th><th>YL</th>";

// Writes cells without a row around them, so that callers can put a heading before them and
// further columns after. Each field goes with its own capacity constant.
std::string fruCells(const fru_stanza& f)
{
    return "<td>" + text(f.getDS(), fru_stanza::DS_CAP) + "</td><td>" + text(f.getPN(), fru_stanza::PN_CAP) +
           "</td><td>" + text(f.getEC(), fru_stanza::EC_CAP) + "</td><td>" + text(f.getFN(), fru_stanza::FN_CAP) +
           "</td><td>" + text(f.getSN(), fru_stanza::SN_CAP) + "</td><td>" + text(f.getCC(), fru_stanza::CC_CAP) +
           "</td><td>" + text(f.getYL(), fru_stanza::YL_CAP) + "</td>";
}

// The unit label is written unescaped: callers pass fixed words and numbers, not text from the
// tables.
std::string fruRow(const std::string& unit, const fru_stanza& f)
{
    return "<tr><th>" + unit + "</th>" + fruCells(f) + "</tr>\n";
}

// The target is the id writeInventory() gives the frame's section: frame 12 links to #frame-12.
std::string frameLink(unsigned int frame)
{
    return "<a href=\"#frame-" + std::to_string(frame) + "\">" + std::to_string(frame) + "</a>";
}

// Leaves one-sided, conflicting and dangling links. The contents and the problem tables both
// filter with this, which keeps the number beside a frame equal to its rows.
bool isProblem(const link_t& link)
{
    return link.state != LINK_CONFIRMED && link.state != LINK_OTHER;
}

// Makes one page and is then spent, as the stream is not reset between calls. It holds a reference
// to the links and reads the records through pointers, so both must outlive it.
class reportWriter {
public:
    // Claims made only by a riser are passed over, so an SMA has no state here unless it names
    // something itself. emplace keeps the first state if the same place turns up again.
    reportWriter(const fabric_t& fabric, const std::vector<link_t>& fabricLinks)
        : links(fabricLinks), frames(framesOf(fabric))
    {
        // The state of each SMA's own claim, shown beside its record.
        for (const link_t& link : links)
            if (link.hasSma && link.claim != RISER_NAMES_SMA)
                smaState.emplace(smaKeyOf(link.sma), link.state);
        counts = countLinks(links);
        records = fabric.sma.size() + fabric.bpa.size() + fabric.chassis.size();
        chassisCount = fabric.chassis.size();
        bpaCount = fabric.bpa.size();
        smaCount = fabric.sma.size();
    }

    // pictures and changes go into the page as they are and must be finished markup, while
    // noPicture is plain text and is escaped later.
    std::string write(const std::map<unsigned int, std::string>& pictures, const std::string& noPicture,
                      const std::string& changes)
    {
        // The policy blocks scripts and every outside load; 'unsafe-inline' for styles is needed
        // because the style sheet is embedded in the page, which would otherwise show unstyled.
        out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
               "'unsafe-inline'\">\n"
            << "<title>Switch fabric report</title>\n<style>\n"
            << STYLE << (pictures.empty() ? std::string() : pictureStyle()) << "\n</style>\n</head>\n<body>\n"
            << "<h1>Switch fabric report</h1>\n"
            << "<p>" << chassisCount << " switch chassis, " << bpaCount << " BPA and " << smaCount
            << " SMA records.</p>\n"
            << "<p class=\"summary\">" << htmlEscape(summaryLine(counts)) << "</p>\n"
            << changes;
        writeContents();
        writeProblems();
        writeLegend(pictures, noPicture);
        writeInventory(pictures);
        out << "</body>\n</html>\n";
        return out.str();
    }

private:
    // A link to each part of the page and to each frame, with the frame's problems.
    void writeContents()
    {
        // A link counts once, under the frame of its SMA end: a problem between an SMA in frame 3
        // and a riser in frame 7 adds one to frame 3 and nothing to frame 7.
        std::map<unsigned int, std::size_t> problemsOf;
        for (const link_t& link : links)
            if (isProblem(link))
                ++problemsOf[link.sma.getFrame()];
        out << "<nav class=\"contents\" id=\"contents\">\n<h2>Contents</h2>\n<ul>\n"
            << "<li><a href=\"#problems\">Cabling problems</a></li>\n"
            << "<li><a href=\"#picture\">Pictures</a></li>\n"
            << "<li><a href=\"#inventory\">Inventory by frame</a>: " << frames.size() << " frames</li>\n</ul>\n"
            << "<p class=\"frames\">";
        for (const auto& frame : frames) {
            const auto problems = problemsOf.find(frame.first);
            out << frameLink(frame.first);
            if (problems != problemsOf.end())
                out << " <span class=\"state-conflicting\">(" << problems->second << ")</span>";
            out << " ";
        }
        out << "</p>\n</nav>\n";
    }

    // The problems by the frame and cage of their SMA end, each frame under its heading.
    void writeProblems()
    {
        out << "<section id=\"problems\">\n<h2>Cabling problems</h2>\n";
        // This branch closes the section itself before returning, since the closing tags below
        // also end a table that was not opened here.
        if (allConfirmed(counts)) {
            out << "<p class=\"ok\">Every link between an SMA and a riser is confirmed by both ends.</p>\n"
                << "</section>\n";
            return;
        }
        // The ordered key sorts by frame number, then cage, so (2,5) comes before (10,1). Links of
        // the same cage keep the order of the list.
        std::map<std::pair<unsigned int, unsigned int>, std::vector<const link_t*>> byPlace;
        for (const link_t& link : links)
            if (isProblem(link))
                byPlace[std::make_pair(link.sma.getFrame(), link.sma.getCage())].push_back(&link);
        unsigned int frame = 0;
        // Needed because 0 can be a real frame number: without it, problems in frame 0 would match
        // the initial value and get neither heading nor table.
        bool open = false;
        for (const auto& place : byPlace) {
            // Only a new frame starts a table; a new cage goes on in the same one. With keys
            // (0,3), (0,5), (2,1), the first opens frame 0, the second adds rows, and the third
            // closes that table and opens frame 2.
            if (!open || place.first.first != frame) {
                if (open)
                    out << "</table>\n";
                frame = place.first.first;
                open = true;
                out << "<h3 class=\"problems-of-frame\">Frame " << frameLink(frame) << "</h3>\n<table>\n"
                    << "<tr><th>state</th><th>SMA</th><th>riser</th><th>port</th><th>what the ends say</th></tr>\n";
            }
            for (const link_t* link : place.second)
                writeProblem(*link);
        }
        out << "</table>\n</section>\n";
    }

    // The five cells follow the headings in writeProblems(). A dash marks a link without a port,
    // which keeps it apart from port 0.
    void writeProblem(const link_t& link)
    {
        out << "<tr class=\"problem\">" << stateCell(link.state) << "<td>" << htmlEscape(describeSma(link.sma))
            << "</td><td>" << htmlEscape(describeRiser(link.chassis, link.index)) << "</td><td>"
            << (link.hasPort ? std::to_string(link.port) : "-") << "</td><td>" << htmlEscape(linkProblem(link))
            << "</td></tr>\n";
    }

    void writeLegend(const std::map<unsigned int, std::string>& pictures, const std::string& noPicture)
    {
        out << "<section id=\"picture\">\n<h2>Pictures</h2>\n";
        // The section and its id are written even without pictures, so the link in the contents
        // still has a target. The sentence gets its full stop here, so the reason should come
        // without one.
        if (pictures.empty()) {
            out << "<p class=\"no-picture\">No picture: " << htmlEscape(noPicture) << ".</p>\n</section>\n";
            return;
        }
        // The arrow heads are defined once for the whole page; the curves in each frame's picture
        // refer to them by id.
        out << "<p>Each frame is drawn in its section of the inventory; a link to another frame ends in a grey box "
               "that names its place there.</p>\n"
            << "<p class=\"legend\"><span class=\"state-confirmed\">&#9472; confirmed</span>"
               "<span class=\"state-one-sided\">- - one-sided</span>"
               "<span class=\"state-conflicting\">&#9473; conflicting</span>"
               "<span class=\"state-dangling\">&#183;&#183;&#183; dangling</span>"
               "<span class=\"state-other\">&#9472; other neighbour</span> (arrows point from the end that names "
               "the other)</p>\n"
            << pictureDefs() << "</section>\n";
    }

    void writeInventory(const std::map<unsigned int, std::string>& pictures)
    {
        out << "<section id=\"inventory\">\n<h2>Inventory</h2>\n";
        if (frames.empty())
            out << "<p>The tables hold no records.</p>\n";
        for (const auto& frame : frames) {
            out << "<div class=\"frame\" id=\"frame-" << frame.first << "\" data-frame=\"" << frame.first
                << "\">\n<h3>Frame " << frame.first << " <a class=\"top\" href=\"#contents\">&#8593;</a></h3>\n";
            // Looked up by frame number; a frame without a picture still gets its tables.
            const auto picture = pictures.find(frame.first);
            if (picture != pictures.end())
                out << "<div class=\"picture\">\n" << picture->second << "</div>\n";
            for (const auto& cec : frame.second.cecs)
                writeCec(frame.first, cec.first, cec.second);
            for (const auto& bpa : frame.second.bpas)
                writeBpa(*bpa.second);
            for (const auto& sw : frame.second.chassis)
                writeChassis(*sw.second);
            out << "</div>\n";
        }
        out << "</section>\n";
    }

    // The heading takes its type, model and serial from the first chip, so chips must not be
    // empty. Each row repeats the value from its own record, which makes a chip that disagrees
    // visible.
    void writeCec(unsigned int frame, unsigned int cage, const std::vector<const smaVPD*>& chips)
    {
        out << "<div class=\"unit cec\">\n<h4>CEC frame " << frame << " cage " << cage << ": "
            << htmlEscape(mtmsText(chips.front()->getCECmtms())) << "</h4>\n<table>\n<tr><th>SMA</th>" << FRU_HEADINGS
            << "<th>CEC</th><th>neighbour</th><th>link</th><th>timestamp</th></tr>\n";
        for (const smaVPD* s : chips) {
            const loc_id_t id = s->getLocid();
            // data-record identifies the row by place: chip 1 in cage 5 of frame 3 becomes
            // sma-3-5-1.
            out << "<tr class=\"record sma\" data-record=\"sma-" << id.getFrame() << "-" << id.getCage() << "-"
                << id.getChip() << "\" title=\"" << locationText(id) << "\"><th>chip " << id.getChip() << "</th>"
                << fruCells(s->getSmafru()) << "<td>" << htmlEscape(mtmsText(s->getCECmtms())) << "</td><td>"
                << neighbourText(s->getNeighborid()) << "</td>";
            // A dash means that no link carries a claim by this SMA, even if a riser names it.
            const auto state = smaState.find(smaKeyOf(id));
            out << (state == smaState.end() ? "<td>-</td>" : stateCell(state->second)) << "<td>"
                << text(s->getTimestamp(), smaVPD::TIMESTAMP_SIZE) << "</td></tr>\n";
        }
        out << "</table>\n</div>\n";
    }

    void writeBpa(const bpaVPD& b)
    {
        const loc_id_t id = b.getLocid();
        out << "<div class=\"unit record bpa\" data-record=\"bpa-" << id.getFrame() << "-" << id.getCage()
            << "\">\n<h4>BPA frame " << id.getFrame() << " cage " << id.getCage() << ": "
            << htmlEscape(mtmsText(b.getMtms())) << "</h4>\n<p>" << locationText(id) << "; timestamp "
            << text(b.getTimestamp(), bpaVPD::TIMESTAMP_SIZE) << "</p>\n<table>\n<tr><th>unit</th>" << FRU_HEADINGS
            << "</tr>\n"
            << fruRow("BPA 1 BPC", b.getBpc1());
        // Labels count from 1 but the accessors from 0: BPR 1 is read with index 0.
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            out << fruRow("BPA 1 BPR " + std::to_string(i + 1), b.getBpr1(i));
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            out << fruRow("BPA 1 BPD " + std::to_string(i + 1), b.getBpd1(i));
        out << fruRow("BPA 2 BPC", b.getBpc2());
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            out << fruRow("BPA 2 BPR " + std::to_string(i + 1), b.getBpr2(i));
        for (int i = 0; i < bpaVPD::UNITS; ++i)
            out << fruRow("BPA 2 BPD " + std::to_string(i + 1), b.getBpd2(i));
        out << "</table>\n</div>\n";
    }

    void writeChassis(const chassisVPD& c)
    {
        const loc_id_t id = c.getLocid();
        out << "<div class=\"unit record chassis\" data-record=\"chassis-" << id.getFrame() << "-" << id.getCage()
            << "\">\n<h4>Switch chassis frame " << id.getFrame() << " cage " << id.getCage() << ": "
            << htmlEscape(mtmsText(c.getSWmtms())) << "</h4>\n<p>" << locationText(id) << "; timestamp "
            << text(c.getTimestamp(), chassisVPD::TIMESTAMP_SIZE) << "</p>\n<table>\n<tr><th>unit</th>" << FRU_HEADINGS
            << "</tr>\n"
            << fruRow("switch", c.getSWfru()) << fruRow("DCA 1", c.getDca1()) << fruRow("DCA 2", c.getDca2())
            << "</table>\n<table>\n<tr><th>riser</th>" << FRU_HEADINGS
            << "<th>neighbour 1</th><th>port 1</th><th>neighbour 2</th><th>port 2</th></tr>\n";
        // Risers are numbered from 0, unlike the BPA units, which matches the riser labels in the
        // pictures.
        for (int i = 0; i < chassisVPD::RISERS; ++i) {
            // Declared inside the loop and zeroed, so no value can carry over from the riser
            // before.
            riser_vpd_t r{};
            c.getRiserStruct(r, i);
            // Twelve cells to match the headings: the riser, seven for the FRU, and two neighbours
            // each followed by its port. The port is printed even where the neighbour is "none".
            out << "<tr><th>" << i << "</th>" << fruCells(r.riser_fru) << "<td>" << neighbourText(r.nbr1) << "</td><td>"
                << r.port1 << "</td><td>" << neighbourText(r.nbr2) << "</td><td>" << r.port2 << "</td></tr>\n";
        }
        out << "</table>\n</div>\n";
    }

    const std::vector<link_t>& links;
    const fabricFrames_t frames;
    // Keyed by smaKeyOf(), the same key writeCec() uses for its lookup.
    std::unordered_map<std::uint32_t, linkState_t> smaState;
    linkCounts_t counts{};
    std::size_t records = 0, chassisCount = 0, bpaCount = 0, smaCount = 0;
    std::ostringstream out;
};

}  // namespace

std::string fabricReportHtml(const fabric_t& fabric, const std::vector<link_t>& links,
                             const std::map<unsigned int, std::string>& pictures, const std::string& noPicture,
                             const std::string& changes)
{
    // A fresh writer for each call, so every page starts with an empty stream.
    return reportWriter(fabric, links).write(pictures, noPicture, changes);
}

}  // namespace vpdtool
