// diff(before, after): what changed between two generations of the fabric, as
// `vpdtool diff --json` lists the changes. A side is "live", "old" (the tables'
// ".old" generation), the path of an inventory document, or an inventory as the
// dict of one; a document is taken as export writes it, also from tables that
// load would not have written.
#include <pybind11/stl.h>

#include "changeJson.h"
#include "fabricDiff.h"
#include "inventoryJson.h"
#include "moduleError.h"
#include "moduleParts.h"
#include "pythonJson.h"

namespace vpddb {

namespace {

vpdtool::fabric_t inventoryOf(const std::string& document, const std::string& name)
{
    try {
        return vpdtool::inventoryFromJson(document, true);
    } catch (const vpdtool::inputError& e) {
        raiseError(name + ": " + (e.where().empty() ? "" : e.where() + ": ") + e.what(), e.where());
    }
}

vpdtool::fabric_t generationOf(const py::object& side)
{
    if (py::isinstance<py::dict>(side))
        return inventoryOf(jsonOf(side).dump(), "the inventory");
    const std::string name = py::str(py::module_::import("os").attr("fspath")(side));
    if (name == "live" || name == "old")
        return readTables(name == "old");
    const py::object file = py::module_::import("io").attr("open")(name, "rb");
    const std::string document = file.attr("read")().cast<std::string>();
    file.attr("close")();
    return inventoryOf(document, name);
}

py::object diff(const py::object& before, const py::object& after, bool timestamps)
{
    const vpdtool::fabric_t was = generationOf(before);
    const vpdtool::fabric_t now = generationOf(after);
    vpdtool::diffOptions_t options;
    options.timestamps = timestamps;
    return pythonOf(vpdtool::changesToJson(vpdtool::diffFabrics(was, now, options))["changes"]);
}

}  // namespace

void defineDiff(py::module_& module)
{
    module.def("diff", &diff, py::arg("before") = "old", py::arg("after") = "live", py::kw_only(),
               py::arg("timestamps") = false,
               "The changes from one generation to another as `vpdtool diff --json` lists them; each side is "
               "\"live\", \"old\", an inventory document's path, or an inventory dict.");
}

}  // namespace vpddb
