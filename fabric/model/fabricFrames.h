// The fabric by frame, as the picture and the report lay it out: in each frame
// its CECs by cage (the SMA chips of each in file order), its BPAs and its switch
// chassis by cage (records of one cage in file order). Points into the records.
#ifndef VPDFABRIC_FABRICFRAMES_H
#define VPDFABRIC_FABRICFRAMES_H

#include <map>
#include <vector>

#include "fabric.h"

namespace vpdtool {

struct fabricFrame_t {
    std::map<unsigned int, std::vector<const smaVPD*>> cecs;  // by cage, chips in file order
    std::multimap<unsigned int, const bpaVPD*> bpas;          // by cage
    std::multimap<unsigned int, const chassisVPD*> chassis;   // by cage
};

// By frame number.
typedef std::map<unsigned int, fabricFrame_t> fabricFrames_t;

inline fabricFrames_t framesOf(const fabric_t& fabric)
{
    fabricFrames_t frames;
    for (const smaVPD& s : fabric.sma)
        frames[s.getLocid().getFrame()].cecs[s.getLocid().getCage()].push_back(&s);
    for (const bpaVPD& b : fabric.bpa)
        frames[b.getLocid().getFrame()].bpas.emplace(b.getLocid().getCage(), &b);
    for (const chassisVPD& c : fabric.chassis)
        frames[c.getLocid().getFrame()].chassis.emplace(c.getLocid().getCage(), &c);
    return frames;
}

}  // namespace vpdtool

#endif
