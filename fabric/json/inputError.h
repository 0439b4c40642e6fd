// Input that does not describe what it should: a record, an inventory or a plan
// in JSON, or a type-model-serial on the command line.
#ifndef VPDFABRIC_INPUTERROR_H
#define VPDFABRIC_INPUTERROR_H

#include <stdexcept>
#include <string>

namespace vpdtool {

// where() names the record and the field ("sma[3].sma_fru.pn"), what() says what
// is wrong with it.
class inputError : public std::runtime_error {
public:
    inputError(const std::string& where, const std::string& what) : std::runtime_error(what), place(where) {}
    const std::string& where() const { return place; }

private:
    std::string place;
};

// A text of the input as a message quotes it: whole when short, else its first
// few dozen characters and its length, so that a huge text makes no huge line.
inline std::string shortText(const std::string& utf8)
{
    const std::size_t atMost = 40;
    if (utf8.size() <= atMost)
        return utf8;
    // Cut before a character, not inside one.
    std::size_t cut = atMost;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return utf8.substr(0, cut) + "... (" + std::to_string(utf8.size()) + " bytes)";
}

}  // namespace vpdtool

#endif
