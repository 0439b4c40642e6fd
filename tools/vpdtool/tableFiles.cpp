/*
 * Describes the three table files and reads them record by record. The constructor opens and
 * examines a file once; readRecord then hands out consecutive records from a position the reader
 * keeps itself, until the end of the file or the first error. Failures are kept as text for the
 * caller to fetch, not thrown.
 */
#include "tableFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bpaVPD.h"
#include "chassisVPD.h"
#include "smaVPD.h"

#ifndef VPD_DATA_DIR
#error "VPD_DATA_DIR, the data directory of the library that vpdtool links, is set by the build"
#endif

namespace vpdtool {

const tableInfo_t CHASSIS_TABLE_INFO = {"chassis", "chassis_vpd.db", sizeof(chassisVPD), CHASSIS, CHASSIS_TABLE};
const tableInfo_t BPA_TABLE_INFO = {"bpa", "bpa_vpd.db", sizeof(bpaVPD), BPA, BPA_TABLE};
const tableInfo_t SMA_TABLE_INFO = {"sma", "sma_vpd.db", sizeof(smaVPD), SMA, SMA_TABLE};
const tableInfo_t* const ALL_TABLES[3] = {&CHASSIS_TABLE_INFO, &BPA_TABLE_INFO, &SMA_TABLE_INFO};

std::string dataDir()
{
    return VPD_DATA_DIR;
}

std::string tablePath(const tableInfo_t& table)
{
    return dataDir() + "/" + table.file;
}

tableFileReader::tableFileReader(const std::string& path) : fd(-1), fileSize(0), position(0), failed(false)
{
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) {
        why = std::strerror(errno);
        return;
    }
    struct stat st;
    if (::fstat(opened, &st) != 0) {
        // The reason is taken before close, which may change errno.
        why = std::strerror(errno);
        ::close(opened);
        return;
    }
    // Opening a directory for reading succeeds, so the kind of file has to be tested separately.
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a directory" : "is no regular file";
        ::close(opened);
        return;
    }
    // Set only once every check has passed; until then fd stays -1, so the destructor does not
    // close the descriptor again.
    fd = opened;
    fileSize = static_cast<std::uint64_t>(st.st_size);
}

tableFileReader::~tableFileReader()
{
    if (fd >= 0)
        ::close(fd);
}

bool tableFileReader::readRecord(void* record, std::size_t recordSize)
{
    if (fd < 0 || failed)
        return false;
    char* into = static_cast<char*>(record);
    std::size_t got = 0;
    while (got < recordSize) {
        // pread may deliver fewer bytes than asked, so the loop continues behind those already
        // got; position moves only after a whole record.
        const ssize_t n = ::pread(fd, into + got, recordSize - got, static_cast<off_t>(position + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            why = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return false;  // the end of the file: what was read is a stray tail
        got += static_cast<std::size_t>(n);
    }
    position += recordSize;
    return true;
}

}  // namespace vpdtool
