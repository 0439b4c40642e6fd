/*
 * Forks a child, wires three pipes to its standard streams, executes the tool there and gathers
 * its output and exit status. The parent closes the child's pipe ends straight after the fork,
 * feeds the input and drains both outputs in one poll loop, and reaps the child once all three
 * streams are closed. The options are applied in the child alone, between fork and exec, so the
 * test program keeps its own limits, environment and descriptors.
 */
#include "toolRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VPDTOOL_PATH
#error "VPDTOOL_PATH, the vpdtool built on the tests' data directory, is set by the build"
#endif

namespace {

void makePipe(int fds[2])
{
    if (pipe(fds) != 0)
        throw std::runtime_error("cannot make a pipe");
}

[[noreturn]] void runChild(const std::vector<std::string>& args, const toolOptions_t& options, int in, int out, int err)
{
    // runTool ignores SIGPIPE, and an ignored signal stays ignored across fork and exec, so the
    // default is put back here.
    signal(SIGPIPE, SIG_DFL);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!options.outputFile.empty()) {
        const int file = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0)
            _exit(126);
        dup2(file, 1);
    }
    int unread[2];
    if (options.closedOutput) {
        if (pipe(unread) != 0)
            _exit(126);
        // With the read end closed and SIGPIPE ignored, the tool's writes fail with EPIPE instead
        // of ending it.
        close(unread[0]);
        dup2(unread[1], 1);
        signal(SIGPIPE, SIG_IGN);
    }
    if (options.fileSizeLimit >= 0) {
        // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error; otherwise the signal
        // would kill the tool.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const std::string& variable : options.environment) {
        // The first '=' splits the pair, so a value may itself contain one.
        const std::size_t equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    std::string program = VPDTOOL_PATH;
    argv.push_back(&program[0]);
    std::vector<std::string> copies(args);
    for (std::string& a : copies)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when execv fails; 126 above means that the requested output could not be set up.
    _exit(127);
}

}  // namespace

toolRun_t runTool(const std::vector<std::string>& args, const toolOptions_t& options)
{
    // A child that ends before reading all its input must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        runChild(args, options, in[0], out[1], err[1]);
    }
    // While the parent held a write end of an output pipe, its reads would never reach end of
    // file.
    close(in[0]);
    close(out[1]);
    close(err[1]);

    // Feed the input and drain both outputs together, so that no pipe fills up and stalls the child.
    toolRun_t run = {-1, "", ""};
    std::size_t written = 0;
    int inFd = in[1];
    if (options.input.empty()) {
        close(inFd);
        inFd = -1;
    }
    int openOutputs = 2;
    while (openOutputs > 0 || inFd >= 0) {
        // poll passes over a negative descriptor and clears its revents, so a finished stream
        // keeps its slot.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                (i == 0 ? out[0] : err[0]) = -1;
                --openOutputs;
            }
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t n = (fds[2].revents & POLLOUT) != 0
                                  ? write(inFd, options.input.data() + written, options.input.size() - written)
                                  : -1;
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n <= 0 || written == options.input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A child ended by SIGKILL gives 128 + 9 = 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
