// A small fabric from end to end: two frames, each with a switch chassis and its
// 16 risers, a BPA and a CEC of eight SMA chips, stored by a fresh store, then
// read back through every query and dump of a read-only store.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <sys/stat.h>

#include "coutCapture.h"
#include "storeTest.h"

using namespace storeTestSupport;

namespace {

// One device of the fabric; its name is the description text of its FRU data.
struct device_t {
    // Picks which of smaOf, bpaOf and chassisOf builds the device's record, and goes into its
    // location id as a number.
    dev_type_t type;
    // The plane here is the final one, which the first storing pass leaves out. In the SMA rows it
    // is the chip number mod 2, and chassisOf relies on that when it links risers to chips.
    unsigned int network, plane, frame, cage, chip;
    const char* name;
    const char* tm;  // type-model of the CEC, frame or switch
    const char* se;  // and its serial
    // Goes into the record on the second pass only. The first pass writes "pending" instead, so a
    // record that was not replaced shows up in the byte comparisons.
    const char* stamp;
};

// In the order of first storing, so each kind in the order of its table file. CEC 2's
// chips were found from chip 4 on.
const device_t fabric[] = {
    {CHASSIS, 0, 0, 1, 1, 0, "Switch frame 1", "7045-SW4", "SW00001", "2026-12-22 08:00:01"},
    {BPA, 0, 0, 1, 0, 0, "BPA frame 1", "9458-100", "BPA0001", "2026-12-22 08:00:02"},
    {SMA, 0, 0, 1, 5, 0, "SMA 1-5-0", "9119-FHA", "CEC0001", "2026-12-22 08:01:00"},
    {SMA, 0, 1, 1, 5, 1, "SMA 1-5-1", "9119-FHA", "CEC0001", "2026-12-22 08:01:01"},
    {SMA, 0, 0, 1, 5, 2, "SMA 1-5-2", "9119-FHA", "CEC0001", "2026-12-22 08:01:02"},
    {SMA, 0, 1, 1, 5, 3, "SMA 1-5-3", "9119-FHA", "CEC0001", "2026-12-22 08:01:03"},
    {SMA, 0, 0, 1, 5, 4, "SMA 1-5-4", "9119-FHA", "CEC0001", "2026-12-22 08:01:04"},
    {SMA, 0, 1, 1, 5, 5, "SMA 1-5-5", "9119-FHA", "CEC0001", "2026-12-22 08:01:05"},
    {SMA, 0, 0, 1, 5, 6, "SMA 1-5-6", "9119-FHA", "CEC0001", "2026-12-22 08:01:06"},
    {SMA, 0, 1, 1, 5, 7, "SMA 1-5-7", "9119-FHA", "CEC0001", "2026-12-22 08:01:07"},
    {CHASSIS, 1, 0, 2, 1, 0, "Switch frame 2", "7045-SW4", "SW00002", "2026-12-22 08:02:01"},
    {BPA, 1, 0, 2, 0, 0, "BPA frame 2", "9458-100", "BPA0002", "2026-12-22 08:02:02"},
    {SMA, 1, 0, 2, 5, 4, "SMA 2-5-4", "9119-FHA", "CEC0002", "2026-12-22 08:03:04"},
    {SMA, 1, 1, 2, 5, 5, "SMA 2-5-5", "9119-FHA", "CEC0002", "2026-12-22 08:03:05"},
    {SMA, 1, 0, 2, 5, 6, "SMA 2-5-6", "9119-FHA", "CEC0002", "2026-12-22 08:03:06"},
    {SMA, 1, 1, 2, 5, 7, "SMA 2-5-7", "9119-FHA", "CEC0002", "2026-12-22 08:03:07"},
    {SMA, 1, 0, 2, 5, 0, "SMA 2-5-0", "9119-FHA", "CEC0002", "2026-12-22 08:03:00"},
    {SMA, 1, 1, 2, 5, 1, "SMA 2-5-1", "9119-FHA", "CEC0002", "2026-12-22 08:03:01"},
    {SMA, 1, 0, 2, 5, 2, "SMA 2-5-2", "9119-FHA", "CEC0002", "2026-12-22 08:03:02"},
    {SMA, 1, 1, 2, 5, 3, "SMA 2-5-3", "9119-FHA", "CEC0002", "2026-12-22 08:03:03"},
};

// What each query delivers from the stored fabric, by device name; "" for no report.
struct expectation_t {
    // The name of the query, then its arguments, separated by blanks. run() splits the text, and
    // an argument with a '*' in it is a type-model and serial, not a number.
    const char* query;
    // In the rows below, 0 goes with delivered data and 4 with a search that found nothing and
    // made a report.
    int result;
    // Compared as a whole vector, so the order of delivery counts as well as the content.
    std::vector<std::string> delivered;
    const char* report;
};

// The last argument of getSMAvpd selects chips in pairs: 1 delivers chips 0, 1, 4 and 5, and 2
// delivers chips 2, 3, 6 and 7. Records come in file order, so frame 2, whose chip 4 was stored
// first, delivers 4, 5, 0, 1. For the same reason getCECmtms names CEC 2 by chip 4 and CEC 1 by
// chip 0.
const expectation_t expected[] = {
    {"getCECmtms", 0, {"1-5-0 9119-FHA*CEC0001", "2-5-4 9119-FHA*CEC0002"}, ""},
    {"getSMAvpd 1 5 1", 0, {"SMA 1-5-0", "SMA 1-5-1", "SMA 1-5-4", "SMA 1-5-5"}, ""},
    {"getSMAvpd 1 5 2", 0, {"SMA 1-5-2", "SMA 1-5-3", "SMA 1-5-6", "SMA 1-5-7"}, ""},
    {"getSMAvpd 2 5 1", 0, {"SMA 2-5-4", "SMA 2-5-5", "SMA 2-5-0", "SMA 2-5-1"}, ""},
    {"getSMAvpd 2 5 2", 0, {"SMA 2-5-6", "SMA 2-5-7", "SMA 2-5-2", "SMA 2-5-3"}, ""},
    {"getSMAvpd 2 5 3", 4, {}, "The specified frame 2, cage 5 is not in the smaTbl"},
    {"getBPAvpdNW 0", 0, {"BPA frame 1"}, ""},
    {"getBPAvpdNW 1", 0, {"BPA frame 2"}, ""},
    {"getBPAvpd 2 0", 0, {"BPA frame 2"}, ""},
    {"getBPAvpd 3 0", 4, {}, "The specified frame 3, cage 0 is not find in the bpaTbl"},
    {"getBPAvpd 9458-100*BPA0001", 0, {"BPA frame 1"}, ""},
    {"getSwitchvpd 1 1", 0, {"Switch frame 1"}, ""},
    {"getSwitchvpd 2", 0, {"Switch frame 2"}, ""},
    {"getSwitchvpdNW 0", 0, {"Switch frame 1"}, ""},
    {"getSwitchvpdNW 1", 0, {"Switch frame 2"}, ""},
    {"getSwitchvpdNW 2", 4, {}, "The specified network 2 is not find in the chassisTable"},
    {"getSwitchvpd 7045-SW4*SW00002", 0, {"Switch frame 2"}, ""},
    {"getSwitchmtms 1", 0, {"7045-SW4*SW00001"}, ""},
    {"getSwitchmtms 2", 0, {"7045-SW4*SW00002"}, ""},
};

// The plane is a parameter of its own because the first pass stores a device under plane 0,
// whatever its row says.
loc_id_t locationOf(const device_t& d, unsigned int plane)
{
    return loc_id_t(d.network, plane, static_cast<unsigned int>(d.type), d.frame, d.cage, d.chip);
}

// The description is the key of the whole test: names() reads it back from a delivered record and
// deviceNamed() finds the row by it. It must therefore reach the FRU unchanged and be unique among
// the devices.
fru_stanza fruNamed(const std::string& name, const char* sn)
{
    fru_stanza fru;
    fru.setDS(name.c_str(), 30);
    fru.setPN("12R3456", 12);
    fru.setSN(sn, 12);
    return fru;
}

// The record of a device as its collector builds it; the first pass knows no plane yet.
smaVPD smaOf(const device_t& d, unsigned int plane, const char* stamp)
{
    smaVPD r = smaRecord(locationOf(d, plane), stamp, mtms(d.tm, d.se));
    r.setSmafru(fruNamed(d.name, "YL10SMA"));
    // The neighbor is the switch chassis of the same frame, which sits in cage 1 on plane 0 in the
    // fabric table.
    r.setNeighborid(loc_id_t(d.network, 0, CHASSIS, d.frame, 1, 0));
    return r;
}

// Only the first BPC carries the bare device name, since names() looks the device up by that one.
// The second gets a suffix, so a mix-up of the two breaks the lookup or the byte comparison.
bpaVPD bpaOf(const device_t& d, unsigned int plane, const char* stamp)
{
    bpaVPD r = bpaRecord(locationOf(d, plane), stamp, mtms(d.tm, d.se));
    r.setBpc1(fruNamed(d.name, "YL10BPC1"));
    r.setBpc2(fruNamed(std::string(d.name) + " BPC 2", "YL10BPC2"));
    return r;
}

// Riser i links chip i mod 8 of its frame's CEC to the same riser of the other frame's switch.
chassisVPD chassisOf(const device_t& d, unsigned int plane, const char* stamp)
{
    chassisVPD r = chassisRecord(locationOf(d, plane), stamp, mtms(d.tm, d.se));
    r.setSWfru(fruNamed(d.name, "YL10SW"));
    r.setDca1(fruNamed("DCA 1", "YL10DCA1"));
    r.setDca2(fruNamed("DCA 2", "YL10DCA2"));
    // Swaps frames 1 and 2, and 1 - d.network below swaps networks 0 and 1. A third frame or
    // network would need another rule here.
    const unsigned int otherFrame = d.frame == 1 ? 2 : 1;
    for (int i = 0; i < 16; ++i) {
        const unsigned int u = static_cast<unsigned int>(i);
        // Frame and index are both in the text, as in "Riser 2-11", so a riser stored in the wrong
        // slot or chassis changes the bytes.
        r.setRiser(fruNamed("Riser " + std::to_string(d.frame) + "-" + std::to_string(i), "YL10RSR"), i);
        // Riser 11 gets chip 11 % 8 = 3 and plane 11 % 2 = 1, which agrees with the row of chip 3.
        // Risers 3 and 11 thus lead to the same chip.
        r.setNeighbor1(loc_id_t(d.network, u % 2, SMA, d.frame, 5, u % 8), i);
        r.setPort1(i, i);
        r.setNeighbor2(loc_id_t(1 - d.network, 0, CHASSIS, otherFrame, 1, 0), i);
        // Port 1 runs from 0 to 15 and port 2 from 16 to 31, so no port number occurs twice in a
        // chassis and swapped ports are noticed.
        r.setPort2(16 + i, i);
    }
    return r;
}

// Compares whole names and returns a reference into the constant table, so the result stays valid
// for the rest of the program.
const device_t& deviceNamed(const std::string& name)
{
    for (const device_t& d : fabric)
        if (name == d.name)
            return d;
    // A record with an unknown name has no row to be compared with. The exception leaves the test
    // body, and googletest counts that as a failure.
    throw std::runtime_error("no device " + name);
}

// Uses the record's own output operator, so the expected dumps follow a change of the print
// format. They check which records are shown and in what order, not the format itself.
template <typename Record>
std::string printed(const Record& r)
{
    std::ostringstream text;
    text << r;
    return text.str();
}

}  // namespace

// Turns the text of an expectation into a call on the store and the delivered records back into
// device names. The overloads of names() let run() treat the record kinds alike, and they do the
// byte comparison on the way, so a list of names that matches also stands for records that were
// checked.
class fabricTest : public storeTest {
protected:
    // Names the delivered records and checks each is the device's record, byte for byte.
    std::vector<std::string> names(const std::list<smaVPD>& list)
    {
        std::vector<std::string> n;
        for (const smaVPD& r : list) {
            n.push_back(r.getSmafru().getDS());
            // The expected record is built anew with the final plane and stamp, so one left over
            // from the first pass fails here although its name is right.
            EXPECT_EQ(scratch::bytesOf(r), scratch::bytesOf(smaOf(deviceNamed(n.back()), deviceNamed(n.back()).plane,
                                                                  deviceNamed(n.back()).stamp)));
        }
        return n;
    }
    std::vector<std::string> names(const std::list<bpaVPD>& list)
    {
        std::vector<std::string> n;
        for (const bpaVPD& r : list) {
            n.push_back(r.getBpc1().getDS());
            const device_t& d = deviceNamed(n.back());
            EXPECT_EQ(scratch::bytesOf(r), scratch::bytesOf(bpaOf(d, d.plane, d.stamp)));
        }
        return n;
    }
    std::vector<std::string> names(const std::list<chassisVPD>& list)
    {
        std::vector<std::string> n;
        for (const chassisVPD& r : list) {
            n.push_back(r.getSWfru().getDS());
            const device_t& d = deviceNamed(n.back());
            EXPECT_EQ(scratch::bytesOf(r), scratch::bytesOf(chassisOf(d, d.plane, d.stamp)));
        }
        return n;
    }
    // These entries have no device name, so their printed form, such as 7045-SW4*SW00001, is
    // compared directly and no record is looked up.
    static std::vector<std::string> names(const std::list<mtms>& list)
    {
        std::vector<std::string> n;
        for (const mtms& m : list)
            n.push_back(printed(m));
        return n;
    }

    // Runs the query that an expectation names; its result and what it delivered.
    std::pair<int, std::vector<std::string>> run(const std::string& query)
    {
        std::istringstream words(query);
        std::string op;
        words >> op;
        std::vector<std::string> args;
        for (std::string a; words >> a;)
            args.push_back(a);
        // A missing argument makes at() throw and a word that is no number makes stoul() throw, so
        // a mistyped expectation fails instead of running with a made-up value.
        const auto number = [&](std::size_t i) { return static_cast<uint>(std::stoul(args.at(i))); };
        std::list<smaVPD> sma;
        std::list<bpaVPD> bpa;
        std::list<chassisVPD> chassis;
        std::list<mtms> mtmsList;
        // A value that no expectation holds, so a query that never ran cannot pass for one that
        // did.
        int rc = -100;
        if (op == "getCECmtms") {
            std::list<loc_id_t> ids;
            rc = db->getCECmtms(ids, mtmsList);
            std::vector<std::string> n;
            auto m = mtmsList.begin();
            for (const loc_id_t& id : ids) {
                // Ids and type-models are paired by position, giving "2-5-4 9119-FHA*CEC0002". A
                // "?" stands in when the second list is shorter, which also keeps the iterator
                // from running past its end.
                n.push_back(std::to_string(id.getFrame()) + "-" + std::to_string(id.getCage()) + "-" +
                            std::to_string(id.getChip()) + " " + (m == mtmsList.end() ? "?" : printed(*m++)));
            }
            // Catches the opposite case, surplus type-models, which the loop over the ids would
            // not see.
            EXPECT_EQ(ids.size(), mtmsList.size());
            return {rc, n};
        }
        // The braces matter: their elements are evaluated from left to right, so the query has
        // filled the list before names() reads it. As arguments of an ordinary function call the
        // two would have no fixed order.
        if (op == "getSMAvpd")
            return {db->getSMAvpd(number(0), number(1), number(2), sma), names(sma)};
        if (op == "getBPAvpdNW")
            return {db->getBPAvpdNW(number(0), bpa), names(bpa)};
        if (op == "getBPAvpd") {
            bpaVPD found;
            // Two arguments are frame and cage, a single one is the type-model and serial.
            rc = args.size() == 2 ? db->getBPAvpd(number(0), number(1), found)
                                  : db->getBPAvpd(mtms(args[0].c_str()), found);
            // Without this check a failed search would hand names() a record that no device
            // matches, and deviceNamed() would throw instead of letting the result code be
            // compared.
            if (rc == 0)
                bpa.push_back(found);
            return {rc, names(bpa)};
        }
        // A lone number is a frame and delivers a list. This case must come before the next one,
        // which would take the "2" of "getSwitchvpd 2" for a type-model and serial.
        if (op == "getSwitchvpd" && args.size() == 1 && args[0].find('*') == std::string::npos)
            return {db->getSwitchvpd(number(0), chassis), names(chassis)};
        if (op == "getSwitchvpd") {
            chassisVPD found;
            rc = args.size() == 2 ? db->getSwitchvpd(number(0), number(1), found)
                                  : db->getSwitchvpd(mtms(args[0].c_str()), found);
            if (rc == 0)
                chassis.push_back(found);
            return {rc, names(chassis)};
        }
        if (op == "getSwitchvpdNW")
            return {db->getSwitchvpdNW(number(0), chassis), names(chassis)};
        if (op == "getSwitchmtms")
            return {db->getSwitchmtms(number(0), mtmsList), names(mtmsList)};
        // ADD_FAILURE does not leave the function, so a value must still be returned.
        ADD_FAILURE() << "no query " << op;
        return {rc, {}};
    }

    // The capture has to exist before showVPD runs, as the dump is printed to cout and not
    // returned.
    std::string dump(table_t table)
    {
        coutCapture out;
        EXPECT_EQ(db->showVPD(table), 0);
        return out.text();
    }
};

TEST_F(fabricTest, storedFabricReadsBackThroughEveryQueryAndDump)
{
    // First pass: every device as first seen, without its plane; second pass, in
    // reverse order: the full records, each replacing its first version in place.
    for (const device_t& d : fabric) {
        // Records of all three kinds are built for each device and only the one that fits its type
        // is passed on. They live until the end of the loop body, so the untyped pointer is valid
        // during the call.
        const smaVPD sma = smaOf(d, 0, "pending");
        const bpaVPD bpa = bpaOf(d, 0, "pending");
        const chassisVPD chassis = chassisOf(d, 0, "pending");
        const void* record = d.type == SMA   ? static_cast<const void*>(&sma)
                             : d.type == BPA ? static_cast<const void*>(&bpa)
                                             : static_cast<const void*>(&chassis);
        ASSERT_EQ(db->putVPD(locationOf(d, 0), record), 0) << d.name;
    }
    // The reverse order tells replacing from appending: were the new records written in order of
    // arrival, the files would end up backwards.
    for (auto d = std::rbegin(fabric); d != std::rend(fabric); ++d) {
        const smaVPD sma = smaOf(*d, d->plane, d->stamp);
        const bpaVPD bpa = bpaOf(*d, d->plane, d->stamp);
        const chassisVPD chassis = chassisOf(*d, d->plane, d->stamp);
        const void* record = d->type == SMA   ? static_cast<const void*>(&sma)
                             : d->type == BPA ? static_cast<const void*>(&bpa)
                                              : static_cast<const void*>(&chassis);
        // The id may differ from that of the first pass. SMA 1-5-1 was stored under plane 0 and
        // now comes with plane 1, yet it must replace its record, or the SMA file would hold more
        // than 16.
        ASSERT_EQ(db->putVPD(locationOf(*d, d->plane), record), 0) << d->name;
    }
    expectNoReport();

    // Each table file holds its devices' records in the order of the fabric table.
    std::vector<bytes_t> smaFile, bpaFile, chassisFile;
    // A dump is a heading line followed by each record and a line break.
    std::string smaDump = "show SMA table:\n", bpaDump = "show BPA table:\n", chassisDump = "show chassis table:\n";
    for (const device_t& d : fabric) {
        if (d.type == SMA) {
            smaFile.push_back(scratch::bytesOf(smaOf(d, d.plane, d.stamp)));
            smaDump += printed(smaOf(d, d.plane, d.stamp)) + "\n";
        } else if (d.type == BPA) {
            bpaFile.push_back(scratch::bytesOf(bpaOf(d, d.plane, d.stamp)));
            bpaDump += printed(bpaOf(d, d.plane, d.stamp)) + "\n";
        } else {
            chassisFile.push_back(scratch::bytesOf(chassisOf(d, d.plane, d.stamp)));
            chassisDump += printed(chassisOf(d, d.plane, d.stamp)) + "\n";
        }
    }
    // Compares the complete files, so a leftover record, a gap or any other extra byte fails too.
    EXPECT_EQ(scratch::readFile(scratch::SMA_FILE), scratch::concat(smaFile));
    EXPECT_EQ(scratch::readFile(scratch::BPA_FILE), scratch::concat(bpaFile));
    EXPECT_EQ(scratch::readFile(scratch::CHASSIS_FILE), scratch::concat(chassisFile));

    reopenReadOnly();
    for (const expectation_t& e : expected) {
        SCOPED_TRACE(e.query);
        // Reports of an earlier query would otherwise be counted against this one.
        trace.clear();
        const auto got = run(e.query);
        EXPECT_EQ(got.first, e.result);
        EXPECT_EQ(got.second, e.delivered);
        // The report must carry the name of the query, so the text is cut at its first blank:
        // "getBPAvpd 3 0" becomes "getBPAvpd".
        if (*e.report == '\0')
            expectNoReport();
        else
            expectOneReport(TRACE_NOTIFY, std::string(e.query).substr(0, std::string(e.query).find(' ')), 0, e.report);
    }

    struct stat st;
    ASSERT_EQ(stat(scratch::path(scratch::SMA_FILE).c_str(), &st), 0);
    time_t cec_time = 0;
    EXPECT_EQ(db->getCECtimestamp(cec_time), 0);
    // The time stamp of the CEC data is the modification time of the SMA table file, not one of
    // the stamps within the records.
    EXPECT_EQ(cec_time, st.st_mtime);

    trace.clear();
    EXPECT_EQ(dump(SMA_TABLE), smaDump);
    EXPECT_EQ(dump(BPA_TABLE), bpaDump);
    EXPECT_EQ(dump(CHASSIS_TABLE), chassisDump);
    expectNoReport();
}
