// libFuzzer target of load's inventory document. For any input:
// - the load's reader (simdjson where the build has it) and the reader of the
//   parser's events tell it alike: the same records, or the same first fault in
//   the same words at the same place;
// - what load accepts, written back as export writes it, is read again as the
//   same records, every field of every record.
// Any difference aborts; the sanitizers of the build report the rest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "inventoryJson.h"

using namespace vpdtool;

namespace {

[[noreturn]] void broken(const char* promise, const std::string& detail)
{
    std::fprintf(stderr, "broken promise: %s\n%s\n", promise, detail.c_str());
    std::abort();
}

struct outcome_t {
    bool accepted = false;
    std::string fault;  // "where: what" of a rejected document
    fabric_t inventory;
};

outcome_t readWith(fabric_t (*reader)(const std::string&, bool), const std::string& document, bool verbatim)
{
    outcome_t out;
    try {
        out.inventory = reader(document, verbatim);
        out.accepted = true;
    } catch (const inputError& e) {
        out.fault = e.where() + ": " + e.what();
    }
    return out;
}

// Every record as export writes it: the document of the inventory.
json documentOf(const fabric_t& inventory)
{
    json document;
    for (const chassisVPD& c : inventory.chassis)
        document["chassis"].push_back(toJson(c));
    for (const bpaVPD& b : inventory.bpa)
        document["bpa"].push_back(toJson(b));
    for (const smaVPD& s : inventory.sma)
        document["sma"].push_back(toJson(s));
    for (const char* kind : {"chassis", "bpa", "sma"})
        if (!document.contains(kind))
            document[kind] = json::array();
    return document;
}

void requireSameRecords(const char* promise, const fabric_t& a, const fabric_t& b)
{
    const json left = documentOf(a), right = documentOf(b);
    if (left != right)
        broken(promise, left.dump() + "\n" + right.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string document(reinterpret_cast<const char*>(data), size);
    for (const bool verbatim : {false, true}) {
        const outcome_t load = readWith(inventoryFromJson, document, verbatim);
        const outcome_t events = readWith(inventoryFromJsonEvents, document, verbatim);
        if (load.accepted != events.accepted || load.fault != events.fault)
            broken("both readers tell a document alike", load.fault + "\n" + events.fault);
        if (!load.accepted)
            continue;
        requireSameRecords("both readers read the same records", load.inventory, events.inventory);
        const std::string exported = documentOf(load.inventory).dump(2) + "\n";
        const outcome_t again = readWith(inventoryFromJson, exported, verbatim);
        if (!again.accepted)
            broken("what load accepts loads back as export writes it", again.fault);
        requireSameRecords("what load accepts loads back as the same records", load.inventory, again.inventory);
    }
    return 0;
}
