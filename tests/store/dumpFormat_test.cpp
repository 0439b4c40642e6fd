// The dump writes each record's text to std::cout in one piece; the text must still
// follow the format state that the client gave std::cout, as the printers would.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "coutCapture.h"
#include "scratchTables.h"
#include "vpdDB.h"

class dumpFormatTest : public scratchTest {};

TEST_F(dumpFormatTest, dumpFollowsTheFormatStateOfStandardOutput)
{
    chassisVPD chassis;
    chassis.setLocid(loc_id_t(1, 0, CHASSIS, 26, 11, 0));
    chassis.setPort1(-1, 0);
    chassis.setPort2(300, 15);
    scratch::writeFile(scratch::CHASSIS_FILE, scratch::bytesOf(chassis));
    scratch::writeFile(scratch::BPA_FILE, {});
    scratch::writeFile(scratch::SMA_FILE, {});
    vpdDB db(0);

    std::ostringstream expected;
    expected << std::hex << std::showbase << "show chassis table:" << std::endl << chassis << std::endl;

    std::string captured;
    {
        coutCapture out;
        const std::ios::fmtflags flags = std::cout.flags();
        std::cout << std::hex << std::showbase;
        db.showVPD(CHASSIS_TABLE);
        std::cout.flags(flags);
        captured = out.text();
    }

    EXPECT_NE(expected.str().find("frame 0x1a slot 0xb"), std::string::npos);
    EXPECT_EQ(captured, expected.str());
}
