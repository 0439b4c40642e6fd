// The file operations that a replacement of the store is made of, each through
// the table stream's system calls (tableSystem.h), made again when a signal
// interrupts it, and false with errno when it fails.
#ifndef FILECALLS_H
#define FILECALLS_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace fileCalls {

int openRetried(const char* path, int flags, mode_t mode = 0);
// Writes every byte at byte pos, again after an interrupted or short write.
bool writeAll(int fd, std::int64_t pos, const void* bytes, std::size_t size);
bool syncFile(int fd);
// A rename or a new name in the directory reaches the disk with the directory.
bool syncDirectory(const char* dir);
bool renameFile(const char* from, const char* to);
bool linkFile(const char* from, const char* to);
// Removes a file that may be there; false with errno when it is there and stays.
bool removeIfThere(const char* path);

}  // namespace fileCalls

#endif
