// A system call that a signal interrupts is no reason to fail the operation that
// made it: the store makes it again, as often as it is interrupted.
#ifndef RETRIED_H
#define RETRIED_H

#include <cerrno>

// The result of call(), made again for as long as it fails (-1) with EINTR.
template <typename Call>
auto retried(Call call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

#endif
