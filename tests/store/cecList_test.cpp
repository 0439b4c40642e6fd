// getCECmtms on fabrics of thousands of CECs: each CEC once, by its first record in
// file order, and none that the caller's list already holds (the first record aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <vector>

#include "scratchTables.h"
#include "vpdDB.h"

namespace {

struct cecRecord_t {
    loc_id_t id;
    mtms serial;
};

// The CEC list as the query defines it, by walking the list for every record.
std::vector<unsigned int> expectedCECs(const std::vector<cecRecord_t>& table, std::vector<loc_id_t> listed)
{
    std::vector<unsigned int> appended;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const loc_id_t id = table[i].id;
        const bool known = std::any_of(listed.begin(), listed.end(), [&](loc_id_t l) {
            return l.getFrame() == id.getFrame() && l.getCage() == id.getCage();
        });
        if (i == 0 || !known) {
            listed.push_back(id);
            appended.push_back(id.toInt());
        }
    }
    return appended;
}

class cecListTest : public scratchTest {};

}  // namespace

TEST_F(cecListTest, cecListOfManyCECsHasEachOnceInFirstFileOrder)
{
    // 6000 records over about 3000 CECs spread over every frame and cage, the extremes
    // among them, in a scrambled order with repeats.
    std::vector<cecRecord_t> table;
    for (unsigned int i = 0; i < 6000; ++i) {
        const unsigned int cec = (i * 7919u) % 3001u;
        const unsigned int frame = cec == 0 ? 4095 : (cec * 1367u) % 4096u;
        const unsigned int cage = cec == 0 ? 255 : (cec * 31u) % 256u;
        table.push_back({loc_id_t(i % 8, i % 2, SMA, frame, cage, i % 16), mtms("9125F2A", std::to_string(i).c_str())});
    }
    bytes_t file;
    for (const cecRecord_t& r : table) {
        smaVPD sma;
        sma.setLocid(r.id);
        sma.setCECmtms(r.serial);
        const bytes_t bytes = scratch::bytesOf(sma);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    scratch::writeFile(scratch::SMA_FILE, file);
    scratch::writeFile(scratch::BPA_FILE, {});
    scratch::writeFile(scratch::CHASSIS_FILE, {});
    vpdDB db(0);

    const std::vector<std::vector<loc_id_t>> listedBefore = {
        {},
        {table[0].id, table[10].id, loc_id_t(0, 0, BPA, 0, 0, 0), loc_id_t(7, 1, CHASSIS, 4095, 255, 15)},
    };
    for (const std::vector<loc_id_t>& listed : listedBefore) {
        std::list<loc_id_t> ids(listed.begin(), listed.end());
        std::list<mtms> serials(listed.size(), mtms("LISTED", "0"));
        ASSERT_EQ(db.getCECmtms(ids, serials), 0);

        const std::vector<unsigned int> expected = expectedCECs(table, listed);
        ASSERT_EQ(ids.size(), listed.size() + expected.size());
        ASSERT_EQ(serials.size(), ids.size());
        auto id = ids.begin();
        auto serial = serials.begin();
        std::advance(id, static_cast<long>(listed.size()));
        std::advance(serial, static_cast<long>(listed.size()));
        for (const unsigned int wanted : expected) {
            EXPECT_EQ(id->toInt(), wanted);
            // The serial comes from the same record as the location: its first record.
            const auto first =
                std::find_if(table.begin(), table.end(), [&](const cecRecord_t& r) { return r.id.toInt() == wanted; });
            EXPECT_TRUE(*serial == first->serial);
            ++id;
            ++serial;
        }
    }
}
