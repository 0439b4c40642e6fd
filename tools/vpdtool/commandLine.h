// vpdtool's command line: one subcommand per operation, each with --help.
#ifndef VPDTOOL_COMMANDLINE_H
#define VPDTOOL_COMMANDLINE_H

namespace vpdtool {

// Parses the arguments and runs the subcommand; returns the exit status. A usage
// error prints its message and returns 2; --help prints the help and returns 0.
int runCommandLine(int argc, char** argv);

}  // namespace vpdtool

#endif
