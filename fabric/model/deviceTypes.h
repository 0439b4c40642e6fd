// The names of the device types of a location ("SMA", "CHASSIS", ...), as the
// texts and the JSON of the records write them.
#ifndef VPDFABRIC_DEVICETYPES_H
#define VPDFABRIC_DEVICETYPES_H

#include <string>

namespace vpdtool {

// The types 0 to 7 have names; 8 to 15 are written as numbers.
const unsigned int NAMED_DEVICE_TYPES = 8;

// "NSB", "SMA", "ISB", "BPA", "DCA", "CHASSIS", "BOARD", "RISER" for the types 0
// to 7, the number for any other.
std::string deviceTypeName(unsigned int type);

// The type of a name; false for a word that names none.
bool deviceTypeOfName(const std::string& name, unsigned int& type);

}  // namespace vpdtool

#endif
