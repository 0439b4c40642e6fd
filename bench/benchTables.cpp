/*
 * Builds the records of the three tables from their index alone and writes them to the table files
 * as raw bytes. locationOf gives a record its place, the three record functions fill in the rest,
 * makeRecord copies the result out, and writeTable strings the copies together in chunks.
 * tableHolds remembers how many generated records each file has, which lets ensureTable skip a
 * rewrite. prepareDataDir has to run before the other table functions, and code that alters a file
 * by another way has to report it through tableChanged or tablesEmptied.
 */
#include "benchTables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "benchSupport.h"

// The tables by their index: switch chassis, BPA and SMA, in this order.
const tableKind_t& SMA_KIND = vpdTableAt(2);
const tableKind_t& BPA_KIND = vpdTableAt(1);
const tableKind_t& CHASSIS_KIND = vpdTableAt(0);

namespace {

// What each table file holds, as far as the benchmarks wrote it: a record count, or -1.
std::map<const tableKind_t*, std::int64_t> tableHolds;

unsigned int u(std::int64_t v)
{
    return static_cast<unsigned int>(v);
}

// The remainder keeps the number at eight digits, so the serial fits its buffer: i = 42 gives
// YL00000042. All parts of one record carry the same serial.
fru_stanza fruOf(const char* description, std::int64_t i)
{
    char serial[16];
    std::snprintf(serial, sizeof serial, "YL%08lld", static_cast<long long>(i % 100000000));
    return fru_stanza(description, "00P4321", "H12345", "00P4322", serial, "28E4", "YL1021000123");
}

mtms mtmsOf(const char* typeModel, std::int64_t i)
{
    char serial[16];
    std::snprintf(serial, sizeof serial, "%07lld", static_cast<long long>(i % 10000000));
    return mtms(typeModel, serial);
}

const char TIMESTAMP[] = "Wed May  1 12:00:00 2024";

}  // namespace

// Kinds are told apart by address, here and in the functions below, so callers must pass the
// references themselves: a copy of the SMA kind would be placed as a chassis.
loc_id_t locationOf(const tableKind_t& kind, std::int64_t i)
{
    if (&kind == &SMA_KIND) {
        // For i = 2051 the CEC is 256, which gives frame 2, network 2, cage 0 and chip 3. A
        // million records reach frame 489, still below MISSING_FRAME.
        const std::int64_t cec = i / 8;
        const unsigned int frame = 1 + u(cec / 256);
        return loc_id_t(frame % 4, u(i % 2), SMA, frame, u(cec % 256), u(i % 8));
    }
    // For i = 100 this gives frame 4, network 0 and cage 4. The largest table, 100,000 records,
    // ends in frame 3125, also below MISSING_FRAME.
    const unsigned int frame = 1 + u(i / 32);
    return loc_id_t(frame % 4, 0, &kind == &BPA_KIND ? BPA : CHASSIS, frame, u(i % 32), 0);
}

smaVPD smaRecord(std::int64_t i)
{
    smaVPD r;
    r.setLocid(locationOf(SMA_KIND, i));
    r.setSmafru(fruOf("SMA adapter", i));
    r.setCECmtms(mtmsOf("9125F2A", i / 8));
    // Flipping the lowest bit pairs the records: 6 names 7 and 7 names 6, both in the same CEC.
    r.setNeighborid(locationOf(SMA_KIND, i ^ 1));
    r.setTimestamp(TIMESTAMP);
    return r;
}

bpaVPD bpaRecord(std::int64_t i)
{
    bpaVPD r;
    r.setLocid(locationOf(BPA_KIND, i));
    r.setTimestamp(TIMESTAMP);
    r.setMtms(mtmsOf("9458100", i));
    r.setBpc1(fruOf("BPC", i));
    r.setBpc2(fruOf("BPC", i));
    for (int unit = 0; unit < bpaVPD::UNITS; ++unit) {
        r.setBpr1(fruOf("BPR", i), unit);
        r.setBpd1(fruOf("BPD", i), unit);
        r.setBpr2(fruOf("BPR", i), unit);
        r.setBpd2(fruOf("BPD", i), unit);
    }
    return r;
}

chassisVPD chassisRecord(std::int64_t i)
{
    chassisVPD r;
    r.setLocid(locationOf(CHASSIS_KIND, i));
    r.setSWmtms(mtmsOf("7045SW4", i));
    r.setSWfru(fruOf("Switch chassis", i));
    r.setDca1(fruOf("DCA", i));
    r.setDca2(fruOf("DCA", i));
    for (int riser = 0; riser < chassisVPD::RISERS; ++riser) {
        r.setRiser(fruOf("Riser card", i), riser);
        // Chassis 2 names SMA records 35 and 36 on riser 3, and 36 again as the first neighbor of
        // riser 4. The indexes are not held to the size of the SMA table, so a neighbor may have
        // no record there.
        r.setNeighbor1(locationOf(SMA_KIND, i * 16 + riser), riser);
        r.setPort1(riser, riser);
        r.setNeighbor2(locationOf(SMA_KIND, i * 16 + riser + 1), riser);
        r.setPort2(riser + 16, riser);
    }
    r.setTimestamp(TIMESTAMP);
    return r;
}

// The copy is sizeof r bytes long while writeTable steps by recordSize, so the two must agree for
// each kind. Copying by memcpy lets out have any alignment.
void makeRecord(const tableKind_t& kind, std::int64_t i, void* out)
{
    if (&kind == &SMA_KIND) {
        const smaVPD r = smaRecord(i);
        std::memcpy(out, &r, sizeof r);
    } else if (&kind == &BPA_KIND) {
        const bpaVPD r = bpaRecord(i);
        std::memcpy(out, &r, sizeof r);
    } else {
        const chassisVPD r = chassisRecord(i);
        std::memcpy(out, &r, sizeof r);
    }
}

std::string dataDir()
{
    return vpdDataDir();
}

std::string tablePath(const tableKind_t& kind)
{
    return kind.path;
}

std::vector<std::int64_t> tableSizes(const tableKind_t& kind)
{
    if (&kind == &SMA_KIND)
        return {1000, 10000, 100000, 1000000};
    return {1000, 10000, 100000};
}

std::string benchName(const char* group, const tableKind_t& kind, const std::string& operation, std::int64_t n)
{
    return std::string(group) + "/" + kind.kind + "/" + operation + "/" + std::to_string(n);
}

// std::exit does not unwind the stack: destructors of the callers' local objects do not run.
void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "vpd_bench: %s\n", what);
    std::exit(2);
}

double fullScanSeconds(vpdDB& db, const tableKind_t& kind)
{
    int rc;
    const instant_t start = now();
    if (&kind == &SMA_KIND) {
        std::list<smaVPD> found;
        rc = db.getSMAvpd(MISSING_FRAME, 0, 1, found);
    } else if (&kind == &BPA_KIND) {
        std::list<bpaVPD> found;
        rc = db.getBPAvpdNW(MISSING_NETWORK, found);
    } else {
        std::list<chassisVPD> found;
        rc = db.getSwitchvpdNW(MISSING_NETWORK, found);
    }
    const double seconds = secondsSince(start);
    // Checked after the clock has stopped. Any result but 4 ends the program, so a scan that
    // stopped early at a match is not used as a reference.
    require(rc == 4, "the store's scan of the whole table found a record that is not there");
    return seconds;
}

void prepareDataDir()
{
    // A directory left by an earlier run is fine; any other failure ends the program.
    require(mkdir(dataDir().c_str(), 0755) == 0 || errno == EEXIST, "cannot make the data directory");
    // A fresh store makes the change file beside the tables, as a collector's would.
    {
        const vpdDB fresh;
    }
    for (const tableKind_t* kind : {&SMA_KIND, &BPA_KIND, &CHASSIS_KIND}) {
        // Opened without O_TRUNC, so records from an earlier run stay in the file.
        const int fd = open(tablePath(*kind).c_str(), O_WRONLY | O_CREAT, 0644);
        require(fd >= 0, "cannot create a table file");
        close(fd);
        // The old content is unknown, and -1 equals no record count, so the first ensureTable
        // writes the file. A missing map entry would read as 0 and pass for an empty table.
        tableHolds[kind] = -1;
    }
}

void writeTable(const tableKind_t& kind, std::int64_t n)
{
    const int fd = open(tablePath(kind).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    require(fd >= 0, "cannot write a table file");
    const std::int64_t perChunk = 1024;
    std::vector<char> chunk(static_cast<std::size_t>(perChunk) * kind.recordSize);
    for (std::int64_t first = 0; first < n; first += perChunk) {
        // The last chunk may be smaller: 10,000 records make nine chunks of 1,024 and one of 784.
        // With n = 0 the loop does not run and the file is left empty.
        const std::int64_t count = n - first < perChunk ? n - first : perChunk;
        for (std::int64_t k = 0; k < count; ++k)
            makeRecord(kind, first + k, chunk.data() + static_cast<std::size_t>(k) * kind.recordSize);
        const std::size_t bytes = static_cast<std::size_t>(count) * kind.recordSize;
        require(write(fd, chunk.data(), bytes) == static_cast<ssize_t>(bytes), "short write of a table file");
    }
    // Some file systems report a failed write only at close.
    require(close(fd) == 0, "cannot close a table file");
    tableHolds[&kind] = n;
}

void ensureTable(const tableKind_t& kind, std::int64_t n)
{
    if (tableHolds[&kind] != n)
        writeTable(kind, n);
}

// Leaves tableHolds as it was. The remembered count therefore still fits only when the cut brings
// the table back to the records it was written with.
void truncateTable(const tableKind_t& kind, std::int64_t n)
{
    require(truncate(tablePath(kind).c_str(), static_cast<off_t>(n * static_cast<std::int64_t>(kind.recordSize))) == 0,
            "cannot cut a table file");
}

// Reaches only the kinds already in the map, which prepareDataDir puts there.
void tablesEmptied()
{
    for (auto& entry : tableHolds)
        entry.second = 0;
}

void tableChanged(const tableKind_t& kind)
{
    tableHolds[&kind] = -1;
}
