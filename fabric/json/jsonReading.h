// What the readers of records, inventories and plans check alike.
#ifndef VPDFABRIC_JSONREADING_H
#define VPDFABRIC_JSONREADING_H

#include <exception>
#include <initializer_list>
#include <optional>
#include <string>

#include "inputError.h"
#include "recordJson.h"

namespace vpdtool {

// The value as a whole number from low to high; none for any other value.
std::optional<long long> wholeNumberIn(const json& value, long long low, long long high);

// The first member of an object whose name is none of known; null when every one
// is known. A misspelt member would otherwise be left out without a word.
const std::string* unknownMember(const json& object, std::initializer_list<const char*> known);

// A document the parser rejects, told without the parser's tag:
// "[json.exception.parse_error.101] parse error at line 1, ..." is "parse error at line 1, ...".
inputError parseErrorOf(const std::exception& e);

}  // namespace vpdtool

#endif
