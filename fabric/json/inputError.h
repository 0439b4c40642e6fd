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

}  // namespace vpdtool

#endif
