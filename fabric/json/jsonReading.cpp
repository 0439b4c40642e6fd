/*
 * Checks shared by the JSON readers: each takes a parsed value or a parser error, and leaves it to
 * the caller to name the place.
 */
#include "jsonReading.h"

#include <cstring>

namespace vpdtool {

std::optional<long long> wholeNumberIn(const json& value, long long low, long long high)
{
    // The library calls an unsigned number an integer too, so this branch comes first; read as
    // long long, 9223372036854775808 would turn negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        // low is cast only when positive, since -5 as unsigned would be huge and refuse
        // everything.
        if (number <= static_cast<unsigned long long>(high) &&
            (low <= 0 || number >= static_cast<unsigned long long>(low)))
            return static_cast<long long>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<long long>();
        if (number >= low && number <= high)
            return number;
    }
    return std::nullopt;
}

const std::string* unknownMember(const json& object, std::initializer_list<const char*> known)
{
    for (const auto& m : object.get_ref<const json::object_t&>()) {
        bool isKnown = false;
        for (const char* name : known)
            isKnown = isKnown || std::strcmp(m.first.c_str(), name) == 0;
        if (!isKnown)
            return &m.first;
    }
    return nullptr;
}

inputError parseErrorOf(const std::exception& e)
{
    const std::string what = e.what();
    const std::size_t tagEnd = what.find("] ");
    return inputError("", tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
}

}  // namespace vpdtool
