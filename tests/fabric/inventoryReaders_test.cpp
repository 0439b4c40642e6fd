// load's reader of the inventory takes a plain document in one forward pass and
// leaves every other to the whole reader. Whatever the forward pass takes must be
// what the reader of the parser's events makes of it, record for record, and a
// document it leaves must still be told by the first fault in the same words.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inventoryJson.h"
#include "inventoryOnDemand.h"

using namespace vpdtool;

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The outcome of a reader: its records' bytes, or "where: what" of its fault.
std::string outcome(fabric_t (*reader)(const std::string&, bool), const std::string& document, bool verbatim)
{
    try {
        const fabric_t inventory = reader(document, verbatim);
        std::string bytes = "records:";
        const auto add = [&bytes](const auto& records) {
            bytes += std::to_string(records.size()) + ":";
            bytes.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof records[0]);
        };
        add(inventory.chassis);
        add(inventory.bpa);
        add(inventory.sma);
        return bytes;
    } catch (const inputError& e) {
        return "fault: " + e.where() + ": " + e.what();
    }
}

void expectSameAsEvents(const std::string& document, const std::string& name)
{
    for (const bool verbatim : {false, true})
        EXPECT_EQ(outcome(inventoryFromJson, document, verbatim), outcome(inventoryFromJsonEvents, document, verbatim))
            << name << (verbatim ? " (verbatim)" : "");
}

bool takenPlainly(const std::string& document, bool verbatim)
{
    fabric_t inventory;
    return plainInventoryFromJson(document, verbatim, inventory);
}

TEST(InventoryReaders, ExamplesAndSeedsAreReadAlikeAndTheExamplesPlainly)
{
    for (const char* name : {"sample-fabric.json", "changed-fabric.json", "miswired-fabric.json"}) {
        const std::string document = fileText(std::string(VPD_EXAMPLES_DIR) + "/" + name);
        ASSERT_FALSE(document.empty()) << name;
        EXPECT_TRUE(takenPlainly(document, false)) << name;
        expectSameAsEvents(document, name);
    }
    DIR* seeds = opendir(VPD_INVENTORY_SEEDS_DIR);
    ASSERT_NE(seeds, nullptr);
    std::size_t read = 0;
    while (const dirent* entry = readdir(seeds)) {
        if (entry->d_name[0] == '.')
            continue;
        expectSameAsEvents(fileText(std::string(VPD_INVENTORY_SEEDS_DIR) + "/" + entry->d_name), entry->d_name);
        ++read;
    }
    closedir(seeds);
    EXPECT_GT(read, 0u);
}

// A record of each kind, with "@" standing where a case puts its text.
std::string documentWith(const std::string& sma, const std::string& after = "")
{
    return R"({"chassis": [{"loc_id": {"frame": 2, "type": "CHASSIS"},
                             "riser": [{"nbr1": {"frame": 1, "cage": 3}, "port1": -1, "port2": 7}],
                             "timestamp": "2026-01-01"}],
               "bpa": [{"loc_id": {"frame": 2, "type": "BPA"}, "bpr1_fru": [{"sn": "R1"}, {}]}],
               "sma": [)" +
           sma + "]}" + after;
}

TEST(InventoryReaders, UnusualDocumentsAreLeftToTheWholeReader)
{
    struct documentCase {
        const char* name;
        std::string document;
        bool plain;  // taken by the forward pass, unless verbatim
    };
    const std::string sma = R"({"loc_id": {"frame": 1, "cage": 2, "chip": 3}, "sma_fru": {"pn": "00P1"}})";
    const std::vector<documentCase> cases = {
        {"plain, members left out and a negative port", documentWith(sma), true},
        {"an escape in a text", documentWith(R"({"loc_id": {"frame": 1}, "timestamp": "\u0041B"})"), true},
        {"an escape in a member's name", documentWith(R"({"loc_id": {"fr\u0061me": 1}})"), false},
        {"minus zero", documentWith(R"({"loc_id": {"frame": -0}})"), false},
        {"a number with a fraction", documentWith(R"({"loc_id": {"frame": 1.0}})"), false},
        {"a text outside ASCII", documentWith(R"({"loc_id": {"frame": 1}, "sma_fru": {"sn": "\u00e9"}})"), false},
        {"a text too long", documentWith(R"({"loc_id": {"frame": 1}, "sma_fru": {"cc": "12345"}})"), false},
        {"a member given twice", documentWith(R"({"loc_id": {"frame": 1, "frame": 2}})"), false},
        {"an unknown member", documentWith(R"({"loc_id": {"frame": 1}, "colour": "red"})"), false},
        {"a record without its location", documentWith(R"({"timestamp": "x"})"), false},
        {"a location given twice", documentWith(sma + "," + sma), false},
        {"another table's type", documentWith(R"({"loc_id": {"frame": 1, "type": "BPA"}})"), false},
        {"out of range", documentWith(R"({"loc_id": {"frame": 4096}})"), false},
        {"text after the inventory", documentWith(sma, " {}"), false},
        {"not closed", documentWith(sma).substr(0, documentWith(sma).size() - 1), false},
        {"a table left out", R"({"chassis": [], "bpa": []})", false},
        {"a kind given twice", R"({"chassis": [], "bpa": [], "sma": [], "bpa": []})", false},
        {"an unknown kind", R"({"chassis": [], "bpa": [], "sma": [], "cec": []})", false},
        {"a list that is not one", R"({"chassis": [], "bpa": {}, "sma": []})", false},
        {"a document that is no object", "[]", false},
    };
    for (const documentCase& c : cases) {
        EXPECT_EQ(takenPlainly(c.document, false), c.plain) << c.name;
        expectSameAsEvents(c.document, c.name);
    }
    // verbatim takes a record of another table's type as it stands, plainly too.
    EXPECT_TRUE(takenPlainly(documentWith(R"({"loc_id": {"frame": 1, "type": "BPA"}})"), true));
}

}  // namespace
