// Runs the vpdtool built for the tests as a child process, with its standard
// input given and its standard output and error captured apart.
#ifndef TOOLRUNNER_H
#define TOOLRUNNER_H

#include <string>
#include <vector>

struct toolRun_t {
    int status;  // the exit status, or 128 + the signal that ended the child
    std::string out;
    std::string err;
};

struct toolOptions_t {
    std::string input;             // standard input of the child
    long long fileSizeLimit = -1;  // RLIMIT_FSIZE of the child, SIGXFSZ ignored; -1: none
    std::string outputFile;        // when given, standard output goes to this file, created or cut, not captured
    bool closedOutput = false;     // standard output a pipe that nobody reads, SIGPIPE ignored
    std::vector<std::string> environment;  // "NAME=value" added to the child's environment
};

toolRun_t runTool(const std::vector<std::string>& args, const toolOptions_t& options = toolOptions_t());

#endif
