/*
 * Reads the sample inventory as one string and writes test documents beside the data directory,
 * named after it.
 */
#include "toolFixture.h"

#include <fstream>

std::string sampleText()
{
    return scratch::fileText(VPD_SAMPLE_FABRIC);
}

std::string inputFile(const std::string& name, const std::string& content)
{
    const std::string path = scratch::dataDir() + "-" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}
