// Counts the heap allocations of the whole program, the store's included, so that a
// benchmark can show what one call allocates and that a scan allocates nothing per record.
#ifndef ALLOCATIONCOUNTER_H
#define ALLOCATIONCOUNTER_H

#include <cstdint>

struct allocationCount_t {
    std::uint64_t calls;  // operator new calls so far
    std::uint64_t bytes;  // bytes they asked for
};

allocationCount_t allocationsSoFar();

#endif
