// What the code under test writes to std::cout, caught in a string instead of the
// terminal, for the life of the object.
#ifndef COUTCAPTURE_H
#define COUTCAPTURE_H

#include <iostream>
#include <sstream>
#include <string>

class coutCapture {
public:
    coutCapture() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    ~coutCapture() { std::cout.rdbuf(previous); }
    coutCapture(const coutCapture&) = delete;
    coutCapture& operator=(const coutCapture&) = delete;

    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

#endif
