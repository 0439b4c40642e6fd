// The signals that ask a program to stop (SIGHUP, SIGINT, SIGTERM), held back
// while a load or a restore replaces the store: such a signal only marks the
// work as interrupted, so that the program can give up before the commit and
// remove what it staged, or finish a commit it has begun, and then end by the
// signal as it would have.
#ifndef VPDTOOL_DEFERREDSIGNALS_H
#define VPDTOOL_DEFERREDSIGNALS_H

#include <csignal>

namespace vpdtool {

class deferredSignals {
public:
    deferredSignals();
    ~deferredSignals();
    deferredSignals(const deferredSignals&) = delete;
    deferredSignals& operator=(const deferredSignals&) = delete;

    // The signal that arrived, 0 while none did.
    static int pending();
    // Ends the process by the signal that arrived, as if it had not been held back.
    [[noreturn]] static void endBySignal();

private:
    struct sigaction previous[3];
};

}  // namespace vpdtool

#endif
