// Output that goes where it is sent. A regular file is replaced whole or not at
// all: the new content is written to a temporary file beside it, synced, given
// the file's mode, owner and group, and renamed over the name, and the directory
// synced, so that the name holds either the previous file or the complete new
// one, also after a full disk, a crash or a power loss. A symlink's target is
// written, not the link. A device node, a FIFO or another file that is no
// regular file is written into, as "> FILE" would, and never replaced.
#ifndef VPDTOOL_ATOMICFILE_H
#define VPDTOOL_ATOMICFILE_H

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

}  // namespace vpdtool

#endif
