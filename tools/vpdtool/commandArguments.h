// The arguments that several subcommands take, each checked as it is parsed:
// a wrong one is a usage error that names it.
#ifndef VPDTOOL_COMMANDARGUMENTS_H
#define VPDTOOL_COMMANDARGUMENTS_H

#include <CLI/CLI.hpp>

#include <string>

#include "mtms.h"
#include "rtk_const.h"

namespace vpdtool {

// A frame, cage or network: a decimal number of 32 bits, handed to the library as
// it is (a frame of 5000 matches no record, as the library has it).
void numberArgument(CLI::App& command, const std::string& name, uint& value, const std::string& description);
// A type-model-serial: "TYPEMODL*SERIAL", at most 8 and 7 characters.
void mtmsArgument(CLI::App& command, const std::string& name, mtms& value, const std::string& description);
// An adapter of a CEC: 1 or 2; any other number names no chips.
void adapterArgument(CLI::App& command, uint& value);
// --json of the queries and check.
void jsonFlag(CLI::App& command, bool& asJson);
// The check of an argument that names an output file: "" names none and is a
// usage error, not standard output, which is "-".
const CLI::Validator& outputFileName();
// --wait of load and restore: how long to wait for another one in progress.
void waitOption(CLI::App& command, long& seconds);

}  // namespace vpdtool

#endif
