// Output that goes where it is sent. A regular file is replaced whole or not at
// all: the new content is written to a temporary file beside it, synced, given
// the file's mode, owner and group, and renamed over the name, and the directory
// synced, so that the name holds either the previous file or the complete new
// one, also after a full disk, a crash or a power loss. A symlink's target is
// written, not the link. A device node, a FIFO or another file that is no
// regular file is written into, as "> FILE" would, and never replaced.
#ifndef VPDTOOL_ATOMICFILE_H
#define VPDTOOL_ATOMICFILE_H

#include <functional>
#include <string>

namespace vpdtool {

// Writes content to the file that name stands for, as above; a new file gets the
// permissions that the umask leaves of 0666. False, with the step and the system's reason in error,
// when the file could not be written; a regular file is then as it was, and the
// temporary file removed.
bool replaceFile(const std::string& name, const std::string& content, std::string& error);

// The output of a command that names its file: "-" is standard output, any other
// name is written by replaceFile. False with error as there.
bool writeOutput(const std::string& name, const std::string& content, std::string& error);

// Hands the parts of the content to the file or standard output.
typedef std::function<bool(const std::string& part)> partWriter_t;
// Makes the content part by part, so that it is never held whole: writes each
// part through its writer, and returns false when it cannot make the content
// (it then says why itself); a regular file is then left as it was.
typedef std::function<bool(const partWriter_t& write)> producer_t;

// replaceFile and writeOutput of content made part by part.
bool replaceFileByParts(const std::string& name, const producer_t& produce, std::string& error);
bool writeOutputByParts(const std::string& name, const producer_t& produce, std::string& error);

}  // namespace vpdtool

#endif
