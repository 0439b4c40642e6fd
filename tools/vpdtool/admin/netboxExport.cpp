// export --format netbox: the fabric as the CSV files of NetBox's bulk import,
// written into one directory together; the tables are only read.
#include <iostream>

#include "adminCommands.h"
#include "exitStatus.h"
#include "fabricTables.h"
#include "netboxCsv.h"
#include "output/directoryFiles.h"

namespace vpdtool {

// All read failures are printed before the return, so one run names every table that cannot be
// read, and nothing is written unless all were read. Cells that look like formulas only bring a
// warning on standard error; the exit status stays DELIVERED when the files are written.
int exportNetbox(const std::string& directory, const netboxOptions_t& options)
{
    fabric_t fabric;
    const std::vector<tableReadFailure_t> failures = readFabric(fabric);
    for (const tableReadFailure_t& failure : failures)
        std::cerr << "vpdtool: export: " << failure.path << ": " << failure.reason << std::endl;
    if (!failures.empty())
        return NO_STORE;
    const netboxExport_t netbox = netboxExport(fabric, joinLinks(fabric.sma, fabric.chassis), options);
    for (const std::string& cell : netbox.formulaCells)
        std::cerr << "vpdtool: export: " << cell
                  << ": begins like a spreadsheet formula; written as it is, which NetBox takes as text, but a "
                     "spreadsheet that opens the file would run it"
                  << std::endl;
    // Names and texts are gathered here while counts grows into the closing message: files of 12
    // and 3 rows give "12 in a.csv, 3 in b.csv".
    std::vector<namedText_t> files;
    std::string counts;
    for (const netboxFile_t& file : netbox.files) {
        files.push_back({file.name, file.text});
        counts += (counts.empty() ? "" : ", ") + std::to_string(file.rows) + " in " + file.name;
    }
    std::string error;
    // Every text is complete in memory before the first write, and the success line follows only
    // once writeFilesInto has reported no error.
    if (!writeFilesInto(directory, files, error)) {
        std::cerr << "vpdtool: export: " << directory << ": " << error << std::endl;
        return OUTPUT_FAILED;
    }
    std::cout << "wrote " << directory << ": " << counts << std::endl;
    return DELIVERED;
}

}  // namespace vpdtool
