// The fabric as the three tables hold it: every record of each table in file
// order. What the fabric's views, its comparison and its JSON forms share; it
// needs nothing but the record types.
#ifndef VPDTOOL_FABRICMODEL_H
#define VPDTOOL_FABRICMODEL_H

#include <vector>

#include "bpaVPD.h"
#include "chassisVPD.h"
#include "smaVPD.h"

namespace vpdtool {

struct inventory_t {
    std::vector<chassisVPD> chassis;
    std::vector<bpaVPD> bpa;
    std::vector<smaVPD> sma;
};

}  // namespace vpdtool

#endif
