#include "deferredSignals.h"

#include <unistd.h>

namespace vpdtool {

namespace {

const int HELD_BACK[3] = {SIGHUP, SIGINT, SIGTERM};

volatile std::sig_atomic_t arrived = 0;

void note(int signal)
{
    if (arrived == 0)
        arrived = signal;
}

}  // namespace

deferredSignals::deferredSignals() : previous()
{
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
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
