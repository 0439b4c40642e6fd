/*
 * Turns DOT text into an SVG string in memory through Graphviz; a build without VPDTOOL_GRAPHVIZ
 * gets the same two functions with bodies that only report the lack. renderSvg parses the text,
 * lays it out and renders it, each stage running only if the one before succeeded, and the first
 * failure fills error. The caller's svg is written only on success.
 */
#include "graphvizSvg.h"

#ifdef VPDTOOL_GRAPHVIZ
#include <graphviz/gvc.h>
#endif

namespace vpdtool {

#ifdef VPDTOOL_GRAPHVIZ

namespace {

std::string graphvizError(const char* step)
{
    const char* detail = aglasterr();
    std::string text = std::string("Graphviz could not ") + step;
    if (detail != nullptr && *detail != '\0') {
        std::string reason(detail);
        // Trailing line feeds and blanks go, so that the reason ends the sentence cleanly.
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        text += ": " + reason;
    }
    return text;
}

}  // namespace

bool svgRenderingAvailable()
{
    return true;
}

bool renderSvg(const std::string& dot, std::string& svg, std::string& error)
{
    // Graphviz's messages are kept for the error text instead of being printed.
    agseterr(AGMAX);
    GVC_t* context = gvContext();
    if (context == nullptr) {
        error = "Graphviz could not start";
        return false;
    }
    bool done = false;
    Agraph_t* graph = agmemread(dot.c_str());
    if (graph == nullptr) {
        error = graphvizError("read the graph");
    } else if (gvLayout(context, graph, "dot") != 0) {
        error = graphvizError("lay out the graph");
    } else {
        char* data = nullptr;
        unsigned int length = 0;
        if (gvRenderData(context, graph, "svg", &data, &length) != 0 || data == nullptr) {
            error = graphvizError("render the graph as SVG");
        } else {
            svg.assign(data, length);
            done = true;
        }
        // What depends on something else is released first: rendered data, layout, graph, then
        // context.
        gvFreeRenderData(data);
        gvFreeLayout(context, graph);
    }
    if (graph != nullptr)
        agclose(graph);
    gvFreeContext(context);
    return done;
}

#else

bool svgRenderingAvailable()
{
    return false;
}

bool renderSvg(const std::string&, std::string&, std::string& error)
{
    error = "this vpdtool was built without Graphviz's library (libgvc), so it cannot draw SVG; "
            "'vpdtool graph' writes the graph as DOT for Graphviz's dot";
    return false;
}

#endif

}  // namespace vpdtool
