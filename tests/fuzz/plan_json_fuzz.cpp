// Fuzz target for a cabling plan in JSON, as `links --expect` reads it. An
// input is the document. It is accepted or rejected with inputError, and a plan
// that is accepted reads back the same from the JSON and the CSV the tool
// writes of it.
#include <cstddef>
#include <cstdint>

#include "planFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string document(reinterpret_cast<const char*>(data), size);
    std::vector<vpdtool::planLink_t> plan;
    try {
        plan = vpdtool::planFromJson(document);
    } catch (const vpdtool::inputError&) {
        return 0;
    }
    planFuzz::checkRoundTrips(plan);
    return 0;
}
