// vela-blocks with its editor on the test's X server: chord boxes clicked
// with real X input, the notes read from its JACK port or its printed lines,
// and its window closed, resized and signalled as a user would.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "blocks/InterfaceColours.h"
#include "blocks/SavedChordBar.h"
#include "choices/StateCodec.h"
#include "chords/ChordVoicing.h"
#include "controller/VSTStateContext.h"
#include "hosts/common/FirstEditorLayout.h"
#include "hosts/common/WindowImage.h"
#include "hosts/common/XTestInput.h"
#include "support/ChildProcess.h"
#include "support/JackTestClient.h"
#include "support/Screen.h"
#include "support/StandaloneCommand.h"
#include "support/StateFiles.h"

// X11 after SFML (through the layout's headers).
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "hosts/common/WindowImage.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The pitches that chord box 0 of the note block at layout position 0 plays
// in a fresh plug-in.
std::vector<int> firstBoxPitches() {
    VSTStateContext fresh;
    const ChordStackEntry& entry = fresh.getConfig().chordGroups[0].chordStack[0];
    std::vector<int> pitches;
    for (const MidiNote& n : buildChordNotes(fresh.getVoicingSettings(), 0, 0, entry, fresh.getConfig()))
        pitches.push_back(n.pitch);
    return pitches;
}

constexpr const char* kTitle = "vela.blocks";

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::vector<int> pitchesOf(const std::vector<MidiMessage>& messages, std::uint8_t status) {
    std::vector<int> pitches;
    for (const auto& m : messages)
        if ((m.bytes[0] & 0xF0) == status) pitches.push_back(m.bytes[1]);
    return pitches;
}

// The printed lines that start with `kind`, without their velocities (the
// velocities are drawn at random).
std::vector<std::string> printed(const ChildProcess& host, const std::string& kind) {
    std::vector<std::string> lines;
    for (std::string line : host.outLines()) {
        if (line.rfind(kind + " ", 0) != 0) continue;
        const std::size_t vel = line.find(" vel=");
        if (vel != std::string::npos) line.erase(vel, line.find(' ', vel + 1) - vel);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> expectedLines(const std::string& kind, const std::vector<int>& pitches) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < pitches.size(); ++i)
        lines.push_back(kind + " ch=0 pitch=" + std::to_string(pitches[i]) + " id=" + std::to_string(i));
    return lines;
}

class EditorHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ok()) << "no X display";
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
        ASSERT_FALSE(pitches.empty());
        // Chord box 0 of the first note block, where a new editor at its default size shows it.
        box = host::firstEditorChordBoxPixel(1280, 768, 0, 0);
        ASSERT_GE(box.x, 0);
    }
    // Starts the host, waits for its window and for the editor inside it to
    // draw, and puts the pointer on chord box 0.
    void startHost(std::vector<std::string> extra, std::map<std::string, std::string> env = {}) {
        host = std::make_unique<ChildProcess>(hostCommand(std::move(extra)), env);
        ASSERT_TRUE(host->waitForOutput("playing through", 10s, true)) << host->err();
        std::tie(window, editor) = screen.waitForEditor(kTitle, 10s);
        ASSERT_NE(editor, 0u) << "no editor drawn in a window titled " << kTitle << ": " << host->err();
        EXPECT_EQ(screen.size(window), (std::pair{1280, 768})) << "the window takes the editor's size";
        input.moveTo(window, box.x, box.y);
        ASSERT_TRUE(waitUntil([&] { return screen.underPointer(window) == editor; }, 2s));
    }

    const std::vector<int> pitches = firstBoxPitches();
    sf::Vector2i box;
    Screen screen;
    host::XTestInput input;
    std::unique_ptr<ChildProcess> host;
    unsigned long window = 0;
    unsigned long editor = 0;
};

TEST_F(EditorHostTest, AClickedChordLeavesMidiOutAndEndsWithTheButton) {
    const char* shared = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(shared, nullptr) << "needs the JACK server that scripts/test.sh starts";
    JackTestClient client("vela-click-" + std::to_string(getpid()));
    ASSERT_TRUE(client.ok()) << "no JACK server " << shared;
    ASSERT_NO_FATAL_FAILURE(startHost({"--connect", client.inPort()}));
    const std::size_t n = pitches.size();

    input.pressButton(1);
    ASSERT_TRUE(client.waitForMessages(n, 5s)) << host->err();
    // Several blocks with the button held: the chord keeps sounding.
    std::this_thread::sleep_for(50ms);
    auto got = client.received();
    EXPECT_EQ(pitchesOf(got, 0x90), pitches);
    EXPECT_TRUE(pitchesOf(got, 0x80).empty()) << "released before the button";

    input.releaseButton(1);
    ASSERT_TRUE(client.waitForMessages(2 * n, 5s)) << host->err();
    got = client.received();
    EXPECT_EQ(pitchesOf(got, 0x80), pitches);
    EXPECT_GT(got[n].frame, got[n - 1].frame) << "the note-offs came in a later block";

    // A tap, press and release at once, is heard too. When both reach the
    // same block, the chord fills it: note-ons at its first frame, note-offs
    // at its last.
    input.click(1);
    ASSERT_TRUE(client.waitForMessages(4 * n, 5s)) << host->err();
    got = client.received();
    const std::vector<MidiMessage> tap(got.begin() + static_cast<long>(2 * n), got.end());
    EXPECT_EQ(pitchesOf(tap, 0x90), pitches);
    EXPECT_EQ(pitchesOf(tap, 0x80), pitches);
    const std::uint64_t block = client.bufferSize();
    if (tap.front().frame / block == tap.back().frame / block) {
        EXPECT_EQ(tap.front().offset, 0u);
        EXPECT_EQ(tap.back().offset, block - 1);
    }

    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
    EXPECT_EQ(client.received().size(), 4 * n) << "nothing was left to release";
}

// Keys held on midi_in with the keyboard mode off show in the chord row: the
// processor reports them as output parameters, and the host hands them on
// to the controller, whose editor draws their chord; it stays after they
// are let go.
TEST_F(EditorHostTest, KeysHeldOnMidiInShowInTheChordRow) {
    const char* shared = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(shared, nullptr) << "needs the JACK server that scripts/test.sh starts";
    JackTestClient client("vela-held-" + std::to_string(getpid()));
    ASSERT_TRUE(client.ok()) << "no JACK server " << shared;
    ASSERT_NO_FATAL_FAILURE(startHost({"--connect", client.inPort()}));
    const std::string err = host->err();
    const std::size_t at = err.find("JACK client '") + 13;
    ASSERT_TRUE(client.connect(client.outPort(), err.substr(at, err.find('\'', at) - at) + ":midi_in"));
    input.moveTo(window, 1200, 20);  // over nothing
    // The chord row: the status column's last row and the lines below it.
    auto rowShown = [&] { return host::readWindow(screen.connection(), editor); };
    const int rowTop = static_cast<int>(ScaleBlock::kStatusRowStep) * ScaleBlock::kLastChordRow;
    auto sameRow = [&](const host::WindowImage& a, const host::WindowImage& b) {
        return a.width == b.width && a.height == b.height &&
               a.sameIn(b, 0, rowTop - 5, static_cast<int>(ScaleBlock::kStatusColumnWidth),
                        std::min(a.height, rowTop + 120));
    };
    std::this_thread::sleep_for(100ms);
    const host::WindowImage before = rowShown();
    ASSERT_GT(before.width, 200);

    auto on = [](int pitch, std::uint32_t offset) {
        return MidiMessage{{0x90, static_cast<std::uint8_t>(pitch), 100}, offset};
    };
    auto off = [](int pitch, std::uint32_t offset) {
        return MidiMessage{{0x80, static_cast<std::uint8_t>(pitch), 0}, offset};
    };
    client.sendInOneBlock({on(64, 1), on(67, 2), on(72, 3)});
    ASSERT_TRUE(waitUntil([&] { return !sameRow(rowShown(), before); }, 5s)) << "the held chord never showed";
    std::this_thread::sleep_for(100ms);
    const host::WindowImage held = rowShown();
    client.sendInOneBlock({off(64, 1), off(67, 2), off(72, 3)});
    ASSERT_TRUE(client.waitForMessages(6, 5s)) << host->err();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(sameRow(rowShown(), held)) << "the row keeps the chord after its release";

    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
}

TEST_F(EditorHostTest, WithoutJackAClickedChordIsPrinted) {
    ASSERT_NO_FATAL_FAILURE(startHost({}, withoutJack()));
    const std::size_t n = pitches.size();
    input.pressButton(1);
    ASSERT_TRUE(waitUntil([&] { return printed(*host, "note-on").size() >= n; }, 5s)) << host->out();
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(printed(*host, "note-off").empty()) << "released before the button";
    input.releaseButton(1);
    ASSERT_TRUE(waitUntil([&] { return printed(*host, "note-off").size() >= n; }, 5s)) << host->out();
    host->signal(SIGINT);
    ASSERT_EQ(host->waitForExit(10s), 0) << host->err();

    std::vector<std::string> want = expectedLines("note-on", pitches);
    const std::vector<std::string> offs = expectedLines("note-off", pitches);
    want.insert(want.end(), offs.begin(), offs.end());
    std::vector<std::string> lines = printed(*host, "note-on");
    const std::vector<std::string> gotOffs = printed(*host, "note-off");
    lines.insert(lines.end(), gotOffs.begin(), gotOffs.end());
    EXPECT_EQ(lines, want);
    EXPECT_EQ(host->outLines().size(), want.size()) << host->out();
}

// Dragging the window's edge resizes the editor inside it, down to the
// editor's smallest size, which the window tells a window manager; the grid
// fits the new size, and its boxes play where they are drawn.
TEST_F(EditorHostTest, TheEditorFollowsTheWindowsSize) {
    ASSERT_NO_FATAL_FAILURE(startHost({}, withoutJack()));
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(screen.connection(), window, &hints, &supplied), 0);
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ((std::pair{hints.min_width, hints.min_height}), (std::pair{480, 320}));
    const std::size_t n = pitches.size();
    for (const auto& [w, h, shown] :
         {std::tuple{900, 500, std::pair{900, 500}}, std::tuple{1400, 900, std::pair{1400, 900}},
          std::tuple{200, 100, std::pair{480, 320}}}) {
        screen.resize(window, w, h);
        EXPECT_TRUE(waitUntil([&, shown = shown] { return screen.size(editor) == shown; }, 5s))
            << "the editor stayed " << screen.size(editor).first << " x " << screen.size(editor).second;
        EXPECT_TRUE(waitUntil([&, shown = shown] { return screen.size(window) == shown; }, 5s))
            << "the window is " << screen.size(window).first << " x " << screen.size(window).second;
        const sf::Vector2i at = host::firstEditorChordBoxPixel(static_cast<unsigned>(shown.first),
                                                               static_cast<unsigned>(shown.second), 0, 0);
        input.moveTo(window, at.x, at.y);
        std::this_thread::sleep_for(50ms);
        const std::size_t before = printed(*host, "note-on").size();
        input.click(1);
        ASSERT_TRUE(waitUntil([&] { return printed(*host, "note-on").size() >= before + n; }, 5s))
            << shown.first << " x " << shown.second << ": " << host->out();
        std::vector<std::string> ons = printed(*host, "note-on");
        ons.erase(ons.begin(), ons.begin() + static_cast<long>(before));
        std::vector<std::string> want = expectedLines("note-on", pitches);
        for (std::size_t i = 0; i < n; ++i) {
            // The ids count on from the earlier chords.
            ons[i].erase(ons[i].rfind(" id="));
            want[i].erase(want[i].rfind(" id="));
        }
        EXPECT_EQ(ons, want) << shown.first << " x " << shown.second;
    }
    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
}

// The editor's content scale: --scale, else the display's Xft.dpi. A window
// at that scale that would not fit the screen opens at the room there is, the
// desktop's work area when the display names one, else the screen less a
// twentieth of each side; the content keeps its scale.
struct ScaleCase {
    const char* name;
    std::vector<std::string> args;
    const char* resources;       // the display's RESOURCE_MANAGER while the host starts, or null
    std::vector<long> workArea;  // the root's _NET_WORKAREA (x, y, width, height per desktop), or none
    long desktop;                // the root's _NET_CURRENT_DESKTOP, or -1 for none
    float scale;
    std::pair<int, int> size;
};

class ContentScaleTest : public EditorHostTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ContentScaleTest, SizesTheEditorAndItsHitTests) {
    const ScaleCase& c = GetParam();
    Display* d = screen.connection();
    const Window root = DefaultRootWindow(d);
    const Atom resourceManager = XInternAtom(d, "RESOURCE_MANAGER", False);
    const Atom workArea = XInternAtom(d, "_NET_WORKAREA", False);
    const Atom desktop = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    if (c.resources != nullptr)
        XChangeProperty(d, root, resourceManager, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(c.resources),
                        static_cast<int>(std::strlen(c.resources)));
    if (!c.workArea.empty())
        XChangeProperty(d, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(c.workArea.data()), static_cast<int>(c.workArea.size()));
    if (c.desktop >= 0)
        XChangeProperty(d, root, desktop, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&c.desktop), 1);
    XSync(d, False);
    host = std::make_unique<ChildProcess>(hostCommand(c.args), withoutJack());
    const bool started = host->waitForOutput("playing through", 10s, true);
    std::tie(window, editor) = screen.waitForEditor(kTitle, 10s);
    for (Atom property : {resourceManager, workArea, desktop}) XDeleteProperty(d, root, property);
    XSync(d, False);
    ASSERT_TRUE(started) << host->err();
    ASSERT_NE(editor, 0u) << host->err();
    EXPECT_EQ(screen.size(editor), c.size);
    EXPECT_EQ(screen.size(window), c.size);
    const sf::Vector2i at = host::firstEditorChordBoxPixel(
        static_cast<unsigned>(c.size.first), static_cast<unsigned>(c.size.second), 0, 0, {25, 25}, c.scale);
    input.moveTo(window, at.x, at.y);
    std::this_thread::sleep_for(50ms);
    input.click(1);
    EXPECT_TRUE(waitUntil([&] { return printed(*host, "note-on").size() >= pitches.size(); }, 5s)) << host->out();
    EXPECT_EQ(printed(*host, "note-on"), expectedLines("note-on", pitches));
    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
}

// On the 1920 x 1080 test screen: 1.5 would make 1920 x 1152, 2 makes 2560 x 1536.
INSTANTIATE_TEST_SUITE_P(
    StandaloneEditor, ContentScaleTest,
    ::testing::Values(ScaleCase{"Option", {"--scale", "1.5"}, nullptr, {}, -1, 1.5f, {1824, 1026}},
                      ScaleCase{"XftDpi", {}, "Xft.antialias:\t1\nXft.dpi:\t120\n", {}, -1, 1.25f, {1600, 960}},
                      ScaleCase{"OptionOverXftDpi", {"--scale", "1"}, "Xft.dpi:\t192\n", {}, -1, 1.0f, {1280, 768}},
                      ScaleCase{"NoNumber", {}, "Xft.dpi:\tlarge\n", {}, -1, 1.0f, {1280, 768}},
                      ScaleCase{"WorkAreaOfTheDesktopShown",
                                {"--scale", "2"},
                                nullptr,
                                {0, 0, 1900, 1060, 64, 32, 1700, 1000},
                                1,
                                2.0f,
                                {1700, 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two ways a user ends the host while holding a chord: Ctrl+C and the
// window's close button. Either way the chord is released before the exit.
enum class Ending { kSigint, kCloseWindow };

class EndWhileSoundingTest : public EditorHostTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndWhileSoundingTest, ReleasesTheChordAndExitsCleanly) {
    ASSERT_NO_FATAL_FAILURE(startHost({}, withoutJack()));
    input.pressButton(1);
    ASSERT_TRUE(waitUntil([&] { return printed(*host, "note-on").size() >= pitches.size(); }, 5s)) << host->out();
    if (GetParam() == Ending::kSigint)
        host->signal(SIGINT);
    else
        screen.requestClose(window);
    const auto status = host->waitForExit(10s);
    input.releaseButton(1);
    EXPECT_EQ(status, 0) << host->err();
    EXPECT_EQ(printed(*host, "note-on"), expectedLines("note-on", pitches));
    EXPECT_EQ(printed(*host, "note-off"), expectedLines("note-off", pitches));
}

INSTANTIATE_TEST_SUITE_P(StandaloneEditor, EndWhileSoundingTest,
                         ::testing::Values(Ending::kSigint, Ending::kCloseWindow), [](const auto& info) {
                             return std::string(info.param == Ending::kSigint ? "CtrlC" : "CloseWindow");
                         });

// The window taken away by another X client while a chord sounds: the host
// releases the chord, saves the state, says what happened and ends with
// status 1.
struct WindowLossCase {
    const char* name;
    void (Screen::*takeAway)(unsigned long);
    const char* message;
};

class WindowLossTest : public EditorHostTest, public ::testing::WithParamInterface<WindowLossCase> {};

TEST_P(WindowLossTest, ReleasesTheChordSaysSoAndExitsWithOne) {
    ASSERT_NE(std::getenv("JACK_DEFAULT_SERVER"), nullptr) << "needs the JACK server that scripts/test.sh starts";
    JackTestClient client("vela-loss-" + std::to_string(getpid()));
    ASSERT_TRUE(client.ok());
    TempDirectory dir;
    const std::filesystem::path file = dir.path() / "state";
    ASSERT_NO_FATAL_FAILURE(startHost({"--connect", client.inPort(), "--state", file.string()}));
    input.pressButton(1);
    ASSERT_TRUE(client.waitForMessages(pitches.size(), 5s)) << host->err();
    (screen.*GetParam().takeAway)(window);
    const auto status = host->waitForExit(10s);
    input.releaseButton(1);
    EXPECT_EQ(status, 1) << host->err();
    EXPECT_NE(host->err().find(GetParam().message), std::string::npos) << host->err();
    const auto got = client.received();
    std::vector<int> offs = pitchesOf(got, 0x80);
    std::vector<int> want = pitches;
    std::sort(offs.begin(), offs.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(offs, want) << "every note of the chord released";
    const std::optional<Bytes> saved = readBytes(file);
    StatePlugin daw;
    ASSERT_TRUE(saved && daw.ok()) << "the state saved as well: " << host->err();
    EXPECT_EQ(daw.restore(*saved), Steinberg::kResultOk);
}

INSTANTIATE_TEST_SUITE_P(StandaloneEditor, WindowLossTest,
                         ::testing::Values(WindowLossCase{"KilledClient", &Screen::killClient,
                                                          "lost the connection to the X server"},
                                           WindowLossCase{"DestroyedWindow", &Screen::destroy,
                                                          "the window was destroyed by another X client; ending"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The graphics library's warnings about the display's driver stay off the
// terminal unless --verbose asks for them (Xvfb's driver always has some:
// it offers no antialiasing).
class GraphicsWarningsTest : public EditorHostTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GraphicsWarningsTest, ShowOnlyWithVerbose) {
    const bool verbose = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        startHost(verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{}, withoutJack()));
    std::this_thread::sleep_for(200ms);
    host->signal(SIGINT);
    ASSERT_EQ(host->waitForExit(10s), 0) << host->err();
    if (verbose)
        EXPECT_NE(host->err().find("OpenGL context"), std::string::npos) << host->err();
    else
        EXPECT_EQ(foreignLines(host->err()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(StandaloneEditor, GraphicsWarningsTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Verbose" : "Quiet"); });

// The settings a run leaves in its state file are where the next run
// starts: an octave up (W) in one run plays box 0 an octave up in the next.
// The file is a state a DAW takes as it is.
class StateFileEditorTest : public EditorHostTest {
protected:
    // Starts a run on the file, plays box 0 once and answers its pitches.
    std::vector<int> playBoxZero(const std::vector<KeySym>& keys = {}) {
        EXPECT_NO_FATAL_FAILURE(startHost({"--state", file.string()}, withoutJack()));
        screen.focus(window);
        for (KeySym key : keys) input.tap(key);
        std::this_thread::sleep_for(100ms);
        input.click(1);
        EXPECT_TRUE(waitUntil([&] { return printed(*host, "note-off").size() >= pitches.size(); }, 5s))
            << host->out() << host->err();
        std::vector<int> played;
        for (const std::string& line : printed(*host, "note-on")) {
            const std::size_t at = line.find("pitch=") + 6;
            played.push_back(std::stoi(line.substr(at)));
        }
        screen.requestClose(window);
        EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
        return played;
    }

    TempDirectory dir;
    const std::filesystem::path file = dir.path() / "state";
};

TEST_F(StateFileEditorTest, TheNextRunStartsWithTheSettingsOfTheLast) {
    std::vector<int> octaveUp = pitches;
    for (int& p : octaveUp) p += 12;
    ASSERT_EQ(playBoxZero({XK_w}), octaveUp) << "the key took effect in the first run";
    const std::optional<Bytes> saved = readBytes(file);
    ASSERT_TRUE(saved && !saved->empty()) << host->err();

    StatePlugin daw;
    ASSERT_TRUE(daw.ok());
    EXPECT_EQ(daw.restore(*saved), Steinberg::kResultOk);
    EXPECT_EQ(daw.controllerState(), *saved) << "a DAW takes the file as a project state";

    EXPECT_EQ(playBoxZero(), octaveUp) << host->err();
    EXPECT_EQ(readBytes(file), saved) << "nothing changed, the same bytes again";

    writeBytes(file, Bytes{'{', '}'});
    EXPECT_EQ(playBoxZero(), pitches) << "a file that cannot be read: the defaults";
    EXPECT_EQ(readBytes(file), (Bytes{'{', '}'}));
}

// --play rolls the internal clock's transport: follow mode plays the first
// saved chord (sixteen beats long) and the editor's bar tints it, the
// output parameter having passed from the processor to the controller.
TEST_F(EditorHostTest, TheChordFollowModePlaysIsTintedInTheBar) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    ChoiceState choices = defaultChoices(compiledInScaleShapes());
    choices.follow = true;
    MidiNote n;
    n.velocity = 90;
    for (int pitch : {60, 67}) {
        n.pitch = static_cast<std::uint8_t>(pitch);
        choices.savedChords.push_back(SavedChord{"chord", {n}, 16});
    }
    const std::filesystem::path file = dir.path() / "state";
    writeBytes(file, encodeState(choices));
    ASSERT_NO_FATAL_FAILURE(startHost({"--state", file.string(), "--play", "--tempo", "60"}, withoutJack()));
    ASSERT_TRUE(waitUntil([&] { return !printed(*host, "note-on").empty(); }, 5s)) << host->out();
    EXPECT_EQ(printed(*host, "note-on").front(), "note-on ch=0 pitch=60 id=0");

    // Low in each button, clear of its caption and its length.
    const int y = 768 - static_cast<int>(SavedChordBar::kRowAboveBottom) + 44;
    const int first = 40;
    const int second = static_cast<int>(SavedChordBar::kButtonStride) + 40;
    const std::uint32_t background = static_cast<std::uint32_t>(kBackground.r) << 16 |
                                     static_cast<std::uint32_t>(kBackground.g) << 8 | kBackground.b;
    std::uint32_t tinted = background;
    EXPECT_TRUE(waitUntil(
        [&] {
            const host::WindowImage image = host::readWindow(screen.connection(), editor);
            tinted = image.at(first, y);
            return tinted != background && image.at(second, y) == background;
        },
        5s))
        << std::hex << tinted;
    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
}

}  // namespace
}  // namespace vl::test
