/*
 * Maps device type numbers to names and back through one table whose index is the type number.
 */
#include "deviceTypes.h"

namespace vpdtool {

namespace {

const char* const TYPE_NAMES[NAMED_DEVICE_TYPES] = {"NSB", "SMA", "ISB", "BPA", "DCA", "CHASSIS", "BOARD", "RISER"};

}  // namespace

std::string deviceTypeName(unsigned int type)
{
    return type < NAMED_DEVICE_TYPES ? TYPE_NAMES[type] : std::to_string(type);
}

// The match is exact, case included; type keeps its value when the result is false.
bool deviceTypeOfName(const std::string& name, unsigned int& type)
{
    for (unsigned int t = 0; t < NAMED_DEVICE_TYPES; ++t) {
        if (name == TYPE_NAMES[t]) {
            type = t;
            return true;
        }
    }
    return false;
}

}  // namespace vpdtool
