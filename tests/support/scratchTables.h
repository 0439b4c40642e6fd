// The scratch data directory of the test store and its table files, read and
// written as raw bytes, so that tests see exactly what is on file.
#ifndef SCRATCHTABLES_H
#define SCRATCHTABLES_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "traceRecorder.h"

typedef std::vector<unsigned char> bytes_t;
// Files by name, with their bytes.
typedef std::map<std::string, bytes_t> snapshot_t;

namespace scratch {

const char* const SMA_FILE = "sma_vpd.db";
const char* const BPA_FILE = "bpa_vpd.db";
const char* const CHASSIS_FILE = "chassis_vpd.db";
// The change counters beside the tables, which writers make and keep.
const char* const CHANGE_FILE = "vpd_tables.seq";

std::string dataDir();
std::string path(const std::string& file);
// Removes the data directory and everything in it, then makes it anew, empty.
void resetDataDir();
// Removes the data directory and everything in it.
void removeDataDir();
bool exists(const std::string& file);
bytes_t readFile(const std::string& file);
// The names in a directory other than "." and "..", sorted; none when it cannot be read.
std::vector<std::string> namesIn(const std::string& directory);
// Every file of the data directory with its bytes: what a test compares to find
// a changed table, a lost ".old" or a leftover of a replacement. The change file
// is left out: its counters count stores, not records.
snapshot_t dataDirSnapshot();
// The whole of any file, by its path; "" when it cannot be read.
std::string fileText(const std::string& path);
void writeFile(const std::string& file, const bytes_t& content);
// The bytes of any object, as they would stand in a table file.
template <typename T>
bytes_t bytesOf(const T& object)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&object);
    return bytes_t(p, p + sizeof(T));
}
// The bytes of each object of a list, in its order.
template <typename List>
std::vector<bytes_t> bytesOfEach(const List& objects)
{
    std::vector<bytes_t> all;
    for (const auto& object : objects)
        all.push_back(bytesOf(object));
    return all;
}
bytes_t concat(const std::vector<bytes_t>& parts);
// A golden file of the tests' data folder.
bytes_t sourceData(const std::string& file);

}  // namespace scratch

// A fixture with an empty data directory and a trace recorder.
class scratchTest : public ::testing::Test {
protected:
    void SetUp() override { scratch::resetDataDir(); }
    traceRecorder trace;
};

#endif
