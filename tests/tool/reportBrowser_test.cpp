// The report in a real browser: headless Chromium loads the page that
// `vpdtool report` wrote for the sample fabric from its file, and the test reads
// the DOM it rendered and takes a screenshot. The page must show every record
// and make the browser log nothing (no blocked load, no error of any kind).
//
// Chromium is found on PATH, or named by VPD_CHROMIUM. Without it the test is
// skipped, unless VPD_REQUIRE_BROWSER is set, as CI does.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "occurrences.h"
#include "scratchTables.h"
#include "toolRunner.h"

extern char** environ;

namespace {

bool isExecutable(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string findChromium()
{
    const char* named = std::getenv("VPD_CHROMIUM");
    if (named != nullptr && *named != '\0')
        return isExecutable(named) ? named : "";
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path == nullptr ? "" : path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        for (const char* name : {"chromium", "chromium-browser"})
            if (!dir.empty() && isExecutable(dir + "/" + name))
                return dir + "/" + name;
    return "";
}

struct browserRun_t {
    int status;
    std::string out;
    std::string err;
};

// Runs Chromium, bounded in time by timeout(1), its output in files of the build tree.
browserRun_t runBrowser(const std::string& chromium, const std::string& base, const std::vector<std::string>& args)
{
    char profile[] = "/tmp/vpd-report-browser-XXXXXX";  // a new, empty profile for each run
    if (mkdtemp(profile) == nullptr)
        return {-1, "", "cannot make a profile folder"};
    std::vector<std::string> words = {"timeout",
                                      "120",
                                      chromium,
                                      "--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      std::string("--user-data-dir=") + profile,
                                      "--enable-logging=stderr",
                                      "--v=0"};
    // The sandbox needs a user's own namespace, which root is not given.
    if (geteuid() == 0)
        words.push_back("--no-sandbox");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);

    const std::string outFile = base + ".out", errFile = base + ".err";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "timeout", &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = -1;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    const std::string remove = std::string("rm -rf ") + profile;
    EXPECT_EQ(std::system(remove.c_str()), 0);
    return {spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, scratch::fileText(outFile),
            scratch::fileText(errFile)};
}

// What the browser logged of the page: every console message, of any level.
std::string consoleLines(const std::string& log)
{
    std::istringstream lines(log);
    std::string line, found;
    while (std::getline(lines, line))
        if (line.find(":CONSOLE") != std::string::npos)
            found += line + "\n";
    return found;
}

class reportBrowserTest : public scratchTest {};

TEST_F(reportBrowserTest, chromiumShowsEveryRecordOfTheSampleFabricAndLogsNothing)
{
    const std::string chromium = findChromium();
    if (chromium.empty()) {
        if (std::getenv("VPD_REQUIRE_BROWSER") != nullptr)
            FAIL() << "no Chromium on PATH and none named by VPD_CHROMIUM";
        GTEST_SKIP() << "no Chromium on PATH and none named by VPD_CHROMIUM";
    }
    const std::string sample = std::string(VPD_EXAMPLES_DIR) + "/sample-fabric.json";
    ASSERT_EQ(runTool({"load", sample}).status, 0);
    const std::string base = scratch::dataDir() + "-browser";
    const std::string page = base + ".html";
    const toolRun_t report = runTool({"report", page});
    ASSERT_EQ(report.status, 0) << report.err;

    // A file URL names the page by its whole path; the data directory is relative.
    const std::string url = "file://" + std::filesystem::absolute(page).string();
    const browserRun_t dom = runBrowser(chromium, base + "-dom", {"--dump-dom", url});
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(consoleLines(dom.err), "");
    EXPECT_NE(dom.out.find("<h1>Switch fabric report</h1>"), std::string::npos) << dom.out.substr(0, 2000);
    EXPECT_NE(dom.out.find("Every link between an SMA and a riser is confirmed by both ends."), std::string::npos);
    // The contents link each frame's section, which holds the frame's own picture.
    EXPECT_NE(dom.out.find("<nav class=\"contents\" id=\"contents\">"), std::string::npos);
    for (const char* frame : {"1", "2"}) {
        EXPECT_NE(dom.out.find(std::string("<a href=\"#frame-") + frame + "\">"), std::string::npos);
        const std::size_t section = dom.out.find(std::string("<div class=\"frame\" id=\"frame-") + frame + "\"");
        ASSERT_NE(section, std::string::npos);
        EXPECT_EQ(dom.out.find("<div class=\"picture\">", section), dom.out.find("</h3>", section) + 6);
    }
    // The picture, in every build: every link of the sample confirmed, none a problem.
    EXPECT_NE(dom.out.find("<svg"), std::string::npos);
    EXPECT_EQ(occurrences(dom.out, "class=\"vpd-link vpd-confirmed\""), 32u);
    EXPECT_EQ(dom.out.find("marker-end="), std::string::npos);

    // Every record of the sample, by its location and its serial number.
    const nlohmann::json fabric = nlohmann::json::parse(scratch::fileText(sample));
    const auto place = [](const nlohmann::json& loc, bool withChip) {
        return std::to_string(loc["frame"].get<int>()) + "-" + std::to_string(loc["cage"].get<int>()) +
               (withChip ? "-" + std::to_string(loc["chip"].get<int>()) : "");
    };
    std::size_t records = 0;
    for (const auto& s : fabric["sma"]) {
        EXPECT_NE(dom.out.find("data-record=\"sma-" + place(s["loc_id"], true) + "\""), std::string::npos);
        EXPECT_NE(dom.out.find("<td>" + s["sma_fru"]["sn"].get<std::string>() + "</td>"), std::string::npos);
        ++records;
    }
    for (const auto& b : fabric["bpa"]) {
        EXPECT_NE(dom.out.find("data-record=\"bpa-" + place(b["loc_id"], false) + "\""), std::string::npos);
        EXPECT_NE(dom.out.find("<td>" + b["bpd2_fru"][2]["sn"].get<std::string>() + "</td>"), std::string::npos);
        ++records;
    }
    for (const auto& c : fabric["chassis"]) {
        EXPECT_NE(dom.out.find("data-record=\"chassis-" + place(c["loc_id"], false) + "\""), std::string::npos);
        EXPECT_NE(dom.out.find("<td>" + c["riser"][15]["riser_fru"]["sn"].get<std::string>() + "</td>"),
                  std::string::npos);
        ++records;
    }
    EXPECT_EQ(records, 38u);

    // Kept beside the scratch directories, which go when the program ends.
    const std::string screenshot = std::filesystem::absolute("../report-browser.png").lexically_normal().string();
    std::remove(screenshot.c_str());
    const browserRun_t shot =
        runBrowser(chromium, base + "-shot", {"--window-size=1400,2400", "--screenshot=" + screenshot, url});
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(consoleLines(shot.err), "");
    const std::string png = scratch::fileText(screenshot);
    ASSERT_GT(png.size(), 10000u) << screenshot;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::cout << "screenshot: " << screenshot << std::endl;
}

}  // namespace
