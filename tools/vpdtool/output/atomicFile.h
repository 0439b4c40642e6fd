// A file replaced whole or not at all: the new content is written to a temporary
// file beside it, synced, and renamed over the name, and the directory synced, so
// that the name holds either the previous file or the complete new one, also after
// a full disk, a crash or a power loss.
#ifndef VPDTOOL_ATOMICFILE_H
#define VPDTOOL_ATOMICFILE_H

#include <functional>
#include <string>

namespace vpdtool {

// Writes content to path as above; a new file gets the permissions that the
// umask leaves of 0666. False, with the step and the system's reason in error,
// when the file could not be replaced; the temporary file is then removed and
// path is as it was.
bool replaceFile(const std::string& path, const std::string& content, std::string& error);

// Hands the parts of the content to a file replaced as above.
typedef std::function<bool(const std::string& part)> partWriter_t;

// The same for content made part by part, so that it is never held whole:
// produce writes each part through its writer and returns false when it cannot
// make the content (it then says why itself), and the file is left as it was.
bool replaceFileByParts(const std::string& path, const std::function<bool(const partWriter_t&)>& produce,
                        std::string& error);

}  // namespace vpdtool

#endif
