#include "deferredSignals.h"

#include <cstring>
#include <unistd.h>

namespace vpdtool {

namespace {

const int HELD_BACK[3] = {SIGHUP, SIGINT, SIGTERM};

volatile std::sig_atomic_t holding = 0;
volatile std::sig_atomic_t arrived = 0;
// The line of each signal that ends the program at once, made before any can come.
std::string stopLines[3];

void note(int signal)
{
    if (holding != 0) {
        if (arrived == 0)
            arrived = signal;
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (HELD_BACK[i] == signal) {
            const std::string& line = stopLines[i];
            const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
            static_cast<void>(written);  // nothing is left to tell of a failed write
        }
    // Blocked while this handler runs, the signal ends the program once it returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

deferredSignals::deferredSignals(const std::string& command) : previous()
{
    holding = 0;
    arrived = 0;
    for (int i = 0; i < 3; ++i)
        stopLines[i] = "vpdtool: " + command + ": interrupted by a signal (" + strsignal(HELD_BACK[i]) +
                       ") before the store was replaced; every table and its \".old\" generation are as they were\n";
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    for (const int signal : HELD_BACK)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    // A signal that the caller has the program ignore (nohup) stays ignored.
    for (int i = 0; i < 3; ++i)
        if (sigaction(HELD_BACK[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN)
            sigaction(HELD_BACK[i], &action, nullptr);
}

deferredSignals::~deferredSignals()
{
    for (int i = 0; i < 3; ++i)
        sigaction(HELD_BACK[i], &previous[i], nullptr);
    holding = 0;
}

void deferredSignals::holdFromNowOn()
{
    holding = 1;
}

int deferredSignals::pending()
{
    return arrived;
}

void deferredSignals::endBySignal()
{
    const int signal = arrived == 0 ? SIGTERM : static_cast<int>(arrived);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
}

}  // namespace vpdtool
