// How often a part stands in a text, overlapping ones included: what tests of
// generated output count lines, records and marks by.
#ifndef OCCURRENCES_H
#define OCCURRENCES_H

#include <cstddef>
#include <string>

inline std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

#endif
