/*
 * Swaps the function pointers in tableSystem for wrappers that count each call and can make one of
 * them fail. A wrapper asks isFailingCall() first, then either fails or forwards to the real
 * function in systemCalls; faultySync() forwards nothing. The pointers are plain functions without
 * a context argument, so the count and the details of the hit lie in one file-wide state.
 * install() resets that state, and the destructor puts the real functions back.
 */
#include "tableFaults.h"

#include <cerrno>
#include <stdexcept>

#include "tableSystem.h"

namespace {

struct faultState_t {
    bool installed = false;
    bool injecting = false;
    faultMode_t mode = FAULT_EIO;
    int failingCall = 0;
    int calls = 0;
    bool hit = false;
    tableCall_t hitCall = CALL_OPEN;
    std::string hitPath;
    off_t hitOffset = 0;
};

faultState_t state;

// True when this call is the one to fail; records what it was.
bool isFailingCall(tableCall_t call, const char* path, off_t offset)
{
    // Counted before any decision, so a run that only counts numbers the calls just as an
    // injecting run does. With failingCall 3, calls 1 and 2 pass, the third is hit and the fourth
    // passes again, because the test is for equality.
    ++state.calls;
    if (!state.injecting || state.calls != state.failingCall)
        return false;
    // The count has already moved on, so a short fault that lands on an open or a rename is used
    // up and no later call takes its place.
    if (state.mode == FAULT_SHORT && call != CALL_READ && call != CALL_WRITE)
        return false;
    state.hit = true;
    state.hitCall = call;
    state.hitPath = path != nullptr ? path : "";
    state.hitOffset = offset;
    return true;
}

// Fails as a system call does, with -1 and errno set. FAULT_SHORT does not get here: reads and
// writes handle it themselves, and isFailingCall() turns it down for the other calls.
int failWithMode()
{
    errno = state.mode == FAULT_EIO ? EIO : state.mode == FAULT_ENOSPC ? ENOSPC : EINTR;
    return -1;
}

int faultyOpen(const char* path, int flags, mode_t mode)
{
    if (isFailingCall(CALL_OPEN, path, 0))
        return failWithMode();
    return systemCalls.open(path, flags, mode);
}

ssize_t faultyPread(int fd, void* buffer, size_t count, off_t offset)
{
    if (isFailingCall(CALL_READ, nullptr, offset)) {
        if (state.mode != FAULT_SHORT)
            return failWithMode();
        // A request for 160 bytes moves 80. A request for 1 stays at 1, because a read of 0 bytes
        // would look like the end of the file.
        return systemCalls.pread(fd, buffer, count > 1 ? count / 2 : count, offset);
    }
    return systemCalls.pread(fd, buffer, count, offset);
}

ssize_t faultyPwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (isFailingCall(CALL_WRITE, nullptr, offset)) {
        if (state.mode != FAULT_SHORT)
            return failWithMode();
        return systemCalls.pwrite(fd, buffer, count > 1 ? count / 2 : count, offset);
    }
    return systemCalls.pwrite(fd, buffer, count, offset);
}

int faultyRename(const char* from, const char* to)
{
    if (isFailingCall(CALL_RENAME, from, 0))
        return failWithMode();
    return systemCalls.rename(from, to);
}

// A sync that does not fail is not made: what reaches the disk is no part of
// these tests, and hundreds of runs of a replacement stay fast.
int faultySync(int /*fd*/)
{
    if (isFailingCall(CALL_SYNC, nullptr, 0))
        return failWithMode();
    return 0;
}

int faultyLink(const char* from, const char* to)
{
    if (isFailingCall(CALL_LINK, from, 0))
        return failWithMode();
    return systemCalls.link(from, to);
}

int faultyUnlink(const char* path)
{
    if (isFailingCall(CALL_UNLINK, path, 0))
        return failWithMode();
    return systemCalls.unlink(path);
}

void install(bool injecting, faultMode_t mode, int failingCall)
{
    // Thrown before anything is changed, so the object already installed keeps its count and its
    // wrappers.
    if (state.installed)
        throw std::logic_error("only one tableFaults at a time");
    state = faultState_t();
    state.installed = true;
    state.injecting = injecting;
    state.mode = mode;
    state.failingCall = failingCall;
    tableSystem.open = faultyOpen;
    tableSystem.pread = faultyPread;
    tableSystem.pwrite = faultyPwrite;
    tableSystem.rename = faultyRename;
    tableSystem.fsync = faultySync;
    tableSystem.link = faultyLink;
    tableSystem.unlink = faultyUnlink;
}

}  // namespace

const char* faultModeName(faultMode_t mode)
{
    switch (mode) {
    case FAULT_EIO:
        return "EIO";
    case FAULT_ENOSPC:
        return "ENOSPC";
    case FAULT_EINTR:
        return "EINTR";
    case FAULT_SHORT:
        return "short";
    }
    return "?";
}

tableFaults::tableFaults()
{
    install(false, FAULT_EIO, 0);
}

tableFaults::tableFaults(faultMode_t mode, int failingCall)
{
    install(true, mode, failingCall);
}

tableFaults::~tableFaults()
{
    tableSystem.open = systemCalls.open;
    tableSystem.pread = systemCalls.pread;
    tableSystem.pwrite = systemCalls.pwrite;
    tableSystem.rename = systemCalls.rename;
    tableSystem.fsync = systemCalls.fsync;
    tableSystem.link = systemCalls.link;
    tableSystem.unlink = systemCalls.unlink;
    state.installed = false;
}

int tableFaults::calls() const
{
    return state.calls;
}

bool tableFaults::hit() const
{
    return state.hit;
}

tableCall_t tableFaults::hitCall() const
{
    return state.hitCall;
}

const std::string& tableFaults::hitPath() const
{
    return state.hitPath;
}

off_t tableFaults::hitOffset() const
{
    return state.hitOffset;
}
