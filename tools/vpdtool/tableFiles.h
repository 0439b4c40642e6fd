// The three table files of the store, as vpdtool reads them itself (check and
// export): whole records of fixed size, back to back, opened for reading only.
#ifndef VPDTOOL_TABLEFILES_H
#define VPDTOOL_TABLEFILES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "locid.h"
#include "vpdDB.h"

namespace vpdtool {

// One table: its name in vpdtool's commands and JSON documents, its file, its
// record size, the location type of its records and its showVPD value.
struct tableInfo_t {
    const char* kind;  // "chassis", "bpa", "sma"
    const char* file;  // "chassis_vpd.db", ...
    std::size_t recordSize;
    dev_type_t type;
    table_t table;
};

// In the order in which the store opens them: switch chassis, BPA, SMA.
extern const tableInfo_t CHASSIS_TABLE_INFO;
extern const tableInfo_t BPA_TABLE_INFO;
extern const tableInfo_t SMA_TABLE_INFO;
extern const tableInfo_t* const ALL_TABLES[3];

// The data directory compiled into the library that vpdtool links.
std::string dataDir();
std::string tablePath(const tableInfo_t& table);

// Reads one table file from its first record on; never writes it.
class tableFileReader {
public:
    explicit tableFileReader(const std::string& path);
    ~tableFileReader();
    tableFileReader(const tableFileReader&) = delete;
    tableFileReader& operator=(const tableFileReader&) = delete;

    // False when the file cannot be opened or is no regular file; error() says why.
    bool isOpen() const { return fd >= 0; }
    const std::string& error() const { return why; }
    std::uint64_t size() const { return fileSize; }

    // Reads the next whole record. False at the end of the file (a stray tail of
    // fewer bytes is no record) and after a read error, which error() then names.
    bool readRecord(void* record, std::size_t recordSize);
    bool readFailed() const { return failed; }

private:
    int fd;
    std::uint64_t fileSize;
    std::uint64_t position;
    bool failed;
    std::string why;
};

}  // namespace vpdtool

#endif
