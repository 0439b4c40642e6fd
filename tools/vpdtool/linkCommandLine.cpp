/*
 * Declares the options of links, graph and report and binds each to a field of one linkArguments_t
 * that the caller owns. Declaring reads nothing: the parse fills the fields later, and the
 * callback handed to add reads them when its subcommand runs and returns the exit status. The
 * callbacks hold a reference to the fields, not copies of them.
 */
#include "linkCommandLine.h"

#include "commands.h"

namespace vpdtool {

void addLinkCommands(const addCommand_t& add, linkArguments_t& arguments)
{
    linkArguments_t& a = arguments;
    CLI::App* links = add("links",
                          "List the fabric's links between SMAs and switch risers as both ends record them, "
                          "problems first; exit 1 when any is not confirmed",
                          [&a] { return showLinks(a.asJson ? "json" : a.linksFormat, a.plan, a.problemsOnly); });
    // The pointer is kept for the excludes below: --json together with --format is a parse error,
    // so the callback never has to settle a contradiction such as --json --format csv.
    CLI::Option* json =
        links->add_flag("--json", a.asJson, "Print as JSON: {\"links\": [...]}, which for a good fabric is a plan");
    links
        ->add_option("--format", a.linksFormat,
                     "text (the default); json, as --json; or csv, one row a link, which for a good fabric is a plan "
                     "as a spreadsheet, and with --expect the punch list: one row a problem and what mends it")
        ->check(CLI::IsMember({"text", "json", "csv"}))
        ->excludes(json);
    links->add_flag("--problems", a.problemsOnly,
                    "List only the links that are not confirmed (one-sided, conflicting, dangling), leaving out the "
                    "confirmed ones and the neighbours of other types");
    links
        ->add_option("--expect", a.plan,
                     "Compare the fabric's confirmed links with a cabling plan (JSON, or CSV as --format csv writes "
                     "it) and list the links missing, miswired and extra; exit 1 when the fabric differs")
        ->type_name("PLAN");

    CLI::App* graph = add("graph",
                          "Write the fabric as a Graphviz graph: frames, CECs with their SMAs, BPAs, switch chassis "
                          "with their risers, one edge a link",
                          [&a] { return writeGraph(a.format); });
    // This is a field of its own, apart from linksFormat, since the two --format options differ in
    // their default and in the values they accept.
    graph->add_option("--format", a.format, "dot (the default), or svg, drawn by Graphviz's library")
        ->check(CLI::IsMember({"dot", "svg"}));

    CLI::App* report = add("report",
                           "Write one self-contained HTML page: the cabling problems, the picture and the inventory "
                           "by frame",
                           [&a] { return writeReport(a.file, !a.noPicture); });
    report->add_option("file", a.file, "The page to write (replaced whole)")->required()->type_name("FILE.html");
    // The flag is stored as given and turned round in the callback, so a report has its picture
    // unless told otherwise.
    report->add_flag("--no-picture", a.noPicture, "Leave the picture out (a smaller page)");
}

}  // namespace vpdtool
