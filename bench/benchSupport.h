// Small tools shared by the benchmarks: a clock, a discarding stream buffer for the
// dump, and the peak memory of the process.
#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <streambuf>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

typedef std::chrono::steady_clock::time_point instant_t;

inline instant_t now()
{
    return std::chrono::steady_clock::now();
}

inline double secondsSince(instant_t start)
{
    return std::chrono::duration<double>(now() - start).count();
}

// A stream buffer that throws its text away once its put area is full: the printers
// pay what they pay on a real buffered stream, copies into the buffer included.
class nullBuffer : public std::streambuf {
public:
    nullBuffer() { setp(area, area + sizeof area); }

protected:
    int_type overflow(int_type c) override
    {
        setp(area, area + sizeof area);
        return traits_type::not_eof(c);
    }
    int sync() override { return 0; }

private:
    char area[4096];
};

// Silences standard output while it lives: either std::cout writes into a
// nullBuffer, or the process's standard output, stdio and all, goes to /dev/null,
// as it would for a client whose output is redirected there.
class quietStdout {
public:
    explicit quietStdout(bool throughStdio) : previous(nullptr), savedFd(-1)
    {
        if (!throughStdio) {
            previous = std::cout.rdbuf(&sink);
            return;
        }
        std::cout.flush();
        std::fflush(stdout);
        savedFd = dup(1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        close(devNull);
    }
    ~quietStdout()
    {
        if (previous != nullptr) {
            std::cout.rdbuf(previous);
            return;
        }
        std::cout.flush();
        std::fflush(stdout);
        dup2(savedFd, 1);
        close(savedFd);
    }
    quietStdout(const quietStdout&) = delete;
    quietStdout& operator=(const quietStdout&) = delete;

private:
    nullBuffer sink;
    std::streambuf* previous;
    int savedFd;
};

// Peak resident memory of the process so far, in KiB.
inline long peakResidentKiB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The middle of the ratios measured in the iterations: one iteration slowed by
// another process on the machine does not move it.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Averages over the iterations of a benchmark, set as its counters at the end.
inline void setCounter(benchmark::State& state, const char* name, double value)
{
    state.counters[name] = benchmark::Counter(value);
}

#endif
