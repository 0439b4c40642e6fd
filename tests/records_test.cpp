// Byte layouts, defaults, copies and printers of the VPD records.
#include <gtest/gtest.h>

#include <sstream>

#include "scratchTables.h"
#include "vpdDB.h"

TEST(locationTest, packsFieldsAtFixedBits)
{
    const loc_id_t id(1, 0, CHASSIS, 12, 3, 0);
    EXPECT_EQ(id.toInt(), 0x2500C030u);
    EXPECT_EQ(scratch::bytesOf(id), (bytes_t{0x30, 0xC0, 0x00, 0x25}));
}
