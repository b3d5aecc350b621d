// scripts/setup.sh while another program (on a fresh desktop, the system's
// own updater) holds one of the package manager's locks: it says that it
// waits, goes on once the lock is free, and gives up after its limit.
//
// apt runs in a root of the test's own (APT_CONFIG, DPKG_ADMINDIR): no
// package sources and an empty package database, so setup.sh finds every
// package missing and apt reaches its locks, which the test holds as apt
// and dpkg do (fcntl locks). Past the locks apt finds none of the packages,
// which ends the run without anything on the machine changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/ChildProcess.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct LockCase {
    const char* name;
    const char* lockFile;  // below the test's root
    std::chrono::milliseconds heldFor;
    const char* limitSeconds;  // setup.sh's limit
    bool goesOn;
};

class SetUpLockTest : public ::testing::TestWithParam<LockCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vela-apt-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }

    fs::path dir;
};

TEST_P(SetUpLockTest, WaitsForThePackageManager) {
    if (geteuid() != 0) GTEST_SKIP() << "setup.sh runs apt through sudo when not root";
    for (const char* d : {"lists/partial", "cache/archives/partial", "dpkg/updates", "sources.list.d"})
        fs::create_directories(dir / d);
    std::ofstream(dir / "dpkg/status").close();
    std::ofstream(dir / "sources.list").close();
    std::ofstream(dir / "apt.conf") << "Dir::State::Lists \"" << (dir / "lists").string() << "/\";\n"
                                    << "Dir::Cache \"" << (dir / "cache").string() << "/\";\n"
                                    << "Dir::State::status \"" << (dir / "dpkg/status").string() << "\";\n"
                                    << "Dir::Etc::SourceList \"" << (dir / "sources.list").string() << "\";\n"
                                    << "Dir::Etc::SourceParts \"" << (dir / "sources.list.d").string() << "/\";\n";

    const int fd = ::open((dir / GetParam().lockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);

    const auto started = Clock::now();
    ChildProcess setup({"/bin/bash", VELA_SETUP_SCRIPT}, {{"APT_CONFIG", (dir / "apt.conf").string()},
                                                          {"DPKG_ADMINDIR", (dir / "dpkg").string()},
                                                          {"VELA_APT_LOCK_WAIT", GetParam().limitSeconds}});
    const bool saidSo = setup.waitForOutput("waiting for", 20s, true);
    std::this_thread::sleep_for(GetParam().heldFor);
    close(fd);  // the lock is free
    const std::optional<int> status = setup.waitForExit(60s);
    const auto took = Clock::now() - started;
    const std::string said = setup.out() + setup.err();

    EXPECT_TRUE(saidSo) << said;
    ASSERT_TRUE(status.has_value()) << said;
    EXPECT_NE(*status, 0) << "no package can be found in the test's root: " << said;
    if (GetParam().goesOn) {
        EXPECT_NE(said.find("Unable to locate package"), std::string::npos) << "it did not go on: " << said;
    } else {
        EXPECT_NE(said.find("gave up"), std::string::npos) << said;
        EXPECT_EQ(said.find("Unable to locate package"), std::string::npos) << said;
        EXPECT_LT(took, 30s) << "it waited far past its limit";
    }
}

INSTANTIATE_TEST_SUITE_P(SetUp, SetUpLockTest,
                         ::testing::Values(LockCase{"ThePackageListsFreedSoon", "lists/lock", 3s, "120", true},
                                           LockCase{"ThePackageDatabaseFreedSoon", "dpkg/lock-frontend", 3s, "120",
                                                    true},
                                           LockCase{"HeldPastTheLimit", "lists/lock", 8s, "3", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vl::test
