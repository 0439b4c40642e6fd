// Each test program works in a scratch directory of its own, made afresh under
// the build tree before any test runs and removed when the program ends. The
// test store's data directory is relative to it, so that test programs run in
// parallel, each on tables of its own, and so do the tools they start.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VPD_TEST_SCRATCH_ROOT
#error "VPD_TEST_SCRATCH_ROOT, the folder of the scratch directories, is set by the build"
#endif

namespace {

class ownScratchDirectory {
public:
    ownScratchDirectory() : owner(::getpid())
    {
        ::mkdir(VPD_TEST_SCRATCH_ROOT, 0755);  // made by the first program
        std::string name = std::string(VPD_TEST_SCRATCH_ROOT) + "/run-XXXXXX";
        // An unprivileged child of a test reaches the data directory inside.
        if (::mkdtemp(&name[0]) == nullptr || ::chmod(name.c_str(), 0755) != 0 || ::chdir(name.c_str()) != 0) {
            std::perror(("cannot work in a scratch directory under " + std::string(VPD_TEST_SCRATCH_ROOT)).c_str());
            std::exit(1);
        }
        path = name;
    }

    // Only by the program that made it, not by a child that it forked.
    ~ownScratchDirectory()
    {
        if (::getpid() != owner || ::chdir(VPD_TEST_SCRATCH_ROOT) != 0)
            return;
        const std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "cannot remove %s\n", path.c_str());
    }

    ownScratchDirectory(const ownScratchDirectory&) = delete;
    ownScratchDirectory& operator=(const ownScratchDirectory&) = delete;

private:
    pid_t owner;
    std::string path;
};

const ownScratchDirectory scratchDirectory;

}  // namespace
