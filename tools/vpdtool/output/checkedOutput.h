// Standard output as vpdtool writes it. A listing cut short by a full disk or a
// closed pipe must not pass for a whole one, so every byte written to std::cout
// goes through a buffer that remembers the first failed write and its reason,
// and the tool's status says so at the end.
#ifndef VPDTOOL_CHECKEDOUTPUT_H
#define VPDTOOL_CHECKEDOUTPUT_H

#include <streambuf>
#include <string>
#include <vector>

namespace vpdtool {

// The buffer of std::cout for the life of the object: writes to file descriptor 1,
// on each flush and when full. After the first failure it writes nothing more.
class checkedStdout : public std::streambuf {
public:
    checkedStdout();
    ~checkedStdout() override;
    checkedStdout(const checkedStdout&) = delete;
    checkedStdout& operator=(const checkedStdout&) = delete;

    // Writes out what is buffered and closes standard output, whose close can
    // be the first to tell of a failed write (a file on a network file system).
    // A status of 0 or 1 becomes OUTPUT_FAILED, with a line on standard error,
    // when any byte could not be written; other statuses are kept as they are.
    int finish(int status);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool writeOut();

    std::vector<char> buffer;
    std::streambuf* previous;
    bool wroteSomething;
    int error;  // errno of the first failed write, 0 while none failed
};

// The message of a failed write of a named output: "vpdtool: <what>: <reason>".
std::string outputFailure(const std::string& what, int error);

}  // namespace vpdtool

#endif
