// The small file steps that every output of the tool is made of: all of a text
// written, a directory's new names synced, and a failed step told with the
// system's reason. One place for them, so that the atomic file and the files of
// a directory retry and report alike.
#ifndef VPDTOOL_FILEWRITES_H
#define VPDTOOL_FILEWRITES_H

#include <string>

namespace vpdtool {

// Writes every byte of text to fd, again after an interrupted or short write;
// false with errno when a write fails (EIO when it writes nothing).
bool writeAll(int fd, const std::string& text);

// Syncs the directory, so that a new or renamed name in it reaches the disk;
// false with errno.
bool syncDirectory(const std::string& directory);

// "step: <the system's reason>", for the errno that a failed step left.
std::string withReason(const std::string& step);

}  // namespace vpdtool

#endif
