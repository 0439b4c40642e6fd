/*
 * Writes the fabric as a Graphviz graph in the DOT language: frames as clusters with their CECs,
 * BPAs and switch chassis inside, and the links as edges between SMAs and risers. The constructor
 * of dotWriter groups the records by frame, notes which chassis are on file and gathers the
 * neighbours of other types; write() then emits the frames, the nodes that belong to no record,
 * and the edges. Nodes and edges meet through the node name functions, so a definition and its
 * edges must build the name the same way. Writing uses up part of the gathered state, so a writer
 * serves for one write().
 */
#include "fabricGraph.h"

#include <map>
#include <set>
#include <sstream>

#include "fabricFrames.h"
#include "markupText.h"

namespace vpdtool {

namespace {

// Node names are made of numbers only, so they need no quoting.
std::string smaNode(const loc_id_t& id)
{
    return "sma_" + std::to_string(id.getFrame()) + "_" + std::to_string(id.getCage()) + "_" +
           std::to_string(id.getChip());
}

std::string riserNode(const loc_id_t& chassis, unsigned int index)
{
    return "riser_" + std::to_string(chassis.getFrame()) + "_" + std::to_string(chassis.getCage()) + "_" +
           std::to_string(index);
}

// Such a neighbour is named by its whole location as one integer, so links that name the same
// location meet at one node.
std::string otherNode(const loc_id_t& id)
{
    return "dev_" + std::to_string(id.toInt());
}

// How an edge of each state is drawn: solid green when confirmed, and an arrow
// from the end that names the other when not.
const char* edgeStyle(linkState_t state)
{
    switch (state) {
    case LINK_CONFIRMED:
        return "color=\"#2e7d32\", penwidth=1.5";
    case LINK_ONE_SIDED:
        return "color=\"#ef6c00\", style=dashed, penwidth=1.5";
    case LINK_CONFLICTING:
        return "color=\"#c62828\", style=bold, penwidth=2";
    case LINK_DANGLING:
        return "color=\"#6a1b9a\", style=dotted, penwidth=2";
    // LINK_OTHER is drawn in this grey; writeOtherEdge asks for it by that state.
    default:
        return "color=\"#9e9e9e\"";
    }
}

// Holds the output stream and the sets that keep nodes and edges from being written twice. Made
// for a single graph.
class dotWriter {
public:
    dotWriter(const fabric_t& fabric, const std::vector<link_t>& fabricLinks)
        : links(fabricLinks), frames(framesOf(fabric))
    {
        for (const chassisVPD& c : fabric.chassis)
            chassisCages.insert(chassisKeyText(c.getLocid()));
        // Must follow the loop above: namesRiserOnFile looks in chassisCages, and with that set
        // still empty each neighbour that is a riser would get a node of its own.
        collectOtherNodes();
    }

    std::string write()
    {
        out << "graph fabric {\n"
            << "  graph [rankdir=LR, fontname=\"Helvetica\", fontsize=11, nodesep=0.08, ranksep=1.2, label=\""
            << dotEscape(summaryLine(countLinks(links))) << "\", labelloc=t];\n"
            << "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontname=\"Helvetica\", fontsize=9, "
               "height=0.25, margin=\"0.06,0.02\"];\n"
            << "  edge [fontname=\"Helvetica\", fontsize=8];\n";
        for (const auto& frame : frames)
            writeFrame(frame.first, frame.second);
        writeAbsentNodes();
        // Must follow the frames: writeChassis has by then taken out the neighbours it drew inside
        // a chassis, and what remains is drawn at the top level.
        writeOtherNodesOutside();
        for (const link_t& link : links)
            writeEdge(link);
        out << "}\n";
        return out.str();
    }

private:
    // The underscore keeps cages apart: frame 1 cage 15 gives "1_15" and frame 11 cage 5 gives
    // "11_5", which would both be "115" without it.
    static std::string chassisKeyText(const loc_id_t& id)
    {
        return std::to_string(id.getFrame()) + "_" + std::to_string(id.getCage());
    }

    // A neighbour of another type that names a riser of a chassis on file is
    // drawn as that riser; any other gets a node of its own, inside its frame and
    // cage's chassis when there is one (an ISB of the chassis).
    void collectOtherNodes()
    {
        // A link in state LINK_OTHER must have at least one entry in named, as front() is taken
        // unchecked. emplace ignores a node name already there, so two links to one device leave
        // one node.
        for (const link_t& link : links)
            if (link.state == LINK_OTHER && !namesRiserOnFile(link.named.front()))
                otherNodes[chassisKeyText(link.named.front())].emplace(otherNode(link.named.front()),
                                                                       link.named.front());
    }

    // Both conditions count: a riser of a chassis without a record has no node from writeChassis,
    // and so is treated like a neighbour of another type.
    bool namesRiserOnFile(const loc_id_t& named) const
    {
        return named.getType() == RISER && chassisCages.count(chassisKeyText(named)) != 0;
    }

    void writeFrame(unsigned int frame, const fabricFrame_t& content)
    {
        // Graphviz draws a subgraph as a box because its name starts with "cluster", so the prefix
        // must stay.
        out << "  subgraph cluster_frame_" << frame << " {\n"
            << "    label=\"frame " << frame << "\"; style=\"rounded\"; color=\"#607d8b\";\n";
        for (const auto& cec : content.cecs) {
            // The CEC's title takes its type-model-serial from the first SMA in the cage, so the
            // list of a cage must not be empty.
            const smaVPD& first = *cec.second.front();
            out << "    subgraph cluster_cec_" << frame << "_" << cec.first << " {\n"
                << "      label=\"CEC cage " << cec.first << "\\n"
                << dotEscape(mtmsText(first.getCECmtms()))
                << "\"; style=\"rounded,filled\"; fillcolor=\"#e3f2fd\"; color=\"#1565c0\";\n";
            for (const smaVPD* s : cec.second)
                out << "      " << smaNode(s->getLocid()) << " [label=\"SMA chip " << s->getLocid().getChip()
                    << "\"];\n";
            out << "    }\n";
        }
        for (const auto& bpa : content.bpas)
            out << "    bpa_" << frame << "_" << bpa.first << " [label=\"BPA cage " << bpa.first << "\\n"
                << dotEscape(mtmsText(bpa.second->getMtms())) << "\", fillcolor=\"#fff8e1\"];\n";
        for (const auto& chassis : content.chassis)
            writeChassis(*chassis.second);
        out << "  }\n";
    }

    void writeChassis(const chassisVPD& c)
    {
        const loc_id_t id = c.getLocid();
        out << "    subgraph cluster_chassis_" << chassisKeyText(id) << " {\n"
            << "      label=\"switch chassis cage " << id.getCage() << "\\n"
            << dotEscape(mtmsText(c.getSWmtms()))
            << "\"; style=\"rounded,filled\"; fillcolor=\"#f1f8e9\"; color=\"#33691e\";\n";
        // Risers are written whether cabled or not, so an edge to an index below RISERS ends at a
        // labelled node inside its chassis.
        for (unsigned int i = 0; i < static_cast<unsigned int>(chassisVPD::RISERS); ++i)
            out << "      " << riserNode(id, i) << " [label=\"riser " << i << "\"];\n";
        const auto inCage = otherNodes.find(chassisKeyText(id));
        if (inCage != otherNodes.end()) {
            for (const auto& other : inCage->second)
                writeOtherNode(other.first, other.second, "      ");
            // Erased once written, after the loop that reads through the iterator, so that
            // writeOtherNodesOutside does not write the same nodes again outside the cluster.
            otherNodes.erase(inCage);
        }
        out << "    }\n";
    }

    void writeOtherNode(const std::string& node, const loc_id_t& id, const char* indent)
    {
        out << indent << node << " [label=\"" << dotEscape(describeNamed(id))
            << "\", shape=plain, style=\"\", fontcolor=\"#757575\"];\n";
    }

    void writeOtherNodesOutside()
    {
        for (const auto& cage : otherNodes)
            for (const auto& other : cage.second)
                writeOtherNode(other.first, other.second, "  ");
    }

    // The ends of dangling links: an SMA or a riser that is named but not on file.
    void writeAbsentNodes()
    {
        // Several links can dangle at the same missing end; the node names already written keep it
        // to one node.
        std::set<std::string> written;
        for (const link_t& link : links) {
            if (link.state != LINK_DANGLING)
                continue;
            // The end that is named is the one without a record: when the riser makes the claim
            // the SMA is missing, otherwise the riser is.
            const bool smaAbsent = link.claim == RISER_NAMES_SMA;
            const std::string node = smaAbsent ? smaNode(link.sma) : riserNode(link.chassis, link.index);
            if (!written.insert(node).second)
                continue;
            const std::string what = smaAbsent ? describeSma(link.sma) : describeRiser(link.chassis, link.index);
            out << "  " << node << " [label=\"no record:\\n"
                << dotEscape(what) << "\", style=\"rounded,dashed\", color=\"#6a1b9a\", fontcolor=\"#6a1b9a\"];\n";
        }
    }

    void writeEdge(const link_t& link)
    {
        // Turned aside first, because the far end of such a link is found in link.named and not in
        // the SMA and riser pair used below.
        if (link.state == LINK_OTHER) {
            writeOtherEdge(link);
            return;
        }
        // The SMA is the tail and the riser the head of the edge, and both the port label and the
        // arrow direction below depend on that order.
        out << "  " << smaNode(link.sma) << " -- " << riserNode(link.chassis, link.index) << " [class=\""
            << linkStateName(link.state) << "\", " << edgeStyle(link.state);
        // headlabel sits at the head, so the port number appears beside the riser.
        if (link.hasPort)
            out << ", headlabel=\"" << link.port << "\"";
        // The graph is undirected, so an arrow shows just where dir asks for it. "forward" points
        // at the riser that the SMA names, "back" at the SMA that the riser names.
        if (link.state != LINK_CONFIRMED)
            out << ", dir=" << (link.claim == SMA_NAMES_RISER ? "forward" : "back");
        out << "];\n";
    }

    // A riser cabled to a riser shows once, however many of its ends name the other.
    void writeOtherEdge(const link_t& link)
    {
        const std::string from = link.hasSma ? smaNode(link.sma) : riserNode(link.chassis, link.index);
        const loc_id_t& named = link.named.front();
        // The chip number of a named riser serves as its index, which gives the same node name
        // that writeChassis used for it.
        const std::string to = namesRiserOnFile(named) ? riserNode(named, named.getChip()) : otherNode(named);
        // The smaller name goes first, so both directions make one key: riser_1_5_0 naming
        // riser_1_6_2 and the reverse both give "riser_1_5_0/riser_1_6_2", and the second insert
        // fails.
        const std::string pair = from < to ? from + "/" + to : to + "/" + from;
        if (!otherEdges.insert(pair).second)
            return;
        out << "  " << from << " -- " << to << " [class=\"other\", " << edgeStyle(LINK_OTHER) << "];\n";
    }

    // A reference and not a copy: the caller's vector must outlive the writer.
    const std::vector<link_t>& links;
    const fabricFrames_t frames;
    // Filled in the constructor and not changed after, so the edges are judged by the same chassis
    // as the nodes were.
    std::set<std::string> chassisCages;
    // Nodes of neighbours of other types by the frame and cage they name, each
    // written once: in the chassis of that cage, or after the frames.
    std::map<std::string, std::map<std::string, loc_id_t>> otherNodes;
    std::set<std::string> otherEdges;
    std::ostringstream out;
};

}  // namespace

std::string fabricDot(const fabric_t& fabric, const std::vector<link_t>& links)
{
    // The writer is a temporary that lives until its text is returned, so each call starts with
    // empty sets and its own stream.
    return dotWriter(fabric, links).write();
}

}  // namespace vpdtool
