// Output that could not be written: standard output on a full device, into a
// file past the size limit, or into a pipe that nobody reads, and the backup
// file of export -o, which is replaced whole or left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "toolFixture.h"

namespace {

const std::string NO_SPACE = "vpdtool: standard output: No space left on device; the output is not complete\n";
const std::string BROKEN_PIPE = "vpdtool: standard output: Broken pipe; the output is not complete\n";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string outputDir()
{
    const std::string dir = scratch::dataDir() + "-out";
    mkdir(dir.c_str(), 0755);
    for (const std::string& name : scratch::namesIn(dir))
        std::remove((dir + "/" + name).c_str());
    return dir;
}

TEST_F(vpdtoolTest, everySubcommandWhoseOutputIsCutSaysSoAndExitsFour)
{
    loadSample();
    const std::vector<std::vector<std::string>> commands = {
        {"export"},
        {"show", "all"},
        {"check"},
        {"cecs", "--json"},
        {"sma-adapter", "1", "2", "1", "--json"},
        {"switch-mtms", "2"},
        {"timestamp", "--json"},
        {"--help"},
        {"-V"},
    };
    for (const auto& args : commands) {
        toolOptions_t full;
        full.outputFile = "/dev/full";
        const toolRun_t onFull = runTool(args, full);
        EXPECT_EQ(onFull.status, 4) << args[0] << onFull.err;
        EXPECT_TRUE(endsWith(onFull.err, NO_SPACE)) << args[0] << "\n" << onFull.err;

        toolOptions_t unread;
        unread.closedOutput = true;
        const toolRun_t onPipe = runTool(args, unread);
        EXPECT_EQ(onPipe.status, 4) << args[0] << onPipe.err;
        EXPECT_TRUE(endsWith(onPipe.err, BROKEN_PIPE)) << args[0] << "\n" << onPipe.err;
    }
}

TEST_F(vpdtoolTest, aFindingIsReportedBesideAFailedOutput)
{
    // A query that finds nothing prints its empty result: its status becomes that of the output.
    loadSample();
    toolOptions_t full;
    full.outputFile = "/dev/full";
    const toolRun_t run = runTool({"bpa-by-network", "5", "--json"}, full);
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("is not find in the bpaTbl"), std::string::npos) << run.err;
    EXPECT_TRUE(endsWith(run.err, NO_SPACE)) << run.err;
    // A usage error keeps its status.
    EXPECT_EQ(runTool({"bogus"}, full).status, 2);
}

TEST_F(vpdtoolTest, anExportCutByTheFileSizeLimitExitsFour)
{
    loadSample();
    const std::string file = outputDir() + "/cut.json";
    toolOptions_t limited;
    limited.outputFile = file;
    limited.fileSizeLimit = 10000;
    const toolRun_t run = runTool({"export"}, limited);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "vpdtool: standard output: File too large; the output is not complete\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 10000);  // the cut document that the status warns of
}

TEST_F(vpdtoolTest, exportToAFileWritesTheWholeDocumentAndNothingElse)
{
    loadSample();
    const std::string dir = outputDir();
    const std::string file = dir + "/fabric.json";
    const toolRun_t run = runTool({"export", "-o", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(scratch::fileText(file), sampleText());
    EXPECT_EQ(scratch::namesIn(dir), std::vector<std::string>{"fabric.json"});
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // as a new file under the tests' umask of 022
}

TEST_F(vpdtoolTest, aFailedExportToAFileLeavesThePreviousBackupWhole)
{
    loadSample();
    const std::string dir = outputDir();
    const std::string file = dir + "/fabric.json";
    const std::string previous = "{\"the previous backup\": []}\n";
    {
        std::ofstream(file) << previous;
    }

    toolOptions_t limited;
    limited.fileSizeLimit = 10000;  // the document is over 100,000 bytes
    const toolRun_t full = runTool({"export", "--output", file}, limited);
    EXPECT_EQ(full.status, 4);
    EXPECT_EQ(full.err.rfind("vpdtool: export: cannot write " + dir + "/.fabric.json.", 0), 0u) << full.err;
    EXPECT_TRUE(endsWith(full.err, ": File too large; " + file + " is left as it was\n")) << full.err;
    EXPECT_EQ(scratch::fileText(file), previous);
    EXPECT_EQ(scratch::namesIn(dir), std::vector<std::string>{"fabric.json"});

    const toolRun_t missing = runTool({"export", "-o", dir + "/no/such/dir/fabric.json"});
    EXPECT_EQ(missing.status, 4);
    EXPECT_EQ(missing.err, "vpdtool: export: cannot make a temporary file in " + dir +
                               "/no/such/dir: No such file or directory; " + dir +
                               "/no/such/dir/fabric.json is left as it was\n");

    // A directory under the name is not replaced by the backup.
    const toolRun_t onDirectory = runTool({"export", "-o", dir});
    EXPECT_EQ(onDirectory.status, 4);
    EXPECT_NE(onDirectory.err.find("Is a directory; " + dir + " is left as it was\n"), std::string::npos)
        << onDirectory.err;
    EXPECT_EQ(scratch::namesIn(dir), std::vector<std::string>{"fabric.json"});
}

}  // namespace

// Output goes where it is sent: a regular file keeps its mode and owner, a
// symlink's target is written, a device or a FIFO is written into and never
// replaced, "-" is standard output and an empty name is a usage error.
TEST_F(vpdtoolTest, anOutputFileIsWrittenWhereItsNamePoints)
{
    loadSample();
    const std::string dir = outputDir();
    const std::string file = dir + "/fabric.json";
    {
        std::ofstream(file) << "old";
    }
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(runTool({"export", "-o", file}).status, 0);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(scratch::fileText(file), sampleText());

    // Through a symlink, relative to its directory: the target is written, the link stays.
    const std::string link = dir + "/latest.json";
    ASSERT_EQ(symlink("fabric.json", link.c_str()), 0);
    {
        std::ofstream(file) << "old";
    }
    ASSERT_EQ(runTool({"export", "-o", link}).status, 0);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(scratch::fileText(file), sampleText());
    EXPECT_EQ(scratch::namesIn(dir), (std::vector<std::string>{"fabric.json", "latest.json"}));

    // A FIFO hands the document to its reader; it is no file to replace.
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string read;
    std::thread reader([&] { read = scratch::fileText(fifo); });
    const toolRun_t toFifo = runTool({"export", "-o", fifo});
    reader.join();
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    EXPECT_EQ(read, sampleText());
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A device node: written into as "> /dev/null" would, and still the device afterwards.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"export", "-o", "/dev/null"}, {"report", "/dev/null"}}) {
        const toolRun_t run = runTool(args);
        EXPECT_EQ(run.status, 0) << args[0] << run.err;
        ASSERT_EQ(lstat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << args[0];
    }

    // "-" is standard output; an empty name names no file.
    const toolRun_t toStdout = runTool({"export", "-o", "-"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, sampleText());
    for (const auto& args : std::vector<std::vector<std::string>>{{"export", "-o", ""}, {"report", ""}}) {
        const toolRun_t run = runTool(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.out, "") << args[0];
        EXPECT_NE(run.err.find("an empty name names no file"), std::string::npos) << run.err;
    }
}
