// The progression out of the editor as MIDI files: the E key's file in the
// music folder and what the status column says; saved chords dragged out
// of the bar onto a real toolkit's drop site (GTK, in a process of its
// own), and drags that end without a drop. Every file is read back by
// python3-mido. Xlib's default error handler stays in place, as in a host:
// a failed X request of the drag would end this process.
#include <sys/stat.h>

#include <signal.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/ScaleBlock.h"
#include "gui/XdndDragSource.h"
#include "hosts/common/ProcessBlock.h"
#include "midifile/MidiFolders.h"
#include "support/ChildProcess.h"
#include "support/EditorFixture.h"
#include "support/MidiFileReader.h"
#include "support/ScopedVariable.h"

// X11 after SFML (through the view's header).
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "hosts/common/XTestInput.h"

namespace vl::test {
namespace {

namespace fs = std::filesystem;
using namespace Steinberg;
using host::Ref;

std::string makeTemporaryFolder() {
    char name[] = "/tmp/vela-export-XXXXXX";
    return ::mkdtemp(name) != nullptr ? name : "";
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class EditorExportTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
        ASSERT_FALSE(home.empty());
        // The music folder as the user's directories file names it.
        fs::create_directories(home + "/config");
        std::ofstream(home + "/config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Songs\"\n";
    }
    void TearDown() override {
        fs::remove_all(home);
        EditorTest::TearDown();
    }
    // Opens the editor and waits for its first frames.
    LinuxX11TimerView* open(IPlugView* view) {
        EXPECT_TRUE(window->attach(view));
        EXPECT_TRUE(runFrames(2));
        return viewObject(view);
    }
    void pressE(LinuxX11TimerView* view) {
        input.moveTo(view->childWindow(), 600, 300);
        input.tap(XK_e);
        loop->runFor(60ms);
    }
    std::string exportRow(IPlugView* view) {
        return sceneOf(view)->scaleBlock()->statusText(ScaleBlock::kExportRow).getString().toAnsiString();
    }

    std::string home = makeTemporaryFolder();
    ScopedVariable homeVariable{"HOME", home};
    ScopedVariable configVariable{"XDG_CONFIG_HOME", home + "/config"};
    ScopedVariable cacheVariable{"XDG_CACHE_HOME", home + "/cache"};
    host::XTestInput input;
};

TEST_F(EditorExportTest, EWritesANewFileEachTimeAndNamesIt) {
    ChoiceModel& choices = context().getChoices();
    ASSERT_TRUE(choices.addSavedChord("Am", {savedNote(57, 99), savedNote(60, 88), savedNote(64, 77)}));
    ASSERT_TRUE(choices.addSavedChord("F", {savedNote(53, 66), savedNote(57, 55), savedNote(60, 44)}, 2));
    ASSERT_TRUE(choices.setStrumMs(50));
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const fs::path folder = home + "/Songs/vela.blocks";

    // The host plays at 97 BPM: the file takes the tempo of its last block.
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    block.context().tempo = 97.0;
    block.process(*instance->processor(), 512);

    pressE(object);
    ASSERT_EQ(filesIn(folder), std::vector<std::string>{"progression-001.mid"});
    EXPECT_EQ(exportRow(view.get()), "progression-001.mid [e]");
    const ReadMidiFile file = readMidiFile(folder / "progression-001.mid");
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.tempo, 618557);  // 60 000 000 / 97, rounded
    // 50 ms at 97 BPM is 38.8 ticks a note, upwards; four beats, then two.
    const std::vector<ReadNote> expected{{0, true, 0, 57, 99},    {39, true, 0, 60, 88},   {78, true, 0, 64, 77},
                                         {1920, false, 0, 57, 0}, {1920, false, 0, 60, 0}, {1920, false, 0, 64, 0},
                                         {1920, true, 0, 53, 66}, {1959, true, 0, 57, 55}, {1998, true, 0, 60, 44},
                                         {2880, false, 0, 53, 0}, {2880, false, 0, 57, 0}, {2880, false, 0, 60, 0}};
    EXPECT_EQ(file.notes, expected);

    // A second press: a second file beside the first, which stays as it was.
    // A block since that gave no tempo leaves the last one that did.
    block.context().tempo = 200.0;
    block.context().state &= ~Vst::ProcessContext::kTempoValid;
    block.process(*instance->processor(), 512);
    const auto firstSize = fs::file_size(folder / "progression-001.mid");
    pressE(object);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"progression-001.mid", "progression-002.mid"}));
    EXPECT_EQ(exportRow(view.get()), "progression-002.mid [e]");
    EXPECT_EQ(fs::file_size(folder / "progression-001.mid"), firstSize);
    const ReadMidiFile second = readMidiFile(folder / "progression-002.mid");
    EXPECT_EQ(second.tempo, 618557);
    EXPECT_EQ(second.notes, expected);

    // The row goes after its few seconds, with no input to draw a frame for.
    const std::uint64_t drawn = object->sceneDriver().framesDrawn();
    EXPECT_TRUE(loop->runUntil([&] { return exportRow(view.get()).empty(); },
                               ScaleBlock::kExportMessageTime + std::chrono::seconds(2)));
    EXPECT_GT(object->sceneDriver().framesDrawn(), drawn);
    window->remove();
}

TEST_F(EditorExportTest, NothingToWriteOrNowhereToWriteItSaysWhy) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    pressE(object);
    EXPECT_EQ(exportRow(view.get()), "no chords to export [e]");
    EXPECT_FALSE(fs::exists(home + "/Songs"));

    // A music folder no one may write in, also not root.
    std::ofstream(home + "/config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"/proc\"\n";
    ASSERT_TRUE(context().getChoices().addSavedChord("C", {savedNote(60, 100)}));
    pressE(object);
    EXPECT_EQ(exportRow(view.get()), "folder not writable [e]");
    EXPECT_FALSE(fs::exists("/proc/vela.blocks"));
    window->remove();
}

// The drop site's place on the screen, right of the host's window.
constexpr int kTargetX = 1400, kTargetY = 200, kTargetSide = 300;

class EditorDragTest : public EditorExportTest {
protected:
    void SetUp() override {
        EditorExportTest::SetUp();
        ChoiceModel& choices = context().getChoices();
        ASSERT_TRUE(choices.addSavedChord("C", {savedNote(60, 100), savedNote(64, 90), savedNote(67, 80)}));
        ASSERT_TRUE(
            choices.addSavedChord("G7", {savedNote(55, 70), savedNote(59, 71), savedNote(62, 72), savedNote(65, 73)}));
        ASSERT_TRUE(instance->startProcessing(48000.0, 512));
        view = createView();
        object = open(view.get());
        root = DefaultRootWindow(window->display());
    }
    void TearDown() override {
        view.reset();  // before the plug-in goes
        EditorExportTest::TearDown();
    }
    // A GTK window that takes dropped files ("take") or none ("refuse").
    std::unique_ptr<ChildProcess> startTarget(const char* mode) {
        auto target = std::make_unique<ChildProcess>(std::vector<std::string>{
            VELA_PYTHON, VELA_DROP_TARGET, mode, std::to_string(kTargetX), std::to_string(kTargetY),
            std::to_string(kTargetSide), std::to_string(kTargetSide)});
        EXPECT_TRUE(target->waitForOutput("ready", 10s)) << target->err();
        return target;
    }
    sf::Vector2i button(int index) const {
        return {static_cast<int>(SavedChordBar::kButtonStride) * index + 37,
                768 - static_cast<int>(SavedChordBar::kRowAboveBottom) + 25};
    }
    // A left press at `pixel` of the editor, then the pointer over the drop site.
    void pressAndDragOut(sf::Vector2i pixel) {
        input.moveTo(object->childWindow(), pixel.x, pixel.y);
        loop->runFor(30ms);
        input.pressButton(1);
        loop->runFor(60ms);
        input.moveTo(object->childWindow(), pixel.x, pixel.y - 20);
        loop->runFor(30ms);
        overTarget(0);
    }
    void overTarget(int offset) {
        input.moveTo(root, kTargetX + kTargetSide / 2 + offset, kTargetY + kTargetSide / 2);
        loop->runFor(150ms);
    }
    bool dragging() const { return object->dragSource() != nullptr && object->dragSource()->active(); }
    bool dragEnds() {
        return loop->runUntil([&] { return !dragging(); }, 5s);
    }
    // The drop's one URI as a local path, or empty.
    static std::string droppedPath(const ChildProcess& target) {
        const std::string out = target.out();
        const std::size_t at = out.find("drop file://");
        if (at == std::string::npos) return {};
        const std::size_t end = out.find_first_of(" \n", at + 12);
        return out.substr(at + 12, end - at - 12);
    }
    // What a file of `chords` (saved chords, four beats each) holds.
    std::vector<ReadNote> expectedNotes(std::vector<std::size_t> chords) {
        std::vector<ReadNote> notes;
        const auto& saved = context().getChoices().state().savedChords;
        std::uint32_t start = 0;
        for (std::size_t c : chords) {
            for (const MidiNote& n : saved[c].notes) notes.push_back({start, true, 0, n.pitch, n.velocity});
            for (const MidiNote& n : saved[c].notes) notes.push_back({start + 1920, false, 0, n.pitch, 0});
            start += 1920;
        }
        return notes;
    }
    // The editor goes on: a click on a saved chord plays it, its release ends it.
    void expectTheEditorGoesOn() {
        IMidiMessenger* messenger = context().getMidiMessenger();
        const sf::Vector2i first = button(0);
        input.moveTo(object->childWindow(), first.x, first.y);
        input.pressButton(1);
        EXPECT_TRUE(loop->runUntil([&] { return messenger->isPlaying(); }, 2s)) << "the click played nothing";
        input.releaseButton(1);
        EXPECT_TRUE(loop->runUntil([&] { return !messenger->isPlaying(); }, 2s));
        EXPECT_FALSE(dragging());
    }

    Ref<IPlugView> view;
    LinuxX11TimerView* object = nullptr;
    unsigned long root = 0;
};

// A chord dragged onto the drop site arrives as a file:// URI of a file
// that holds that chord alone; a click without moving plays as before.
TEST_F(EditorDragTest, AChordDraggedOutArrivesAsItsFile) {
    const auto target = startTarget("take");
    expectTheEditorGoesOn();

    IMidiMessenger* messenger = context().getMidiMessenger();
    pressAndDragOut(button(1));
    ASSERT_TRUE(dragging()) << "no drag began";
    EXPECT_FALSE(messenger->isPlaying()) << "the drag ends what the press played";
    EXPECT_NE(object->dragSource()->currentTarget(), 0u) << "the drop site is not the drag's target";
    input.releaseButton(1);
    ASSERT_TRUE(loop->runUntil([&] { return !droppedPath(*target).empty(); }, 5s)) << target->out() << target->err();
    EXPECT_TRUE(dragEnds());
    EXPECT_EQ(object->dragSource()->lastOutcome(), XdndDragSource::Outcome::kFinished);

    const std::string path = droppedPath(*target);
    EXPECT_EQ(path, dragFolder() + "/G7.mid");
    const ReadMidiFile file = readMidiFile(path);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.notes, expectedNotes({1}));
    expectTheEditorGoesOn();
    window->remove();
}

// The whole progression: pressed beside the buttons, or on one with Shift held.
TEST_F(EditorDragTest, TheBarBesideItsChordsOrShiftDragsTheWholeProgression) {
    const auto target = startTarget("take");
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift on a chord" : "beside the chords");
        std::filesystem::remove_all(dragFolder());
        if (shift) input.pressKey(XK_Shift_L);
        loop->runFor(30ms);
        pressAndDragOut(shift ? button(0) : button(4));
        if (shift) input.releaseKey(XK_Shift_L);
        ASSERT_TRUE(dragging()) << "no drag began";
        const std::size_t drops = target->outLines().size();
        input.releaseButton(1);
        ASSERT_TRUE(loop->runUntil([&] { return target->outLines().size() > drops; }, 5s)) << target->out();
        EXPECT_TRUE(dragEnds());
        // The newest drop is the drop site's last line.
        const std::string last = target->outLines().back();
        EXPECT_EQ(last, "drop file://" + dragFolder() + "/progression.mid");
        EXPECT_EQ(readMidiFile(dragFolder() + "/progression.mid").notes, expectedNotes({0, 1}));
    }
    // Shift was let go during the drag: the next drag takes the one chord.
    const std::size_t drops = target->outLines().size();
    pressAndDragOut(button(1));
    ASSERT_TRUE(dragging()) << "no drag began";
    input.releaseButton(1);
    ASSERT_TRUE(loop->runUntil([&] { return target->outLines().size() > drops; }, 5s)) << target->out();
    EXPECT_TRUE(dragEnds());
    EXPECT_EQ(target->outLines().back(), "drop file://" + dragFolder() + "/G7.mid");
    window->remove();
}

// A drop site of the test's own on a connection of its own, which answers
// when the test says so.
class SlowTarget {
public:
    explicit SlowTarget(Window root) : display(XOpenDisplay(nullptr)) {
        if (display == nullptr) return;
        window = XCreateSimpleWindow(display, root, kTargetX, kTargetY, kTargetSide, kTargetSide, 0, 0, 0);
        const unsigned long version = XdndDragSource::kVersion;
        XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~SlowTarget() {
        if (display != nullptr) XCloseDisplay(display);
    }
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }
    // The XDND messages that came since the last call, by name.
    std::vector<std::string> messages() {
        std::vector<std::string> names;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != ClientMessage) continue;
            char* name = XGetAtomName(display, event.xclient.message_type);
            names.push_back(name != nullptr ? name : "");
            XFree(name);
            source = static_cast<Window>(event.xclient.data.l[0]);
        }
        return names;
    }
    void send(const char* type, long accepts) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = source;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(window);
        event.xclient.data.l[1] = accepts;
        event.xclient.data.l[4] = static_cast<long>(atom("XdndActionCopy"));
        XSendEvent(display, source, False, NoEventMask, &event);
        XSync(display, False);
    }

    Display* display;
    Window window = 0;
    Window source = 0;  // the sender of the last message
};

// Let go before the drop site's first answer: the drop waits for the answer.
TEST_F(EditorDragTest, ALetGoBeforeTheTargetAnswersWaitsForTheAnswer) {
    SlowTarget target(root);
    ASSERT_NE(target.display, nullptr);
    pressAndDragOut(button(0));
    ASSERT_TRUE(dragging()) << "no drag began";
    std::vector<std::string> seen = target.messages();
    ASSERT_EQ(seen, (std::vector<std::string>{"XdndEnter", "XdndPosition"}));
    input.releaseButton(1);
    loop->runFor(60ms);
    target.send("XdndStatus", 1);
    ASSERT_TRUE(loop->runUntil(
        [&] {
            for (const std::string& m : target.messages()) seen.push_back(m);
            return seen.size() > 2;
        },
        2s));
    EXPECT_EQ(seen.back(), "XdndDrop");
    target.send("XdndFinished", 1);
    EXPECT_TRUE(dragEnds());
    EXPECT_EQ(object->dragSource()->lastOutcome(), XdndDragSource::Outcome::kFinished);
    expectTheEditorGoesOn();
    window->remove();
}

// A drag folder that cannot be made: no drag and no file, and the editor goes on.
TEST_F(EditorDragTest, NoDragWithoutItsFile) {
    const ScopedVariable cache("XDG_CACHE_HOME", "/proc/vela.blocks-cache");
    pressAndDragOut(button(0));
    EXPECT_FALSE(dragging());
    input.releaseButton(1);
    loop->runFor(60ms);
    expectTheEditorGoesOn();
    EXPECT_FALSE(fs::exists("/proc/vela.blocks-cache"));
    window->remove();
}

// Drags that end without a drop end quietly, and the editor goes on.
enum class Ending { kEscape, kTargetRefuses, kTargetDestroyed, kEditorRemoved, kTargetSilent };

class DragEndingTest : public EditorDragTest, public ::testing::WithParamInterface<Ending> {
protected:
    // A window at the drop site's place that says it takes drops and never answers.
    Window silentTarget() {
        Display* display = window->display();
        const Window made = XCreateSimpleWindow(display, root, kTargetX, kTargetY, kTargetSide, kTargetSide, 0, 0, 0);
        const unsigned long version = XdndDragSource::kVersion;
        XChangeProperty(display, made, XInternAtom(display, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XMapWindow(display, made);
        XSync(display, False);
        return made;
    }
};

TEST_P(DragEndingTest, EndsQuietly) {
    const Ending ending = GetParam();
    std::unique_ptr<ChildProcess> target;
    Window silent = 0;
    if (ending == Ending::kTargetSilent)
        silent = silentTarget();
    else
        target = startTarget(ending == Ending::kTargetRefuses ? "refuse" : "take");
    pressAndDragOut(button(0));
    ASSERT_TRUE(dragging()) << "no drag began";
    switch (ending) {
        case Ending::kEscape:
            input.tap(XK_Escape);
            loop->runFor(60ms);
            EXPECT_FALSE(dragging());
            break;
        case Ending::kTargetRefuses:
            overTarget(10);
            break;
        case Ending::kTargetDestroyed:
            target->signal(SIGKILL);
            target->waitForExit(5s);
            overTarget(10);
            overTarget(20);
            break;
        case Ending::kEditorRemoved:
            window->remove();
            break;
        case Ending::kTargetSilent:
            EXPECT_EQ(object->dragSource()->currentTarget(), silent);
            overTarget(10);
            break;
    }
    input.releaseButton(1);
    loop->runFor(60ms);
    if (ending == Ending::kEditorRemoved) {
        expectANewEditorWorks();
    } else {
        EXPECT_TRUE(dragEnds());
        EXPECT_NE(object->dragSource()->lastOutcome(), XdndDragSource::Outcome::kFinished);
        expectTheEditorGoesOn();
        window->remove();
    }
    loop->runFor(100ms);
    if (target) {
        EXPECT_EQ(target->out().find("drop"), std::string::npos) << target->out();
    }
    if (silent != 0) XDestroyWindow(window->display(), silent);
}

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    static const char* const names[] = {"Escape", "TargetRefuses", "TargetDestroyed", "EditorRemoved", "TargetSilent"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Drag, DragEndingTest,
                         ::testing::Values(Ending::kEscape, Ending::kTargetRefuses, Ending::kTargetDestroyed,
                                           Ending::kEditorRemoved, Ending::kTargetSilent),
                         endingName);

}  // namespace
}  // namespace vl::test
