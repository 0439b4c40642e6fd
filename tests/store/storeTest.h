// A fixture for tests of the store's operations: a fresh store on an empty data
// directory, records built from a few values, table files written byte by byte,
// and checks of the reports the store sends.
#ifndef STORETEST_H
#define STORETEST_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "scratchTables.h"
#include "vpdDB.h"

namespace storeTestSupport {

inline loc_id_t smaAt(unsigned int frame, unsigned int cage, unsigned int chip, unsigned int network = 0,
                      unsigned int plane = 0)
{
    return loc_id_t(network, plane, SMA, frame, cage, chip);
}

inline loc_id_t bpaAt(unsigned int frame, unsigned int cage, unsigned int network = 0, unsigned int chip = 0)
{
    return loc_id_t(network, 0, BPA, frame, cage, chip);
}

inline loc_id_t chassisAt(unsigned int frame, unsigned int cage, unsigned int network = 0, unsigned int chip = 0)
{
    return loc_id_t(network, 0, CHASSIS, frame, cage, chip);
}

// Records told apart by their timestamp text.
inline smaVPD smaRecord(loc_id_t where, const char* stamp, const mtms& cec = mtms())
{
    smaVPD r;
    r.setLocid(where);
    r.setCECmtms(cec);
    r.setTimestamp(stamp);
    return r;
}

inline bpaVPD bpaRecord(loc_id_t where, const char* stamp, const mtms& frame = mtms())
{
    bpaVPD r;
    r.setLocid(where);
    r.setMtms(frame);
    r.setTimestamp(stamp);
    return r;
}

inline chassisVPD chassisRecord(loc_id_t where, const char* stamp, const mtms& sw = mtms())
{
    chassisVPD r;
    r.setLocid(where);
    r.setSWmtms(sw);
    r.setTimestamp(stamp);
    return r;
}

// Sets every byte of a record to the value: what a caller's object held before a
// query. In place, since an assignment would keep the target's terminator and gap bytes.
template <typename Record>
void fillWith(Record& r, unsigned char value)
{
    std::memset(static_cast<void*>(&r), value, sizeof r);
}

// The bytes of a record filled with the value.
template <typename Record>
bytes_t filledBytes(unsigned char value)
{
    return bytes_t(sizeof(Record), value);
}

inline std::string timestampOf(const char* field)
{
    return std::string(field, strnlen(field, 28));
}

inline bytes_t slice(const bytes_t& bytes, std::size_t from, std::size_t count)
{
    if (from + count > bytes.size())
        return bytes_t();
    return bytes_t(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

}  // namespace storeTestSupport

class storeTest : public scratchTest {
protected:
    void SetUp() override
    {
        scratchTest::SetUp();
        db.reset(new vpdDB());
    }

    // Closes the fresh store and opens the tables as they are, for reading only.
    void reopenReadOnly()
    {
        db.reset();
        db.reset(new vpdDB(1));
    }

    // Expects exactly one report since the last clear, with these fields, and the
    // fields that every report of the store carries alike.
    void expectOneReport(unsigned int level, const std::string& entity, unsigned int location,
                         const std::string& message)
    {
        ASSERT_EQ(trace.reports().size(), 1u) << "expected only: " << message;
        const recordedReport& r = trace.reports()[0];
        EXPECT_EQ(r.level, level);
        EXPECT_EQ(r.entity, entity);
        EXPECT_EQ(r.location, location);
        EXPECT_EQ(r.message, message);
        EXPECT_EQ(r.type, FORMATTED_MESG);
        EXPECT_EQ(r.port, 0u);
        EXPECT_EQ(r.application, "RTK_VPD");
        EXPECT_EQ(r.file, "vpdDB.cpp");
        EXPECT_EQ(r.version, "1.3");
        EXPECT_NE(r.line, 0u);
        EXPECT_EQ(r.host, std::string(vpd_hostname));
        EXPECT_EQ(r.tod, 0u);
        EXPECT_NE(r.timestamp.tv_sec, 0);
        EXPECT_EQ(r.bpaTimestamp, 0u);
        EXPECT_EQ(r.dataLength, 0u);
        EXPECT_TRUE(r.dataIsNull);
    }

    void expectNoReport() { EXPECT_TRUE(trace.reports().empty()) << "first: " << trace.reports()[0].message; }

    std::unique_ptr<vpdDB> db;
};

#endif
