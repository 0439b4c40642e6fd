#include "linkCommandLine.h"

#include "commands.h"

namespace vpdtool {

void addLinkCommands(const addCommand_t& add, linkArguments_t& arguments)
{
    linkArguments_t& a = arguments;
    CLI::App* links = add("links",
                          "List the fabric's links between SMAs and switch risers as both ends record them, "
                          "problems first; exit 1 when any is not confirmed",
                          [&a] { return showLinks(a.asJson, a.plan); });
    links->add_flag("--json", a.asJson, "Print as JSON: {\"links\": [...]}, which for a good fabric is a plan");
    links
        ->add_option("--expect", a.plan,
                     "Compare the fabric's confirmed links with a cabling plan (JSON) and list the links missing, "
                     "miswired and extra; exit 1 when the fabric differs; - for standard input")
        ->type_name("PLAN");

    CLI::App* graph = add("graph",
                          "Write the fabric as a Graphviz graph: frames, CECs with their SMAs, BPAs, switch chassis "
                          "with their risers, one edge a link",
                          [&a] { return writeGraph(a.format); });
    graph->add_option("--format", a.format, "dot (the default), or svg, drawn by Graphviz's library")
        ->check(CLI::IsMember({"dot", "svg"}));

    CLI::App* report = add("report",
                           "Write one self-contained HTML page: the cabling problems, the picture and the inventory "
                           "by frame",
                           [&a] { return writeReport(a.file, !a.noPicture); });
    report
        ->add_option("file", a.file,
                     "The page to write: a regular file is replaced whole, keeping its mode and owner; - standard "
                     "output")
        ->required()
        ->check(outputFileName())
        ->type_name("FILE.html");
    report->add_flag("--no-picture", a.noPicture, "Leave the picture out (a smaller page)");
}

const CLI::Validator& outputFileName()
{
    static const CLI::Validator check(
        [](const std::string& name) {
            return name.empty() ? std::string("an empty name names no file") : std::string();
        },
        "");
    return check;
}

}  // namespace vpdtool
