// The standalone's state file: where a run keeps it, what a first run
// leaves there, and what becomes of a file the plug-in cannot take.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "choices/StateCodec.h"
#include "config/ScaleShape.h"
#include "support/ChildProcess.h"
#include "support/MidiFileReader.h"
#include "support/StandaloneCommand.h"
#include "support/StateFiles.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;

// Where a run keeps its state, by the environment and --state; each row
// ends its run another way, and every way saves.
struct StatePlaceCase {
    const char* name;
    std::function<std::map<std::string, std::string>(const std::filesystem::path& dir)> env;
    std::function<std::vector<std::string>(const std::filesystem::path& dir)> args;
    const char* file;  // below the test's directory
    int ending;        // the signal that ends the run
};

class StatePlaceTest : public ::testing::TestWithParam<StatePlaceCase> {};

// A first run starts from the defaults and leaves, at its end, exactly the
// bytes of a fresh controller's state, and nothing else beside them.
TEST_P(StatePlaceTest, AFirstRunLeavesTheDefaultState) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    StatePlugin fresh;
    ASSERT_TRUE(fresh.ok());
    const Bytes defaults = fresh.controllerState();
    ASSERT_FALSE(defaults.empty()) << "the controller gives no state";

    std::map<std::string, std::string> env = GetParam().env(dir.path());
    env.merge(withoutJack());
    std::vector<std::string> args{"--no-editor"};
    for (const std::string& a : GetParam().args(dir.path())) args.push_back(a);
    ChildProcess host(hostCommand(args), env);
    ASSERT_TRUE(host.waitForOutput("playing through", 10s, true)) << host.err();
    host.signal(GetParam().ending);
    ASSERT_EQ(host.waitForExit(10s), 0) << host.err();
    EXPECT_EQ(foreignLines(host.err()), std::vector<std::string>{});

    const std::filesystem::path file = dir.path() / GetParam().file;
    EXPECT_EQ(readBytes(file), defaults) << file;
    EXPECT_EQ(dir.files(), std::vector<std::string>{GetParam().file}) << "no temporary file, no other place";
}

INSTANTIATE_TEST_SUITE_P(
    StandaloneHost, StatePlaceTest,
    ::testing::Values(
        StatePlaceCase{"XdgConfigHome",
                       [](const auto& d) {
                           return std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (d / "config").string()},
                                                                     {"HOME", (d / "home").string()}};
                       },
                       [](const auto&) { return std::vector<std::string>{}; }, "config/vela-blocks/state", SIGTERM},
        StatePlaceCase{
            "HomeWithoutXdg",
            [](const auto& d) {
                return std::map<std::string, std::string>{{"XDG_CONFIG_HOME", ""}, {"HOME", (d / "home").string()}};
            },
            [](const auto&) { return std::vector<std::string>{}; }, "home/.config/vela-blocks/state", SIGINT},
        StatePlaceCase{"RelativeXdgIsIgnored",
                       [](const auto& d) {
                           return std::map<std::string, std::string>{{"XDG_CONFIG_HOME", "relative/config"},
                                                                     {"HOME", (d / "home").string()}};
                       },
                       [](const auto&) { return std::vector<std::string>{}; }, "home/.config/vela-blocks/state",
                       SIGHUP},
        StatePlaceCase{"StateOption",
                       [](const auto& d) {
                           return std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (d / "config").string()}};
                       },
                       [](const auto& d) {
                           return std::vector<std::string>{"--state", (d / "mine").string()};
                       },
                       "mine", SIGQUIT}),
    [](const auto& info) { return std::string(info.param.name); });

// A state file that is a symbolic link (into a folder of dotfiles, say) is
// written through: the link stays a link and its target gets the new bytes,
// whether the target is there already or not yet, named from the link's
// folder or by its whole path.
struct LinkCase {
    const char* name;
    bool targetExists;
    bool relative;
};

class LinkedStateTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedStateTest, IsWrittenThroughTheLink) {
    TempDirectory dir;
    StatePlugin fresh;
    ASSERT_TRUE(fresh.ok());
    const Bytes defaults = fresh.controllerState();
    const std::filesystem::path target = dir.path() / "dotfiles" / "vela-state";
    std::filesystem::create_directories(target.parent_path());
    if (GetParam().targetExists) writeBytes(target, defaults);
    const std::filesystem::path link = dir.path() / "config" / "vela-blocks" / "state";
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(GetParam().relative ? "../../dotfiles/vela-state" : target.string(), link);
    struct stat before {};
    const bool hadTarget = stat(target.c_str(), &before) == 0;

    std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", (dir.path() / "config").string()}};
    env.merge(withoutJack());
    ChildProcess host(hostCommand({"--no-editor"}), env);
    ASSERT_TRUE(host.waitForOutput("playing through", 10s, true)) << host.err();
    host.signal(SIGTERM);
    ASSERT_EQ(host.waitForExit(10s), 0) << host.err();

    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
    EXPECT_EQ(readBytes(target), defaults);
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    if (hadTarget) {
        EXPECT_NE(after.st_ino, before.st_ino) << "the target was not written anew";
    }
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"config/vela-blocks/state", "dotfiles/vela-state"}))
        << "no temporary file left beside the link or the target";
}

INSTANTIATE_TEST_SUITE_P(StandaloneHost, LinkedStateTest,
                         ::testing::Values(LinkCase{"ToAFileThere", true, true},
                                           LinkCase{"ToAFileNotYetThere", false, true},
                                           LinkCase{"ByItsWholePath", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A state file the plug-in cannot take is reported with its name and the
// reason, and left exactly as it was, also at the end of the run.
struct CorruptCase {
    const char* name;
    std::function<Bytes(const Bytes& valid)> contents;
    const char* reason;
};

class CorruptStateTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptStateTest, IsReportedAndKept) {
    TempDirectory dir;
    StatePlugin fresh;
    ASSERT_TRUE(fresh.ok());
    const Bytes bad = GetParam().contents(fresh.controllerState());
    const std::filesystem::path file = dir.path() / "state";
    writeBytes(file, bad);

    ChildProcess host(hostCommand({"--no-editor", "--state", file.string()}), withoutJack());
    ASSERT_TRUE(host.waitForOutput("playing through", 10s, true)) << host.err();
    host.signal(SIGINT);
    ASSERT_EQ(host.waitForExit(10s), 0) << host.err();
    const std::string said = "cannot restore the state from " + file.string() + ": " + GetParam().reason;
    EXPECT_NE(host.err().find(said), std::string::npos) << host.err();
    EXPECT_NE(host.err().find("starting from the defaults, and the file is kept as it is"), std::string::npos);
    EXPECT_NE(host.err().find("the settings are not saved: " + file.string()), std::string::npos) << host.err();
    EXPECT_EQ(readBytes(file), bad);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"state"});
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

INSTANTIATE_TEST_SUITE_P(
    StandaloneHost, CorruptStateTest,
    ::testing::Values(
        CorruptCase{"Empty", [](const Bytes&) { return Bytes{}; }, "the file is empty"},
        CorruptCase{"Text", [](const Bytes&) { return text("my chords\n"); },
                    "the plug-in does not take it as a state"},
        CorruptCase{"HalfAState",
                    [](const Bytes& valid) { return Bytes(valid.begin(), valid.begin() + valid.size() / 2); },
                    "the plug-in does not take it as a state"},
        CorruptCase{"TooLarge", [](const Bytes&) { return Bytes((16u << 20) + 1, ' '); }, "larger than 16 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vl::test

namespace vl::test {
namespace {

// --export writes the progression of the state and starts nothing else:
// no JACK is asked for (none runs under this name) and no window opens
// (no display is named).
TEST(StandaloneExport, WritesTheSavedProgression) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    ChoiceState choices = defaultChoices(compiledInScaleShapes());
    choices.savedChords.push_back({"C", {savedNote(60, 100), savedNote(64, 90), savedNote(67, 80)}, 3});
    choices.savedChords.push_back({"G7", {savedNote(55, 70), savedNote(59, 71), savedNote(62, 72), savedNote(65, 73)}});
    writeBytes(dir.path() / "state", encodeState(choices));

    std::map<std::string, std::string> env = withoutJack();
    env["DISPLAY"] = ":4711";
    const std::string out = (dir.path() / "song.mid").string();
    ChildProcess host(hostCommand({"--state", (dir.path() / "state").string(), "--export", out}), env);
    ASSERT_EQ(host.waitForExit(10s), 0) << host.err();
    EXPECT_EQ(host.err(), "");

    const ReadMidiFile file = readMidiFile(out);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.tempo, 500000);  // 120 BPM
    // Each chord for its beats; its note-offs before the next one's note-ons.
    std::vector<ReadNote> expected;
    std::uint32_t start = 0;
    for (const SavedChord& chord : choices.savedChords) {
        const std::uint32_t end = start + chord.beats * 480u;
        for (const MidiNote& n : chord.notes) expected.push_back({start, true, 0, n.pitch, n.velocity});
        for (const MidiNote& n : chord.notes) expected.push_back({end, false, 0, n.pitch, 0});
        start = end;
    }
    EXPECT_EQ(start, 7u * 480u);
    EXPECT_EQ(file.notes, expected);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"song.mid", "state"}));

    // At the tempo --tempo gives (60000000 / 97 microseconds a quarter).
    const std::string slow = (dir.path() / "slow.mid").string();
    ChildProcess slower(hostCommand({"--state", (dir.path() / "state").string(), "--tempo", "97", "--export", slow}),
                        env);
    ASSERT_EQ(slower.waitForExit(10s), 0) << slower.err();
    const ReadMidiFile slowFile = readMidiFile(slow);
    ASSERT_EQ(slowFile.error, "");
    EXPECT_EQ(slowFile.tempo, 618557);
    EXPECT_EQ(slowFile.notes, expected);
}

// Nothing to write, or nowhere to write it: a reason, exit status 2, no file.
TEST(StandaloneExport, RefusesAnEmptyProgressionAndAnUnwritableFile) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    ChoiceState empty = defaultChoices(compiledInScaleShapes());
    writeBytes(dir.path() / "empty", encodeState(empty));
    ChoiceState one = empty;
    one.savedChords.push_back({"C", {savedNote(60, 100)}});
    writeBytes(dir.path() / "one", encodeState(one));
    // A pipe in place of a file stays a pipe.
    const std::string pipe = (dir.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

    struct Case {
        const char* state;
        std::string file;
        const char* said;
    };
    const std::vector<Case> cases{
        {"empty", (dir.path() / "a.mid").string(), "no saved chords"},
        {"missing", (dir.path() / "b.mid").string(), "no saved state"},
        {"one", (dir.path() / "no/such/folder/c.mid").string(), "cannot export to"},
        {"one", dir.path().string(), "is a folder"},
        {"one", "/proc/vela.mid", "cannot export to /proc/vela.mid"},
        {"one", pipe, "is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ChildProcess host(hostCommand({"--state", (dir.path() / c.state).string(), "--export", c.file}), withoutJack());
        ASSERT_EQ(host.waitForExit(10s), 2) << host.err();
        EXPECT_NE(host.err().find(c.said), std::string::npos) << host.err();
        EXPECT_EQ(host.err().rfind("vela-blocks: ", 0), 0u) << host.err();
    }
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"empty", "one", "pipe"}));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

}  // namespace
}  // namespace vl::test
