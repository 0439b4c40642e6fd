// Fuzz target for the table files. An input is
//   byte 0       the table: 0 SMA, 1 BPA, 2 switch chassis (the value modulo 3)
//   bytes 1 to 4 a location word, little-endian, for one store
//   the rest     the table file
// The file is written as that table of a fresh store; then every query of the
// table runs with keys taken from the location and from the file's first record,
// the table is dumped, one record is stored, and the file must afterwards hold
// exactly what the store promises: the first record of the location replaced in
// place, or the record right behind the last whole record. A read-only store then
// reads the table again and must deliver the stored record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <list>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "vpdDB.h"
#include "vpdTables.h"

namespace {

typedef std::vector<unsigned char> bytes_t;

// The tables in the order in which the input's first byte names them.
const table_t INPUT_TABLES[3] = {SMA_TABLE, BPA_TABLE, CHASSIS_TABLE};

// Takes the dump and throws it away, so that the printers run at full length.
class discardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

[[noreturn]] void broken(const char* promise)
{
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

std::uint32_t wordAt(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void writeWhole(const char* path, const unsigned char* data, std::size_t size)
{
    const int fd = ::open(path, O_WRONLY | O_TRUNC);
    if (fd < 0)
        broken("the table file of the fresh store can be written");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0)
            broken("the table file takes the input");
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

bytes_t readWhole(const char* path)
{
    bytes_t bytes;
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        broken("the table file can be read");
    unsigned char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    ::close(fd);
    return bytes;
}

template <typename Record>
Record recordOf(const unsigned char* bytes)
{
    Record r;
    std::memcpy(static_cast<void*>(&r), bytes, sizeof r);
    return r;
}

template <typename Record>
bool listHolds(const std::list<Record>& list, const bytes_t& record)
{
    for (const Record& r : list)
        if (std::memcmp(&r, record.data(), sizeof r) == 0)
            return true;
    return false;
}

// Every query of the table, with keys from the location and from a sample record.
void queryAll(vpdDB& db, const vpdTableInfo_t& t, loc_id_t where, const unsigned char* sample)
{
    const loc_id_t found(wordAt(sample));
    const unsigned int frames[] = {where.getFrame(), found.getFrame(), 4096};
    const unsigned int cages[] = {where.getCage(), found.getCage(), 256};
    if (t.type == SMA) {
        std::list<loc_id_t> ids;
        std::list<mtms> cecs;
        db.getCECmtms(ids, cecs);
        for (unsigned int i = 0; i < 3; ++i)
            for (unsigned int adapter = 0; adapter <= 3; ++adapter) {
                std::list<smaVPD> list;
                db.getSMAvpd(frames[i], cages[i], adapter, list);
            }
        time_t when = 0;
        db.getCECtimestamp(when);
    } else if (t.type == BPA) {
        for (unsigned int network : {where.getNetwork(), found.getNetwork(), 8u}) {
            std::list<bpaVPD> list;
            db.getBPAvpdNW(network, list);
        }
        for (unsigned int i = 0; i < 3; ++i) {
            bpaVPD r;
            db.getBPAvpd(frames[i], cages[i], r);
        }
        bpaVPD r;
        db.getBPAvpd(recordOf<bpaVPD>(sample).getMtms(), r);
    } else {
        for (unsigned int network : {where.getNetwork(), found.getNetwork(), 8u}) {
            std::list<chassisVPD> list;
            db.getSwitchvpdNW(network, list);
        }
        for (unsigned int i = 0; i < 3; ++i) {
            std::list<chassisVPD> list;
            db.getSwitchvpd(frames[i], list);
            std::list<mtms> mtmsList;
            db.getSwitchmtms(frames[i], mtmsList);
            chassisVPD r;
            db.getSwitchvpd(frames[i], cages[i], r);
        }
        chassisVPD r;
        db.getSwitchvpd(recordOf<chassisVPD>(sample).getSWmtms(), r);
    }
    discardBuffer discard;
    std::streambuf* const previous = std::cout.rdbuf(&discard);
    db.showVPD(t.table);
    std::cout.rdbuf(previous);
}

// The stored record must come back from a list query of a read-only store.
bool readBack(const vpdTableInfo_t& t, loc_id_t where, const bytes_t& record)
{
    vpdDB reader(0);
    if (t.type == SMA) {
        std::list<smaVPD> list;
        reader.getSMAvpd(where.getFrame(), where.getCage(), where.getChip() % 4 < 2 ? 1 : 2, list);
        return listHolds(list, record);
    }
    if (t.type == BPA) {
        std::list<bpaVPD> list;
        reader.getBPAvpdNW(where.getNetwork(), list);
        return listHolds(list, record);
    }
    std::list<chassisVPD> list;
    reader.getSwitchvpdNW(where.getNetwork(), list);
    return listHolds(list, record);
}

vpdDB* freshStore()
{
    static vpdDB* store = nullptr;
    if (store == nullptr) {
        ::mkdir(vpdDataDir(), 0755);
        store = new vpdDB();
    }
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const vpdTableInfo_t& t = *vpdTableOf(INPUT_TABLES[data[0] % 3]);
    loc_id_t where(wordAt(data + 1));
    where.setType(static_cast<unsigned int>(t.type));
    if (t.keyHasChip)
        where.setChip(where.getChip() % 8);  // a chip of one of the two adapters, so it can be read back
    const unsigned char* file = data + 5;
    const std::size_t fileSize = size - 5;

    vpdDB& db = *freshStore();
    for (const vpdTableInfo_t& other : vpdAllTables())
        writeWhole(other.path, nullptr, 0);
    writeWhole(t.path, file, fileSize);

    const std::size_t recordSize = t.recordSize;
    bytes_t sample(recordSize, 0);
    std::memcpy(sample.data(), file, fileSize < recordSize ? fileSize : recordSize);
    queryAll(db, t, where, sample.data());

    // The record to store: the sample's bytes under the location's word.
    bytes_t record = sample;
    const std::uint32_t word = where.toInt();
    std::memcpy(record.data(), &word, sizeof word);
    const std::size_t whole = fileSize / recordSize;
    std::size_t first = whole;
    for (std::size_t i = 0; i < whole && first == whole; ++i)
        if (vpdRecordKey(t, wordAt(file + i * recordSize)) == vpdRecordKey(t, where))
            first = i;
    bytes_t expected(file, file + fileSize);
    if (first == whole)
        expected.resize(whole * recordSize + recordSize);
    std::memcpy(expected.data() + first * recordSize, record.data(), recordSize);

    if (db.putVPD(where, record.data()) != 0)
        broken("a store into a writable table returns 0");
    if (readWhole(t.path) != expected)
        broken("a store replaces the first record of its location in place or lands behind the last whole record");
    queryAll(db, t, where, record.data());
    if (!readBack(t, where, record))
        broken("a read-only store delivers the stored record");
    return 0;
}
