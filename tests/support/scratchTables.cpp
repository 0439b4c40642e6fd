/*
 * Handles the files of the test store's data directory as whole byte sequences. Bare file names go
 * through path(), which puts the data directory in front; namesIn() and fileText() take a full
 * path instead, and sourceData() looks in the golden data folder. A read through readPath() throws
 * when the file cannot be opened, whereas fileText() and namesIn() give an empty result.
 */
#include "scratchTables.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace scratch {

std::string dataDir()
{
    return VPD_TEST_DATA_DIR;
}

std::string path(const std::string& file)
{
    return dataDir() + "/" + file;
}

void removeDataDir()
{
    const std::string command = "rm -rf '" + dataDir() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot remove " + dataDir());
}

// The removal also succeeds when there is no directory yet, since rm -rf accepts a missing path.
// mkdir makes one level only, so the parent must exist.
void resetDataDir()
{
    removeDataDir();
    if (mkdir(dataDir().c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + dataDir());
}

bool exists(const std::string& file)
{
    struct stat st;
    return stat(path(file).c_str(), &st) == 0;
}

static bytes_t readPath(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    // Stream buffer iterators take the bytes unformatted; formatted extraction would skip those
    // that look like white space.
    return bytes_t(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes_t readFile(const std::string& file)
{
    return readPath(path(file));
}

std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    // readdir gives names in no set order; sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

snapshot_t dataDirSnapshot()
{
    snapshot_t files;
    for (const std::string& name : namesIn(dataDir()))
        if (name != CHANGE_FILE)
            files[name] = readFile(name);
    return files;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& file, const bytes_t& content)
{
    std::ofstream out(path(file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file);
}

bytes_t concat(const std::vector<bytes_t>& parts)
{
    bytes_t all;
    for (const bytes_t& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

bytes_t sourceData(const std::string& file)
{
    return readPath(std::string(VPD_TEST_SOURCE_DATA) + "/" + file);
}

}  // namespace scratch
