#include "unprivilegedChild.h"

#include <cstdlib>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratchTables.h"

namespace {

const uid_t NOBODY = 65534;

}  // namespace

std::string asNobody(const std::function<std::string()>& body)
{
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        ::close(out[0]);
        // The data directory by its whole path: a relative one is reached from the
        // working directory even when the uid may not enter the directories above it
        // (a build tree under /root), where it could not run the build's programs.
        char* whole = ::realpath(scratch::dataDir().c_str(), nullptr);
        const std::string reached = whole != nullptr ? whole : scratch::dataDir();
        std::free(whole);
        std::string result;
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
            result = "cannot drop to an unprivileged uid";
        else if (::access(reached.c_str(), X_OK) != 0)
            result = "the data directory cannot be reached by an unprivileged uid";
        else
            result = body();
        const bool sent = ::write(out[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        _exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    std::string result;
    char buffer[512];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += " (the child ended with status " + std::to_string(status) + ")";
    return result;
}

bool unprivilegedRunImpossible(const std::string& result)
{
    return result.rfind("cannot drop", 0) == 0 || result.rfind("the data directory cannot be reached", 0) == 0;
}
