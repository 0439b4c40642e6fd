// Fixed-width text fields of the VPD records: a field of width w holds at most
// its capacity (w - 1, or all 28 bytes of a timestamp) of text, up to the first NUL.
#ifndef VPD_TEXT_H
#define VPD_TEXT_H

#include <cctype>
#include <cstddef>
#include <cstring>
#include <ostream>

namespace vpdText {

// Copies the text of src into the first capacity bytes of dst and fills the rest
// of them with NUL; bytes behind the first NUL of src are not carried over.
// The byte at dst[capacity] (the field's terminator byte) is left as it is.
inline void boundedCopy(char* dst, const char* src, std::size_t capacity)
{
    std::size_t i = 0;
    for (; i < capacity && src[i] != '\0'; ++i)
        dst[i] = src[i];
    for (; i < capacity; ++i)
        dst[i] = '\0';
}

// True when the two texts agree up to a common NUL or over all limit bytes.
inline bool boundedEqual(const char* a, const char* b, std::size_t limit)
{
    return std::strncmp(a, b, limit) == 0;
}

// Puts a caller's text into a field of the given width: at most capacity bytes,
// at most length bytes, up to a NUL; everything behind it, terminator included, is NUL.
// A null text or a length below 0 leaves the field empty.
inline void setField(char* field, std::size_t width, std::size_t capacity, const char* text, long length)
{
    std::memset(field, 0, width);
    if (text == nullptr || length <= 0)
        return;
    std::size_t limit = static_cast<std::size_t>(length) < capacity ? static_cast<std::size_t>(length) : capacity;
    for (std::size_t i = 0; i < limit && text[i] != '\0'; ++i)
        field[i] = text[i];
}

// Number of leading printable bytes, at most capacity: what a printer shows of a field.
inline std::size_t printableLength(const char* field, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && std::isprint(static_cast<unsigned char>(field[n])) != 0)
        ++n;
    return n;
}

// Writes the printable prefix of a field: nothing for the rest, no fill, no quotes.
inline void print(std::ostream& os, const char* field, std::size_t capacity)
{
    os.write(field, static_cast<std::streamsize>(printableLength(field, capacity)));
}

}  // namespace vpdText

#endif
