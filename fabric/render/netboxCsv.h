// The fabric as the CSV files of NetBox's bulk import, each header the field
// names of NetBox 4's import form, in the order of import:
//   devices.csv          the CECs, switch chassis and BPAs, one device each
//   interfaces.csv       the SMA chips of each CEC and the riser ports of each
//                        switch chassis (those that name a neighbour)
//   inventory-items.csv  every FRU with a serial, unless the serial is its device's own
//   cables.csv           one cable a confirmed link, between two listed interfaces
// A location stored twice counts with its first record, as the links do.
#ifndef VPDFABRIC_NETBOXCSV_H
#define VPDFABRIC_NETBOXCSV_H

#include <string>
#include <vector>

#include "fabric.h"
#include "fabricLinks.h"

namespace vpdtool {

// What NetBox must already hold (or what an import names): the site, the device
// roles and the manufacturer, by name, and the interfaces' type.
struct netboxOptions_t {
    std::string site = "fabric";
    std::string manufacturer = "fabric hardware";
    std::string cecRole = "CEC";
    std::string switchRole = "switch chassis";
    std::string bpaRole = "BPA";
    std::string interfaceType = "infiniband-ddr";
};

// The InfiniBand interface types that NetBox names.
const std::vector<std::string>& infinibandInterfaceTypes();

struct netboxFile_t {
    std::string name;  // "devices.csv", ...
    std::string text;
    std::size_t rows;  // the header not counted
};

struct netboxExport_t {
    std::vector<netboxFile_t> files;  // in the order of import
    // The cells that begin like a spreadsheet formula ("=", "+", "-", "@"), as
    // "devices.csv line 3, serial": they are written as they are, for NetBox
    // takes them as text, but a spreadsheet that opens the file would run them.
    std::vector<std::string> formulaCells;
};

netboxExport_t netboxExport(const fabric_t& fabric, const std::vector<link_t>& links, const netboxOptions_t& options);

}  // namespace vpdtool

#endif
