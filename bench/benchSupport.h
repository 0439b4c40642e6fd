// Small tools shared by the benchmarks: a clock, a discarding stream buffer for the
// dump, and the peak memory of the process.
#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <sys/resource.h>

typedef std::chrono::steady_clock::time_point instant_t;

inline instant_t now()
{
    return std::chrono::steady_clock::now();
}

inline double secondsSince(instant_t start)
{
    return std::chrono::duration<double>(now() - start).count();
}

// A stream buffer that throws its text away, with a put area so that the printers
// pay what they pay on a real buffered stream, not a virtual call per character.
class nullBuffer : public std::streambuf {
public:
    nullBuffer() { setp(area, area + sizeof area); }

protected:
    int_type overflow(int_type c) override
    {
        setp(area, area + sizeof area);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int sync() override { return 0; }

private:
    char area[4096];
};

// Sends std::cout to a nullBuffer while it lives.
class coutDiscarded {
public:
    coutDiscarded() : previous(std::cout.rdbuf(&sink)) {}
    ~coutDiscarded() { std::cout.rdbuf(previous); }
    coutDiscarded(const coutDiscarded&) = delete;
    coutDiscarded& operator=(const coutDiscarded&) = delete;

private:
    nullBuffer sink;
    std::streambuf* previous;
};

// Peak resident memory of the process so far, in KiB.
inline long peakResidentKiB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Averages over the iterations of a benchmark, set as its counters at the end.
inline void setCounter(benchmark::State& state, const char* name, double value)
{
    state.counters[name] = benchmark::Counter(value);
}

#endif
