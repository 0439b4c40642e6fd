// What the tests of vpdtool share: the sample's text, documents written beside
// the data directory, and a fixture that loads the sample fabric.
#ifndef TOOLFIXTURE_H
#define TOOLFIXTURE_H

#include <string>

#include "scratchTables.h"
#include "toolRunner.h"

#ifndef VPD_SAMPLE_FABRIC
#error "VPD_SAMPLE_FABRIC, the sample inventory, is set by the build"
#endif

std::string sampleText();

// Writes a document into the build tree, outside the data directory, and returns its path.
std::string inputFile(const std::string& name, const std::string& content);

class vpdtoolTest : public scratchTest {
protected:
    void loadSample()
    {
        const toolRun_t run = runTool({"load", VPD_SAMPLE_FABRIC});
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

#endif
