// The store's benchmarks. Each group registers its cases; the tables are generated
// in the benchmark store's own data directory inside the build tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/utsname.h>

#include "benchCases.h"
#include "benchTables.h"

namespace {

// Takes the first "model name" line and returns what follows its colon and the one blank after it.
// Without such a line, or where the file does not open, the loop ends at once or runs out and the
// result is "unknown".
std::string cpuModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.compare(0, 10, "model name") == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

void describeMachine()
{
    utsname host;
    if (uname(&host) == 0)
        benchmark::AddCustomContext("kernel", std::string(host.sysname) + " " + host.release + " " + host.machine);
    benchmark::AddCustomContext("cpu_model", cpuModel());
#if defined(__clang__)
    benchmark::AddCustomContext("compiler", "clang " __clang_version__);
#else
    benchmark::AddCustomContext("compiler", "g++ " __VERSION__);
#endif
    benchmark::AddCustomContext("sqlite", sqlite3_libversion());
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes first so that the directory and the table files exist before a case runs.
    prepareDataDir();
    registerQueryBenchmarks();
    registerStoreBenchmarks();
    registerSqliteBenchmarks();
    registerLoadBenchmarks();
    registerSharingBenchmarks();
    registerLinksBenchmarks();
    // Takes the library's own flags out of argv; what is left over is an unknown argument and ends
    // the program before anything is measured.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The context has to be added before the run, because the report prints it ahead of the
    // results.
    describeMachine();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
