// vpdtool: the command-line tool over the VPD store of the switch fabric.
#include "commandLine.h"
#include "output/checkedOutput.h"
#include "stderrTrace.h"

int main(int argc, char** argv)
{
    vpdtool::installStderrTrace();
    vpdtool::checkedStdout out;
    const int status = vpdtool::runCommandLine(argc, argv);
    return out.finish(status);
}
