// What vela-blocks finds before it plays: its version, and the plug-in
// bundle when no --bundle names one, as a copy of the program installed in
// a prefix of its own finds it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/StandaloneCommand.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(StandaloneHost, VersionIsTheProjectsAndEndsAtOnce) {
    ChildProcess host({VELA_HOST_PATH, "--version"}, withoutJack());
    ASSERT_EQ(host.waitForExit(10s), 0) << host.err();
    EXPECT_EQ(host.out(), std::string("vela-blocks ") + VELA_VERSION + "\n");
    EXPECT_EQ(host.err(), "");
}

// A root folder with the program copied to <root>/<programDir>/vela-blocks
// and HOME at <root>/home. Each place is a folder under the root that is
// given a vela.blocks.vst3 which holds no module: the error then names the
// bundle the program chose.
struct SearchCase {
    const char* name;
    const char* programDir;
    std::vector<std::string> places;  // the folders given a bundle
    const char* chosen;               // the one it must load, empty: none
};

class BundleSearchTest : public ::testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vela-search-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_P(BundleSearchTest, LoadsTheFirstPlaceThatHasOne) {
    const SearchCase& c = GetParam();
    const fs::path program = root / c.programDir / "vela-blocks";
    fs::create_directories(program.parent_path());
    fs::copy_file(VELA_HOST_PATH, program);
    fs::create_directories(root / "home");
    for (const std::string& place : c.places) fs::create_directories(root / place / "vela.blocks.vst3");

    auto env = withoutJack();
    env["HOME"] = (root / "home").string();
    ChildProcess host({program.string(), "--no-editor"}, env);
    const auto status = host.waitForExit(10s);
    if (c.chosen[0] != '\0') {
        EXPECT_EQ(status, 1) << host.err();
        const std::string bundle = (root / c.chosen / "vela.blocks.vst3").string();
        EXPECT_NE(host.err().find("cannot load the plug-in bundle " + bundle + ":"), std::string::npos) << host.err();
        return;
    }
    for (const char* system : {"/usr/local/lib/vst3/vela.blocks.vst3", "/usr/lib/vst3/vela.blocks.vst3"})
        if (fs::exists(system)) GTEST_SKIP() << "this machine has " << system;
    EXPECT_EQ(status, 2) << host.err();
    const std::string tried =
        (root / c.programDir).string() + ", " + (root / "home/.vst3").string() + ", /usr/local/lib/vst3, /usr/lib/vst3";
    EXPECT_NE(host.err().find("found no vela.blocks.vst3 in " + tried), std::string::npos) << host.err();
}

INSTANTIATE_TEST_SUITE_P(
    StandaloneHost, BundleSearchTest,
    ::testing::Values(
        SearchCase{"BesideTheProgramFirst", "usr/bin", {"usr/bin", "usr/lib/vst3", "home/.vst3"}, "usr/bin"},
        SearchCase{"ThenItsPrefixsVst3Folder", "usr/bin", {"usr/lib/vst3", "home/.vst3"}, "usr/lib/vst3"},
        SearchCase{"ThenTheUsersVst3Folder", "usr/bin", {"home/.vst3"}, "home/.vst3"},
        SearchCase{"APrefixOnlyAboveABinFolder", "opt/tools", {"opt/lib/vst3", "home/.vst3"}, "home/.vst3"},
        SearchCase{"NoneNamesEveryPlaceTried", "opt/tools", {"opt/lib/vst3"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vl::test
