// The editor in a host's window on a real X server: the view made by the
// controller of the loaded bundle, embedded in a host window, its frames
// driven by the host's run loop and its input made by XTest.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SFML/Window/Context.hpp>

#include "chords/ChordVoicing.h"
#include "hosts/common/HostMessage.h"
#include "support/EditorFixture.h"
#include "support/EventMatchers.h"

// X11 after SFML (through the view's header).
#include <X11/Xatom.h>

#include "hosts/common/XTestInput.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace std::chrono_literals;
using host::Ref;

constexpr std::int16_t kVirtualSpace = 7;  // the SDK's KEY_SPACE

// The count includes the entries for the directory itself and its parent, and the descriptor
// opendir holds while reading. That surplus is the same at each call, so only the difference
// between two counts means something. A directory that cannot be opened gives 0.
int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

// Nothing is attached in this test, so the view here has one owner, the local reference. That is
// what lets the reset near the end stand for the view going away.
TEST_F(EditorTest, ControllerMakesOnlyTheEditorView) {
    Ref<IPlugView> view = createView();
    ASSERT_TRUE(view);
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("FObject"));

    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    // The third name differs from the supported one only in the case of its last letter, so the
    // comparison has to be exact. The cast on the null gives the braced list one element type; a
    // bare nullptr would not compile here.
    for (const char* other : {"HWND", "NSView", "X11EmbedWindowId", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse) << (other ? other : "null");
    // The parent is a real window, so the platform type alone is the ground for refusal, and a
    // refused call must leave the view unattached.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(window->window()), "HWND"), kResultFalse);
    EXPECT_FALSE(object->isAttached());

    // The controller forwards messages to its view while it holds it, and
    // forgets it when the view goes.
    Ref<host::HostMessage> message = Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID("anything");
    auto point = host::queryRef<Vst::IConnectionPoint>(instance->controller());
    ASSERT_TRUE(point);
    EXPECT_EQ(point->notify(message.get()), kResultOk);
    view.reset();
    // The same message through the same connection point now gets the opposite answer. A
    // controller that kept a stale pointer to its view would call into a destroyed object here.
    EXPECT_EQ(point->notify(message.get()), kResultFalse);
}

TEST_F(EditorTest, SizeFollowsOnSizeBeforeAndAfterAttach) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ViewRect rect;
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ((Size{rect.left, rect.top}), (Size{0, 0}));
    EXPECT_EQ((Size{rect.right, rect.bottom}), (Size{1280, 768}));

    context().getChoices().setCamera({0.0f, 0.0f, 2.0f, false});  // as a user's zoom leaves it
    ViewRect before{0, 0, 900, 500};
    ASSERT_EQ(view->onSize(&before), kResultOk);
    EXPECT_EQ(object->childWindow(), 0u);
    EXPECT_EQ(camera().view.getSize(), sf::Vector2f(1800.0f, 1000.0f));
    EXPECT_EQ(frameStats().uiView.getSize(), sf::Vector2f(900.0f, 500.0f));

    ASSERT_TRUE(window->attach(view.get()));
    EXPECT_EQ((Size{window->width(), window->height()}), (Size{900, 500}));
    EXPECT_TRUE(childBecomes(object, {900, 500}));
    ASSERT_NE(object->drawingTarget(), nullptr);
    EXPECT_EQ(object->drawingTarget()->getSize(), sf::Vector2u(900, 500));

    ViewRect after{0, 0, 640, 360};
    ASSERT_EQ(view->onSize(&after), kResultOk);
    EXPECT_TRUE(childBecomes(object, {640, 360}));
    EXPECT_EQ(object->drawingTarget()->getSize(), sf::Vector2u(640, 360));
    EXPECT_EQ(camera().view.getSize(), sf::Vector2f(1280.0f, 720.0f));
    const sf::View& ui = frameStats().uiView;
    EXPECT_EQ(ui.getSize(), sf::Vector2f(640.0f, 360.0f));
    EXPECT_EQ(ui.getCenter(), sf::Vector2f(320.0f, 180.0f));
    EXPECT_FLOAT_EQ(camera().zoom, 2.0f);

    // Sizes that X would refuse are clamped.
    ViewRect empty{0, 0, 0, -5};
    ASSERT_EQ(view->onSize(&empty), kResultOk);
    EXPECT_TRUE(childBecomes(object, {1, 1}));
    EXPECT_TRUE(runFrames(2));
    window->remove();
}

TEST_F(EditorTest, ResizeRequestsFromBothSides) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));

    // The view's own frame side resizes its frames and the camera, not the
    // size the host gave.
    auto asFrame = host::queryRef<IPlugFrame>(view.get());
    ASSERT_TRUE(asFrame);
    ViewRect small{0, 0, 700, 400};
    EXPECT_EQ(asFrame->resizeView(view.get(), &small), kResultOk);
    EXPECT_EQ(object->drawingTarget()->getSize(), sf::Vector2u(700, 400));
    EXPECT_EQ(camera().view.getSize(), sf::Vector2f(700.0f, 400.0f) * camera().zoom);
    ViewRect rect;
    view->getSize(&rect);
    EXPECT_EQ((Size{rect.getWidth(), rect.getHeight()}), (Size{1280, 768}));

    // The host's frame: the host window resizes and tells the view.
    ViewRect wanted{0, 0, 1000, 600};
    EXPECT_EQ(window->frame().resizeView(view.get(), &wanted), kResultOk);
    view->getSize(&rect);
    EXPECT_EQ((Size{rect.getWidth(), rect.getHeight()}), (Size{1000, 600}));
    EXPECT_TRUE(childBecomes(object, {1000, 600}));

    // A size chosen outside the host (a user dragging the window edge).
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XResizeWindow(other, window->window(), 800, 450);
    XSync(other, False);
    XCloseDisplay(other);
    EXPECT_TRUE(loop->runUntil(
        [&] {
            view->getSize(&rect);
            return rect.getWidth() == 800 && rect.getHeight() == 450;
        },
        2s));
    EXPECT_TRUE(childBecomes(object, {800, 450}));
    window->remove();
}

// One row of the frame rate table: the rate asked for, the rate kept after clamping to 1 to 240,
// and the timer interval in whole milliseconds. The interval is 1000 divided by the kept rate,
// rounded down: 1000 / 7 gives 142 and 1000 / 240 gives 4.
struct FramerateCase {
    int requested;
    int kept;
    Linux::TimerInterval interval;
};

TEST_F(EditorTest, FramerateSetsTheTimerInterval) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    // The interval before any change is the one that 120 frames per second gives: 1000 / 120,
    // rounded down to 8.
    EXPECT_EQ(loop->timerInterval(timerOf(view.get())), 8u);
    for (const FramerateCase c :
         {FramerateCase{0, 1, 1000}, {1000, 240, 4}, {7, 7, 142}, {-3, 1, 1000}, {120, 120, 8}}) {
        object->setFramerate(c.requested);
        EXPECT_EQ(object->getFramerate(), c.kept) << c.requested;
        EXPECT_EQ(loop->timerInterval(timerOf(view.get())), c.interval) << c.requested;
        // A new rate has to replace the registered timer. One added beside the old would make this
        // 2 and tick the view twice.
        EXPECT_EQ(loop->timerCount(), 1u);
    }
    window->remove();
    EXPECT_EQ(loop->timerCount(), 0u);
    object->setFramerate(60);  // removed: nothing registers the timer again
    EXPECT_EQ(loop->timerCount(), 0u);
}

// The timer needs two things at once, an attached view and a frame, through which the run loop is
// reached. The test takes each away and gives it back in turn, and the count must be 1 only while
// both are there.
TEST_F(EditorTest, TimerFollowsTheFrame) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    // A host that gives the frame only after attached.
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(window->window()), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(loop->timerCount(), 0u);
    EXPECT_EQ(view->setFrame(&window->frame()), kResultOk);
    EXPECT_EQ(loop->timerCount(), 1u);
    EXPECT_TRUE(runFrames(3));

    // A null frame is answered with kResultFalse, yet it still takes effect: the timer is gone
    // afterwards. The result must not be read as nothing done.
    EXPECT_EQ(view->setFrame(nullptr), kResultFalse);
    EXPECT_EQ(loop->timerCount(), 0u);
    EXPECT_FALSE(object->isTimerRegistered());
    EXPECT_EQ(view->setFrame(&window->frame()), kResultOk);
    EXPECT_EQ(loop->timerCount(), 1u);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(loop->timerCount(), 0u);
    // The frame is accepted after removed, but without a parent there is nothing to draw, so no
    // timer may start.
    EXPECT_EQ(view->setFrame(&window->frame()), kResultOk);
    EXPECT_EQ(loop->timerCount(), 0u);
    EXPECT_EQ(view->removed(), kResultOk);  // a second removed finds nothing to do
    EXPECT_EQ(view->setFrame(nullptr), kResultFalse);
}

TEST_F(EditorTest, AttachedOnceWithXEmbedInfo) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    const unsigned long child = object->childWindow();
    ASSERT_NE(child, 0u);
    // A second attached is refused before it touches anything: the child keeps its id, so the
    // running editor is neither replaced nor leaked.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(window->window()), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(object->childWindow(), child);

    Display* d = window->display();
    // With True the atom is looked up and not created, so a value other than 0 shows that some
    // client has already interned it.
    const Atom xembedInfo = XInternAtom(d, "_XEMBED_INFO", True);
    ASSERT_NE(xembedInfo, 0u);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(
        XGetWindowProperty(d, child, xembedInfo, 0, 2, False, AnyPropertyType, &type, &format, &items, &after, &data),
        Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(format, 32);
    ASSERT_EQ(items, 2u);
    // Xlib hands out items of format 32 as an array of long, even where long has 64 bits. Reading
    // them as 32-bit integers would take the upper half of the first item for the second.
    const long* info = reinterpret_cast<const long*>(data);
    EXPECT_EQ(info[0], 0);  // version
    EXPECT_EQ(info[1], 0);  // flags
    XFree(data);

    // Reattached after removed: a new child in the same parent.
    window->remove();
    EXPECT_EQ(object->childWindow(), 0u);
    // The same view object must be able to attach again, so removed has to leave it as it was
    // before the first attach.
    ASSERT_TRUE(window->attach(view.get()));
    EXPECT_NE(object->childWindow(), 0u);
    EXPECT_TRUE(runFrames(2));
    window->remove();
}

TEST_F(EditorTest, RightButtonDragWithRealInputPansTheCamera) {
    host::XTestInput input;
    ASSERT_TRUE(input.ok());
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    ASSERT_TRUE(runFrames(2));
    const unsigned long child = object->childWindow();

    // Both are read before the press, as the drag moves the centre and the expected shift is
    // scaled by the zoom.
    const sf::Vector2f start = camera().view.getCenter();
    const float zoom = camera().zoom;
    input.moveTo(child, 400, 300);
    input.pressButton(3);
    ASSERT_TRUE(loop->runUntil([&] { return camera().dragging; }, 2s)) << "the press did not reach the view";
    // The last step ends at 500, 350, a drag of 100 pixels to the right and 50 down.
    for (int step = 1; step <= 10; ++step) input.moveTo(child, 400 + 10 * step, 300 + 5 * step);
    input.releaseButton(3);
    // The release follows the moves from the same input client, so once dragging is false the
    // moves before it have been handled and the centre is final.
    ASSERT_TRUE(loop->runUntil([&] { return !camera().dragging; }, 2s));

    // The grid follows the pointer: the view centre moves against the drag.
    const sf::Vector2f moved = camera().view.getCenter() - start;
    EXPECT_NEAR(moved.x, -100.0f * zoom, 1e-3f);
    EXPECT_NEAR(moved.y, -50.0f * zoom, 1e-3f);
    window->remove();
}

TEST_F(EditorTest, FramesClearToTheBackgroundColour) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    const unsigned long child = object->childWindow();
    Display* d = window->display();

    // The colour most pixels of the child window show, once frames ran.
    auto dominant = [&] {
        // Each eighth pixel in both directions is enough to find the main colour and keeps the
        // repeated reads cheap. On a tie the lowest pixel value wins, since the map is walked in
        // order and only a larger count replaces the best.
        const WindowImage image = readWindow(d, child);
        std::map<unsigned long, int> counts;
        for (int y = 0; y < image.height; y += 8)
            for (int x = 0; x < image.width; x += 8) ++counts[image.at(x, y)];
        unsigned long best = 0;
        int bestCount = 0;
        for (const auto& [pixel, count] : counts)
            if (count > bestCount) best = pixel, bestCount = count;
        return best;
    };
    const unsigned long background = (32ul << 16) | (32ul << 8) | 32ul;
    EXPECT_TRUE(loop->runUntil(
        [&] {
            // Frames need loop time between two reads of the window, so the condition runs the
            // loop itself before it looks.
            loop->runFor(20ms);
            return dominant() == background;
        },
        5s))
        << std::hex << dominant();
    window->remove();
}

TEST_F(EditorTest, ManyOpenCloseCyclesKeepNoDescriptors) {
    auto cycle = [&] {
        Ref<IPlugView> view = createView();
        // A failed assertion here leaves only the lambda, not the test. The loop below therefore
        // asks HasFatalFailure after each cycle.
        ASSERT_TRUE(window->attach(view.get()));
        loop->runOnce(0);
        // The tick is made by hand so that each cycle does a frame's work without waiting for the
        // timer's interval.
        viewObject(view.get())->onTimer();
        window->remove();
    };
    cycle();  // the first one opens what stays for the process (SFML's connection)
    const int before = openDescriptors();
    for (int i = 0; i < 200; ++i) {
        cycle();
        if (HasFatalFailure()) return;
    }
    // The counts must match exactly: a single descriptor kept per cycle would show as 200 more.
    EXPECT_EQ(openDescriptors(), before);
}

// What this process writes to its standard error while `run` runs.
std::string standardErrorOf(const std::function<void()>& run) {
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "(no file to keep standard error in)";
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string written;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) written.push_back(static_cast<char>(c));
    std::fclose(file);
    return written;
}

// The driver's remarks on the GL context it gives stay out of the host's
// log, each time an editor opens.
TEST_F(EditorTest, OpeningAnEditorWritesNothingToTheHostsLog) {
    for (int editor = 0; editor < 2; ++editor) {
        SCOPED_TRACE(editor);
        const std::string log = standardErrorOf([&] {
            Ref<IPlugView> view = createView();
            ASSERT_TRUE(window->attach(view.get()));
            EXPECT_TRUE(loop->runUntil([&] { return viewObject(view.get())->sceneDriver().framesDrawn() > 0; }, 5s));
            window->remove();
        });
        EXPECT_EQ(log, "");
    }
    // The editor's request for a context, made without its care: what there was to keep back.
    const std::string remarks = standardErrorOf([] { sf::Context context(sf::ContextSettings(24, 0, 0, 4, 6), 1, 1); });
    if (remarks.find("OpenGL context") == std::string::npos)
        GTEST_SKIP() << "this display's driver makes no remarks on the context: the test shows nothing";
}

TEST_F(EditorTest, HostDestroysTheParentRightAfterRemoved) {
    Ref<IPlugView> view = createView();
    ASSERT_TRUE(window->attach(view.get()));
    ASSERT_TRUE(runFrames(3));
    window->remove();
    window->destroyNativeWindow();
    // The loop runs on after the window is gone, so a timer or event handler left behind by
    // removed would act now, while the view still exists.
    loop->runFor(30ms);
    view.reset();

    // The process lives on, and a new editor works in a new window.
    expectANewEditorWorks();
}

TEST_F(EditorTest, ParentDestroyedUnderAnAttachedView) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    ASSERT_TRUE(runFrames(2));
    window->destroyNativeWindow();
    // The view sees its child go and stops its frames.
    EXPECT_TRUE(loop->runUntil([&] { return !object->isTimerRegistered() && object->drawingTarget() == nullptr; }, 2s));
    window->remove();
    view.reset();
    expectANewEditorWorks();
}

// The host destroys the parent and goes on with the view before a single
// tick has let the view see it: nothing may be sent on the dead windows.
TEST_F(EditorTest, ParentDestroyedAndTheViewUsedBeforeTheNextTick) {
    // Both orders matter: onSize would send a resize to the dead child, while removed and the
    // release would tear it down. No loop runs between the destruction and these calls.
    for (const bool resizeFirst : {false, true}) {
        SCOPED_TRACE(resizeFirst ? "onSize, removed, release" : "removed, release");
        Ref<IPlugView> view = createView();
        ASSERT_TRUE(window->attach(view.get()));
        ASSERT_TRUE(runFrames(2));
        window->destroyNativeWindow();
        if (resizeFirst) {
            ViewRect smaller{0, 0, 640, 480};
            EXPECT_EQ(view->onSize(&smaller), kResultOk);
        }
        window->remove();
        view.reset();
        expectANewEditorWorks();  // the process and new editors live on
    }
}

TEST_F(EditorTest, HostKeysAnswerWhetherTheEditorUsesThem) {
    Ref<IPlugView> view = createView();
    ASSERT_TRUE(window->attach(view.get()));
    EXPECT_EQ(view->onKeyDown(u'r', 0, 0), kResultTrue);
    EXPECT_EQ(view->onKeyUp(u'r', 0, 0), kResultTrue);
    // Space is not the editor's key. The answer kResultFalse tells the host so, on the press and
    // on the release alike, and leaves the key to the host.
    EXPECT_EQ(view->onKeyDown(u' ', kVirtualSpace, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(u' ', kVirtualSpace, 0), kResultFalse);
    EXPECT_TRUE(runFrames(2));
    // The keys wait in a queue until a frame takes them, so it must be empty after two frames.
    EXPECT_EQ(viewObject(view.get())->sceneDriver().queuedHostEvents(), 0u);
    window->remove();
}

TEST_F(EditorTest, RemovedStopsAHeldChord) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    Ref<IPlugView> view = createView();
    ASSERT_TRUE(window->attach(view.get()));
    IMidiMessenger* messenger = context().getMidiMessenger();
    ASSERT_NE(messenger, nullptr);
    MidiNote note;
    note.pitch = 60;
    note.velocity = 100;
    ASSERT_TRUE(messenger->sendNotes({note}));
    block.process(*instance->processor(), 128);
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{on(60, 0)}));

    // The note is still held here, with no release sent. Removed has to stop it, or it would sound
    // on with no editor left to end it.
    window->remove();
    EXPECT_FALSE(messenger->isPlaying());
    // The messenger is silent at once, but the note-off reaches the host only in the output of the
    // next processed block.
    block.process(*instance->processor(), 128);
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{off(60, 0)}));
}

TEST_F(EditorTest, LeftClickWithRealInputPlaysAChordBox) {
    host::XTestInput input;
    ASSERT_TRUE(input.ok());
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    ASSERT_TRUE(runFrames(2));
    const ChordBoxSpot spot = highestChordBox(view.get());
    ASSERT_NE(spot.noteBlock, nullptr) << "no chord box on screen";
    const sf::Vector2i pixel = spot.pixel;
    const MainNoteBlock* noteBlock = spot.noteBlock;
    const NoteChordBlock& chordBox = spot.chordBox();
    std::vector<int> pitches;
    // A copy, so the pitches are worked out from the settings as they stand before the click and
    // building them leaves the editor's own settings alone.
    VoicingSettings settings = context().getVoicingSettings();
    for (const MidiNote& n : buildChordNotes(settings, noteBlock->getDegreeIndex(), noteBlock->getInversion(),
                                             chordBox.stackEntry(), context().getConfig()))
        pitches.push_back(n.pitch);
    ASSERT_FALSE(pitches.empty());

    IMidiMessenger* messenger = context().getMidiMessenger();
    ASSERT_NE(messenger, nullptr);
    input.moveTo(object->childWindow(), pixel.x, pixel.y);
    input.pressButton(1);
    // The click is handled in a tick of the run loop. Processing a block before the messenger
    // plays could give an output with no notes in it.
    ASSERT_TRUE(loop->runUntil([&] { return messenger->isPlaying(); }, 2s)) << "the click did not reach the view";
    block.process(*instance->processor(), 128);
    std::vector<int> played;
    for (const NoteEvent& e : noteEvents(block.output().all())) {
        EXPECT_TRUE(e.on);
        played.push_back(e.pitch);
    }
    // Comparing the whole lists also catches a missing, doubled or additional note and a changed
    // order.
    EXPECT_EQ(played, pitches);

    input.releaseButton(1);
    ASSERT_TRUE(loop->runUntil([&] { return !messenger->isPlaying(); }, 2s));
    block.process(*instance->processor(), 128);
    std::vector<int> released;
    for (const NoteEvent& e : noteEvents(block.output().all())) {
        EXPECT_FALSE(e.on);
        released.push_back(e.pitch);
    }
    EXPECT_EQ(released, pitches);
    window->remove();
}

TEST_F(EditorTest, AKeyFromTheWindowAndTheHostInOneTickActsOnce) {
    host::XTestInput input;
    ASSERT_TRUE(input.ok());
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    // Only direct calls of onTimer tick the view in this test, as the loop is never run, so what
    // falls within one tick is exactly what stands between two calls.
    object->setFramerate(1);  // the ticks below are made by hand
    object->onTimer();
    VoicingSettings& settings = context().getVoicingSettings();
    ASSERT_EQ(settings.transpose, 0);

    // T raises the transpose on its release. The child has the focus, so X
    // delivers it, alone first.
    auto tapThroughX = [&] {
        input.tap(XK_t);
        usleep(50 * 1000);  // the server's events reach the view's connection
    };
    tapThroughX();
    object->onTimer();
    // This first tap proves that X delivers the key. Without it the 2 expected below would prove
    // little, since the host's copy alone would also raise the value by one.
    ASSERT_EQ(settings.transpose, 1) << "the key did not reach the view through X";

    // The host forwards the same key within the same tick.
    tapThroughX();
    EXPECT_EQ(view->onKeyDown(u't', 0, 0), kResultTrue);
    EXPECT_EQ(view->onKeyUp(u't', 0, 0), kResultTrue);
    object->onTimer();
    // Two copies of one key in a tick count as one, so the value goes from 1 to 2. Acting on both
    // would give 3.
    EXPECT_EQ(settings.transpose, 2);

    // Through the host alone the key still acts.
    view->onKeyDown(u't', 0, 0);
    view->onKeyUp(u't', 0, 0);
    object->onTimer();
    // Dropping the double must not outlast its tick: a later key that comes from the host alone
    // raises the value to 3.
    EXPECT_EQ(settings.transpose, 3);
    window->remove();
}

TEST_F(EditorTest, ViewKeepsItsControllerAlive) {
    Ref<IPlugView> view = createView();
    ASSERT_TRUE(window->attach(view.get()));
    ASSERT_TRUE(runFrames(2));
    window->remove();
    // The host lets go of the components before the view.
    instance.reset();
    loop->runFor(10ms);
    view.reset();
}

}  // namespace
}  // namespace vl::test
