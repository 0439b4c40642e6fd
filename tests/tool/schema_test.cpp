// Every --json output of vpdtool and the inventory document validate against the
// JSON Schemas in schemas/, which are installed with the tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "toolFixture.h"

#if !defined(VPD_SCHEMA_DIR) || !defined(VPD_VALIDATE_JSON) || !defined(VPD_EXAMPLES_DIR)
#error "VPD_SCHEMA_DIR, VPD_VALIDATE_JSON and VPD_EXAMPLES_DIR are set by the build"
#endif

namespace {

struct output_t {
    const char* schema;
    std::vector<std::string> args;
};

// Runs the validator on every file against its schema; its output, "" when all are valid.
std::string validate(const std::vector<std::pair<std::string, std::string>>& files, int& status)
{
    std::string command = std::string("python3 ") + VPD_VALIDATE_JSON + " " + VPD_SCHEMA_DIR;
    for (const auto& f : files)
        command += " " + f.first + "=" + f.second;
    const std::string report = scratch::dataDir() + "-schemas.txt";
    status = std::system((command + " >" + report + " 2>&1").c_str());
    return scratch::fileText(report);
}

TEST_F(vpdtoolTest, everyJsonOutputAndTheInventoryFollowTheirSchemas)
{
    std::vector<std::pair<std::string, std::string>> files = {
        {"inventory.schema.json", VPD_SAMPLE_FABRIC},
        {"inventory.schema.json", std::string(VPD_EXAMPLES_DIR) + "/miswired-fabric.json"},
    };
    const auto keep = [&files](const output_t& o, const std::string& name) {
        const toolRun_t run = runTool(o.args);
        ASSERT_LE(run.status, 1) << o.args[0] << run.err;
        files.emplace_back(o.schema, inputFile(name + "-" + std::to_string(files.size()) + ".json", run.out));
    };
    loadSample();
    loadSample();  // a ".old" generation too
    const output_t onTheSample[] = {
        {"inventory.schema.json", {"export"}},
        {"query.schema.json", {"show", "all", "--json"}},
        {"query.schema.json", {"show", "sma", "--json"}},
        {"query.schema.json", {"cecs", "--json"}},
        {"query.schema.json", {"sma-adapter", "1", "1", "1", "--json"}},
        {"query.schema.json", {"bpa-by-cage", "1", "1", "--json"}},
        {"query.schema.json", {"switch-by-frame", "1", "--json"}},
        {"query.schema.json", {"switch-mtms", "1", "--json"}},
        {"query.schema.json", {"timestamp", "--json"}},
        {"check.schema.json", {"check", "--json"}},
        {"links.schema.json", {"links", "--json"}},
    };
    for (const output_t& o : onTheSample)
        keep(o, "sample");
    // A fabric with every kind of link and finding, and a store with findings of check.
    ASSERT_EQ(runTool({"load", std::string(VPD_EXAMPLES_DIR) + "/miswired-fabric.json"}).status, 0);
    scratch::writeFile(std::string(scratch::SMA_FILE) + ".new", bytes_t(7, 0));
    const std::string plan = std::string(VPD_EXAMPLES_DIR) + "/sample-plan.json";
    const output_t onTheMiswired[] = {
        {"links.schema.json", {"links", "--json"}},
        {"plan-comparison.schema.json", {"links", "--expect", plan, "--json"}},
        {"check.schema.json", {"check", "--json"}},
    };
    for (const output_t& o : onTheMiswired)
        keep(o, "miswired");
    // The generations: the sample and its changed copy, live and ".old", and an archive of both.
    const std::string archive = scratch::dataDir() + "-schema-archive";
    ASSERT_EQ(std::system(("rm -rf '" + archive + "'").c_str()), 0);
    loadSample();
    ASSERT_EQ(runTool({"snapshot", "--archive", archive}).status, 0);
    ASSERT_EQ(runTool({"load", std::string(VPD_EXAMPLES_DIR) + "/changed-fabric.json"}).status, 0);
    ASSERT_EQ(runTool({"snapshot", "--archive", archive}).status, 0);
    const output_t onTheGenerations[] = {
        {"diff.schema.json", {"diff", "--json"}},
        {"diff.schema.json", {"diff", "--timestamps", "--json"}},
        {"find.schema.json", {"find", "YL31", "--json", "--archive", archive}},
        {"find.schema.json", {"find", "7874", "--json", "--archive", archive}},
        {"history.schema.json", {"history", "YL12104C1D09", "--json", "--archive", archive}},
        {"history.schema.json", {"history", "--location", "chassis:1:5", "--json", "--archive", archive}},
    };
    for (const output_t& o : onTheGenerations)
        keep(o, "generations");

    int status = 0;
    const std::string report = validate(files, status);
    if (WEXITSTATUS(status) == 3 && std::getenv("VPD_REQUIRE_JSONSCHEMA") == nullptr)
        GTEST_SKIP() << report;
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report, "");

    // A schema that would pass anything is no check: a renamed member fails.
    const std::string renamed = inputFile("renamed.json", R"({"chassis": [], "bpa": [], "smas": []})");
    validate({{"inventory.schema.json", renamed}}, status);
    EXPECT_NE(status, 0);
}

}  // namespace
