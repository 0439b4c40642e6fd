// Preloaded into vpdtool by the load tests: sends the tool a signal just before
// its N-th call that changes a file (write, pwrite, fsync, link, rename, unlink),
// so that a test can stop a load, a restore or the recovery of an interrupted one
// at every such moment in turn. VPD_STOP_AT_CALL is N,
// VPD_STOP_SIGNAL the signal (SIGKILL when not given); without N nothing is sent.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {

long callsSoFar = 0;

void beforeCall()
{
    static const char* const at = std::getenv("VPD_STOP_AT_CALL");
    if (at == nullptr || ++callsSoFar != std::atol(at))
        return;
    const char* const signal = std::getenv("VPD_STOP_SIGNAL");
    ::kill(::getpid(), signal == nullptr ? SIGKILL : std::atoi(signal));
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    beforeCall();
    return real(fd, bytes, size);
}

// With 64-bit offsets on a 32-bit host, the headers make this pwrite64.
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset)
{
    static const auto real =
        next<ssize_t (*)(int, const void*, size_t, off_t)>(sizeof(off_t) > sizeof(long) ? "pwrite64" : "pwrite");
    beforeCall();
    return real(fd, bytes, size, offset);
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    beforeCall();
    return real(fd);
}

int link(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("link");
    beforeCall();
    return real(from, to);
}

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    beforeCall();
    return real(from, to);
}

int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    beforeCall();
    return real(path);
}

}  // extern "C"
