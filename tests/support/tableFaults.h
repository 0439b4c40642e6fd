// Faults in the store's system calls on its table files: the n-th open, read,
// write, rename, sync, link or unlink that the store makes (a replacement of the
// store included), counted from 1 across all of them, fails with
// EIO or ENOSPC, is interrupted by a signal (EINTR) or moves only half of its
// bytes. Installed for the life of the object; only one may live at a time.
#ifndef TABLEFAULTS_H
#define TABLEFAULTS_H

#include <string>
#include <sys/types.h>

enum faultMode_t { FAULT_EIO, FAULT_ENOSPC, FAULT_EINTR, FAULT_SHORT };
enum tableCall_t { CALL_OPEN, CALL_READ, CALL_WRITE, CALL_RENAME, CALL_SYNC, CALL_LINK, CALL_UNLINK };

const char* faultModeName(faultMode_t mode);

class tableFaults {
public:
    // Counts the calls only; no call fails.
    tableFaults();
    tableFaults(faultMode_t mode, int failingCall);
    ~tableFaults();
    tableFaults(const tableFaults&) = delete;
    tableFaults& operator=(const tableFaults&) = delete;

    // Calls made so far.
    int calls() const;
    // The failing call was made. A short count of a call that moves no bytes is no fault:
    // such a call then went through unchanged, and hit() is false.
    bool hit() const;
    // What the failing call was: its kind, the path of an open or of the file a
    // rename moves, the offset of a read or a write.
    tableCall_t hitCall() const;
    const std::string& hitPath() const;
    off_t hitOffset() const;
};

#endif
