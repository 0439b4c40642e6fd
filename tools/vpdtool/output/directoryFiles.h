// Several files written into one directory as one output: each to a hidden
// temporary name beside its own, synced, and renamed over its name only once
// every one of them is whole, then the directory synced. A failure before the
// renames leaves every name as it was. Every step works on the directory opened
// once, so that the files land in one directory even if its path is changed
// meanwhile, and a name that is a symbolic link, a directory or any other file
// that is no regular file is refused before anything is written: no file is
// replaced through a link.
#ifndef VPDTOOL_DIRECTORYFILES_H
#define VPDTOOL_DIRECTORYFILES_H

#include <string>
#include <vector>

namespace vpdtool {

struct namedText_t {
    std::string name;  // a plain file name, no slash
    std::string text;
};

// Writes the files into directory, made first (with the permissions the umask
// leaves of 0777) when it does not exist; new files get those the umask leaves
// of 0666. False, with the step and the system's reason in error, when they
// could not all be written; error then says which names, if any, were replaced
// (a rename failing between two others, the one step that cannot be undone).
bool writeFilesInto(const std::string& directory, const std::vector<namedText_t>& files, std::string& error);

}  // namespace vpdtool

#endif
