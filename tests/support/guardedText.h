// Bytes at the very end of a readable page, followed by a page that may not be
// read, so that reading one byte past them faults in every build.
#ifndef GUARDEDTEXT_H
#define GUARDEDTEXT_H

#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class guardedText {
public:
    explicit guardedText(const std::string& bytes)
    {
        page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::runtime_error("no memory for a guarded text");
        base = static_cast<char*>(mapped);
        mprotect(base + page, page, PROT_NONE);
        start = base + page - bytes.size();
        std::memcpy(start, bytes.data(), bytes.size());
    }
    ~guardedText() { munmap(base, 2 * page); }
    guardedText(const guardedText&) = delete;
    guardedText& operator=(const guardedText&) = delete;
    const char* get() const { return start; }

private:
    std::size_t page;
    char* base;
    char* start;
};

#endif
