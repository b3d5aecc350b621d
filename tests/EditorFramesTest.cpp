// Frames only when something shown changed, on a real X server: with no
// input the ticks draw nothing, and after each kind of change the window
// shows exactly what a frame drawn from scratch shows.
#include <functional>
#include <string>

#include "choices/StateCodec.h"
#include "support/EditorFixture.h"
#include "support/StateStreams.h"

// X11 after SFML (through the view's header).
#include <X11/keysym.h>

#include "hosts/common/XTestInput.h"
#include "vst3/gui/IPlugViewContentScaleSupport.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using host::Ref;

class EditorFramesTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
        view = createView();
        ASSERT_TRUE(window->attach(view.get()));
        object = viewObject(view.get());
        child = object->childWindow();
        input.moveTo(child, 1279, 767);  // over nothing
        ASSERT_TRUE(runFrames(3));
        loop->runFor(30ms);
    }
    void TearDown() override {
        window->remove();
        view.reset();
        EditorTest::TearDown();
    }
    std::uint64_t frames() const { return object->sceneDriver().framesDrawn(); }
    // Lets the view take in what happened: a few ticks and the X server's round trips.
    void settle() {
        loop->runFor(40ms);
        runFrames(3);
        loop->runFor(20ms);
    }
    // What the window shows now, then what it shows after a frame drawn
    // whatever changed: the same when no change was missed.
    void expectTheFullFrame(const std::string& change) {
        const WindowImage shown = readWindow(window->display(), child);
        object->redraw();
        const std::uint64_t before = frames();
        ASSERT_TRUE(runFrames(2));
        ASSERT_EQ(frames(), before + 1) << change << ": an invalidated tick draws once";
        loop->runFor(20ms);
        const WindowImage full = readWindow(window->display(), child);
        ASSERT_EQ(shown.width, full.width) << change;
        ASSERT_EQ(shown.height, full.height) << change;
        int differing = 0;
        for (std::size_t i = 0; i < full.pixels.size(); ++i) differing += shown.pixels[i] != full.pixels[i];
        EXPECT_EQ(differing, 0) << change << ": the window missed a frame";
    }

public:
    // For the changes below, made from outside the fixture.
    using EditorTest::context;
    using EditorTest::instance;
    using EditorTest::loop;
    using EditorTest::window;
    host::XTestInput input;
    Ref<IPlugView> view;
    LinuxX11TimerView* object = nullptr;
    unsigned long child = 0;
};

// With nothing to do the view stops its timer and draws nothing; X input,
// the host's keys and a change of the choices each wake it, and it sleeps
// again once it has taken them in.
TEST_F(EditorFramesTest, AnIdleEditorSleepsUntilSomethingHappens) {
    ASSERT_TRUE(object->isConnectionWatched());
    ASSERT_TRUE(loop->runUntil([&] { return !object->isTimerRegistered(); }, 2s)) << "an idle editor keeps ticking";
    const std::uint64_t ticks = loop->timerCallbacks();
    const std::uint64_t drawn = frames();
    loop->runFor(300ms);
    EXPECT_EQ(loop->timerCallbacks(), ticks) << "ticks while asleep";
    EXPECT_EQ(frames(), drawn);

    struct Wake {
        const char* name;
        std::function<void()> make;
        bool draws;
    };
    const Wake wakes[] = {
        {"a move over empty space", [&] { input.moveTo(child, 1270, 760); }, false},
        {"a host key", [&] { view->onKeyDown(u'w', 0, 0), view->onKeyUp(u'w', 0, 0); }, true},
        {"a change of the choices", [&] { context().getChoices().setOctave(2); }, true},
        {"a key on the child", [&] { input.tap(XK_s); }, true},
    };
    for (const Wake& wake : wakes) {
        SCOPED_TRACE(wake.name);
        ASSERT_TRUE(loop->runUntil([&] { return !object->isTimerRegistered(); }, 2s));
        const std::uint64_t ticksBefore = loop->timerCallbacks();
        const std::uint64_t drawnBefore = frames();
        wake.make();
        EXPECT_TRUE(loop->runUntil([&] { return loop->timerCallbacks() > ticksBefore; }, 1s)) << "not woken";
        EXPECT_TRUE(loop->runUntil([&] { return !object->isTimerRegistered(); }, 2s)) << "not asleep again";
        EXPECT_EQ(frames() > drawnBefore, wake.draws);
    }
    expectTheFullFrame("after the wakes");
}

// One kind of change, made by the user, the host or another editor.
struct Change {
    const char* name;
    std::function<void(EditorFramesTest&)> make;
};

class EachChangeTest : public EditorFramesTest, public ::testing::WithParamInterface<Change> {
public:
    sf::Vector2i boxPixel() {
        const ChordBoxSpot spot = highestChordBox(view.get());
        EXPECT_NE(spot.noteBlock, nullptr);
        return spot.pixel;
    }
    // Covers the child with a window of another client and takes it away
    // again: X paints the background there and sends Expose.
    void coverAndUncover() {
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(other, DefaultScreen(other));
        const Window cover = XCreateWindow(other, DefaultRootWindow(other), 0, 0, 1280, 768, 0, CopyFromParent,
                                           InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(other, cover);
        XSync(other, False);
        loop->runFor(30ms);
        XDestroyWindow(other, cover);
        XSync(other, False);
        XCloseDisplay(other);
    }
};

TEST_P(EachChangeTest, DrawsWhatAFullFrameDraws) {
    const std::uint64_t before = frames();
    GetParam().make(*this);
    settle();
    EXPECT_GT(frames(), before) << GetParam().name << " drew no frame";
    expectTheFullFrame(GetParam().name);
    // And then the ticks are idle again.
    const std::uint64_t after = frames();
    ASSERT_TRUE(runFrames(10));
    EXPECT_EQ(frames(), after) << GetParam().name;
}

const Change kChanges[] = {
    {"HoverOnABox",
     [](EditorFramesTest& t) {
         const sf::Vector2i at = static_cast<EachChangeTest&>(t).boxPixel();
         t.input.moveTo(t.child, at.x, at.y);
     }},
    {"PressAndRelease",
     [](EditorFramesTest& t) {
         const sf::Vector2i at = static_cast<EachChangeTest&>(t).boxPixel();
         t.input.moveTo(t.child, at.x, at.y);
         t.input.pressButton(1);
         t.loop->runFor(30ms);
         t.input.releaseButton(1);
     }},
    {"Pan",
     [](EditorFramesTest& t) {
         t.input.moveTo(t.child, 600, 300);
         t.input.pressButton(3);
         t.input.moveTo(t.child, 650, 330);
         t.input.releaseButton(3);
         t.input.moveTo(t.child, 1279, 767);
     }},
    {"Zoom", [](EditorFramesTest& t) { t.input.moveTo(t.child, 600, 300), t.input.click(5); }},
    {"Key", [](EditorFramesTest& t) { t.input.tap(XK_t); }},
    {"Arrangement", [](EditorFramesTest& t) { t.input.tap(XK_Tab); }},
    {"Home",
     [](EditorFramesTest& t) {
         t.input.moveTo(t.child, 600, 300), t.input.click(4);
         t.loop->runFor(30ms);
         t.input.tap(XK_Home);
     }},
    {"HostKey", [](EditorFramesTest& t) { t.view->onKeyDown(u'w', 0, 0), t.view->onKeyUp(u'w', 0, 0); }},
    {"SettingsFromOutside", [](EditorFramesTest& t) { t.context().getChoices().setOctave(3); }},
    {"SavedChordFromOutside", [](EditorFramesTest& t) { t.context().getChoices().addSavedChord("Em:1", {}); }},
    {"ScaleFromOutside", [](EditorFramesTest& t) { t.context().selectScale(2); }},
    {"StateRestored",
     [](EditorFramesTest& t) {
         ChoiceState restored = t.context().getChoices().state();
         restored.transpose = 5;
         restored.layoutMode = 0;
         restored.blocks[3].group = 1;
         EXPECT_EQ(restore(*t.instance->component(), *t.instance->controller(), StateEntry::kControllerSetState,
                           encodeState(restored)),
                   kResultOk);
     }},
    {"Resize", [](EditorFramesTest& t) { t.window->resize(1000, 640); }},
    {"Expose", [](EditorFramesTest& t) { static_cast<EachChangeTest&>(t).coverAndUncover(); }},
    {"ContentScale",
     [](EditorFramesTest& t) {
         auto scaling = host::queryRef<IPlugViewContentScaleSupport>(t.view.get());
         ASSERT_TRUE(scaling);
         scaling->setContentScaleFactor(1.25f);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, EachChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorFramesTest, MovesWithinOneChordBoxDrawOnce) {
    const ChordBoxSpot spot = highestChordBox(view.get());
    ASSERT_NE(spot.noteBlock, nullptr);
    input.moveTo(child, spot.pixel.x, spot.pixel.y);
    settle();
    const std::uint64_t hovered = frames();
    for (int step = 1; step <= 4; ++step) input.moveTo(child, spot.pixel.x + step, spot.pixel.y + step);
    settle();
    EXPECT_EQ(frames(), hovered) << "the highlight stayed on the same box";
    expectTheFullFrame("moves within a box");
}

TEST_F(EditorFramesTest, ANewSceneDrawsAtOnce) {
    window->remove();
    const std::uint64_t before = frames();
    ASSERT_TRUE(window->attach(view.get()));
    child = object->childWindow();
    ASSERT_TRUE(runFrames(2));
    EXPECT_GT(frames(), before);
    expectTheFullFrame("reattached");
}

}  // namespace
}  // namespace vl::test
