/*
 * Takes the place of std::cout's buffer, collects output in 64 KiB and writes it to the descriptor
 * itself, so that the system's error number is kept. The first error stops all later writing, and
 * finish reports it and adjusts the exit status. finish closes standard output, so it must come
 * after the last output.
 */
#include "checkedOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "exitStatus.h"

namespace vpdtool {

namespace {

const std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

}  // namespace

checkedStdout::checkedStdout() : buffer(BUFFER_SIZE), previous(nullptr), wroteSomething(false), error(0)
{
    setp(buffer.data(), buffer.data() + buffer.size());
    previous = std::cout.rdbuf(this);
}

checkedStdout::~checkedStdout()
{
    // std::cout outlives this object and must not keep a pointer to its buffer.
    std::cout.rdbuf(previous);
}

bool checkedStdout::writeOut()
{
    const char* from = pbase();
    const char* const end = pptr();
    // Set even if the write then fails: finish needs to know that output was due.
    wroteSomething = wroteSomething || from != end;
    while (error == 0 && from < end) {
        const ssize_t n = ::write(STDOUT_FILENO, from, static_cast<std::size_t>(end - from));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        from += n;
    }
    // What could not be written is dropped: the status tells of it at the end.
    setp(buffer.data(), buffer.data() + buffer.size());
    return error == 0;
}

checkedStdout::int_type checkedStdout::overflow(int_type c)
{
    if (!writeOut())
        return traits_type::eof();
    // The buffer is empty again here, so c fits. With eof there is no character to keep, and the
    // call only empties the buffer.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize checkedStdout::xsputn(const char* s, std::streamsize n)
{
    std::streamsize done = 0;
    while (done < n) {
        if (pptr() == epptr() && !writeOut())
            return done;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = n - done < room ? n - done : room;
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(part));
        // pbump takes an int; part is at most the 65536 bytes of the buffer.
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

int checkedStdout::sync()
{
    return writeOut() ? 0 : -1;
}

int checkedStdout::finish(int status)
{
    std::cout.flush();
    // Called directly as well, since flush does nothing once std::cout is in a failed state.
    writeOut();
    // A close of a descriptor that was never open fails too, but only a write
    // that was due makes that a failure.
    if (::close(STDOUT_FILENO) != 0 && error == 0 && errno != EINTR && (errno != EBADF || wroteSomething))
        error = errno;
    if (error == 0)
        return status;
    std::fputs((outputFailure("standard output", error) + "\n").c_str(), stderr);
    // A status that already tells of another failure is kept.
    return status == DELIVERED || status == NOTHING_FOUND ? OUTPUT_FAILED : status;
}

std::string outputFailure(const std::string& what, int error)
{
    return "vpdtool: " + what + ": " + std::strerror(error) + "; the output is not complete";
}

}  // namespace vpdtool
