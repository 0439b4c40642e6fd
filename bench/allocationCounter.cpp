#include "allocationCounter.h"

#include <cstdlib>
#include <new>

// One thread runs the benchmarks; plain counters are enough.
namespace {
std::uint64_t newCalls = 0;
std::uint64_t newBytes = 0;
}  // namespace

allocationCount_t allocationsSoFar()
{
    return {newCalls, newBytes};
}

// The other forms of new (arrays, nothrow) and delete end up in these two.
void* operator new(std::size_t size)
{
    ++newCalls;
    newBytes += size;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
