// The signals that ask a program to stop (SIGHUP, SIGINT, SIGTERM) while a load
// or a restore works. Until it begins to change the store, such a signal ends the
// program at once, with one line that says so and that the store is as it was.
// From holdFromNowOn() on it only marks the work as interrupted, so that the
// program can give up before the commit and remove what it staged, or finish a
// commit it has begun and say so, and then end by the signal as it would have.
#ifndef VPDTOOL_DEFERREDSIGNALS_H
#define VPDTOOL_DEFERREDSIGNALS_H

#include <csignal>
#include <string>

namespace vpdtool {

class deferredSignals {
public:
    // command names the subcommand in the line of a signal that ends it at once.
    explicit deferredSignals(const std::string& command);
    ~deferredSignals();
    deferredSignals(const deferredSignals&) = delete;
    deferredSignals& operator=(const deferredSignals&) = delete;

    static void holdFromNowOn();
    // The signal that arrived while signals were held, 0 while none did.
    static int pending();
    // Ends the process by the signal that arrived, as if it had not been held back.
    [[noreturn]] static void endBySignal();

private:
    struct sigaction previous[3];
};

}  // namespace vpdtool

#endif
