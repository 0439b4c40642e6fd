#include "toolFixture.h"

#include <dirent.h>
#include <fstream>
#include <sstream>

snapshot_t dataDirSnapshot()
{
    snapshot_t files;
    DIR* dir = opendir(scratch::dataDir().c_str());
    if (dir == nullptr)
        return files;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            files[name] = scratch::readFile(name);
    }
    closedir(dir);
    return files;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string sampleText()
{
    return fileText(VPD_SAMPLE_FABRIC);
}

std::string inputFile(const std::string& name, const std::string& content)
{
    const std::string path = scratch::dataDir() + "-" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}
