// vpdtool: the command-line tool over the VPD store of the switch fabric.
#include "commandLine.h"
#include "stderrTrace.h"

int main(int argc, char** argv)
{
    vpdtool::installStderrTrace();
    return vpdtool::runCommandLine(argc, argv);
}
