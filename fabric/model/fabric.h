// The fabric as the three tables hold it: every record of each table, in file
// order. The links, the frames and the renderers are made from it.
#ifndef VPDFABRIC_FABRIC_H
#define VPDFABRIC_FABRIC_H

#include <vector>

#include "bpaVPD.h"
#include "chassisVPD.h"
#include "smaVPD.h"

namespace vpdtool {

struct fabric_t {
    std::vector<chassisVPD> chassis;
    std::vector<bpaVPD> bpa;
    std::vector<smaVPD> sma;
};

}  // namespace vpdtool

#endif
