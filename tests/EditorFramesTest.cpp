// Frames only when something shown changed, on a real X server: with no
// input the editor sleeps and draws nothing, after each kind of change the
// window shows exactly what a frame drawn from scratch shows, and no other
// client waits for the editor's frames.
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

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
        {"a chord sounding from elsewhere",
         [&] {
             MidiNote note;
             note.pitch = 60;
             note.velocity = 100;
             context().getSoundingChord().show({note});
         },
         true},
        {"what the processor reports",
         [&] {
             const OutputParameter& reported = context().getOutputs().parameter(0);
             controller->setParamNormalized(reported.id, reported.normalized(1));
         },
         true},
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

// A host whose run loop takes timers but no file descriptor: the view
// never learns of X input while asleep, so it keeps its timer running, and
// its input and changes still reach the frames.
TEST_F(EditorFramesTest, WithoutTheConnectionWatchedTheEditorStaysAwake) {
    class TimersOnly final : public host::HostObject<Linux::IRunLoop> {
    public:
        explicit TimersOnly(host::HostRunLoop& loop) : loop(loop) {}
        tresult registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultFalse; }
        tresult unregisterEventHandler(Linux::IEventHandler*) override { return kResultFalse; }
        tresult registerTimer(Linux::ITimerHandler* h, Linux::TimerInterval ms) override {
            return loop.registerTimer(h, ms);
        }
        tresult unregisterTimer(Linux::ITimerHandler* h) override { return loop.unregisterTimer(h); }

    private:
        host::HostRunLoop& loop;
    };
    class Frame final : public host::HostObject<IPlugFrame> {
    public:
        explicit Frame(host::HostRunLoop& loop) : runLoop(Ref<TimersOnly>::adopt(new TimersOnly(loop))) {}
        tresult queryInterface(const TUID iid, void** obj) override {
            if (obj == nullptr || !iidEqual(iid, Linux::IRunLoop::iid))
                return host::HostObject<IPlugFrame>::queryInterface(iid, obj);
            runLoop->addRef();
            *obj = runLoop.get();
            return kResultOk;
        }
        tresult resizeView(IPlugView*, ViewRect*) override { return kResultOk; }

    private:
        Ref<TimersOnly> runLoop;
    };
    auto frame = Ref<Frame>::adopt(new Frame(*loop));
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    EXPECT_FALSE(object->isConnectionWatched());
    loop->runFor(600ms);
    ASSERT_TRUE(object->isTimerRegistered()) << "asleep with nothing to wake it";
    const std::uint64_t before = frames();
    input.tap(XK_s);
    EXPECT_TRUE(loop->runUntil([&] { return frames() > before; }, 2s)) << "a key on the child drew nothing";
    expectTheFullFrame("without the connection watched");
    // The window's own frame again, for the fixture's remove.
    ASSERT_EQ(view->setFrame(&window->frame()), kResultOk);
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

// Another client's round trips (what XSync waits for), each timed by a
// process of its own: the editor's threads, busy drawing, cannot delay the
// client's own waking, only the server can delay its answers.
class RoundTripClock {
public:
    ~RoundTripClock() { stop(); }
    // False when the process or its connection could not be made.
    bool start() {
        int control[2], results[2];
        if (pipe(control) != 0) return false;
        if (pipe(results) != 0) {
            close(control[0]), close(control[1]);
            return false;
        }
        child = fork();
        if (child == 0) {
            close(control[1]);
            close(results[0]);
            measure(control[0], results[1]);
        }
        close(control[0]);
        close(results[1]);
        stopWriter = control[1];
        resultReader = results[0];
        if (child < 0) stop();
        return child > 0;
    }
    // The round trips' times in milliseconds, sorted; none when the client
    // had no connection.
    std::vector<double> stop() {
        std::vector<double> times;
        if (child <= 0) return times;
        close(stopWriter);
        double time = 0;
        while (read(resultReader, &time, sizeof time) == static_cast<ssize_t>(sizeof time)) times.push_back(time);
        close(resultReader);
        waitpid(child, nullptr, 0);
        child = -1;
        std::sort(times.begin(), times.end());
        return times;
    }

private:
    // The client: a round trip every half millisecond until the control
    // pipe closes, then the times down the results pipe.
    [[noreturn]] static void measure(int stopReader, int resultWriter) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        std::vector<double> times;
        times.reserve(100000);
        pollfd stop{stopReader, POLLIN, 0};
        while (xcb_connection_has_error(connection) == 0 && times.size() < times.capacity()) {
            const auto begin = std::chrono::steady_clock::now();
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            timespec pause{0, 500000};
            nanosleep(&pause, nullptr);
            if (poll(&stop, 1, 0) != 0) break;
        }
        if (xcb_connection_has_error(connection) == 0)
            for (const double time : times)
                if (write(resultWriter, &time, sizeof time) != static_cast<ssize_t>(sizeof time)) break;
        _exit(0);
    }

    pid_t child = -1;
    int stopWriter = -1;
    int resultReader = -1;
};

// The median and the slowest of a client's round trips, in milliseconds.
struct RoundTrips {
    double median = 0, slowest = 0;
    std::size_t count = 0;
    bool withinBounds() const { return count > 100 && median < 1.0 && slowest < 2.0; }
};
std::ostream& operator<<(std::ostream& os, const RoundTrips& r) {
    return os << r.count << " round trips, median " << r.median << " ms, slowest " << r.slowest << " ms";
}

// Real input pans the grid and hovers over its boxes, with the frames it
// asks for drawn at the editor's pace, while another client times its round
// trips: no request of the editor makes the server wait for a frame (the
// median under 1 ms, none over 2 ms). A machine short of processors stalls
// the server now and then, more so while the editor's frames take
// processors of their own (a renderer in software): the bounds must hold in
// one of three tries. After each miss, a stretch of the same frames drawn
// and read back but not sent shows whether the server keeps the bounds on
// this machine now at all: when it misses them too, the test cannot tell.
TEST_F(EditorFramesTest, OtherClientsNeverWaitForAFrame) {
    RoundTripClock clock;
    const ChordBoxSpot spot = highestChordBox(view.get());
    ASSERT_NE(spot.noteBlock, nullptr);
    const WindowImage before = readWindow(window->display(), child);
    const auto timed = [&](const std::function<void()>& work) {
        RoundTrips trips;
        EXPECT_TRUE(clock.start());
        work();
        const std::vector<double> times = clock.stop();
        trips.count = times.size();
        if (!times.empty()) trips.median = times[times.size() / 2], trips.slowest = times.back();
        return trips;
    };
    const auto pansAndHovers = [&] {
        const std::uint64_t drawn = frames();
        for (int step = 0; step < 12; ++step) {
            // A pan, one way and then back,
            const int way = step % 2 == 0 ? 1 : -1;
            input.moveTo(child, 600, 300);
            input.pressButton(3);
            for (int dx = 6; dx <= 60; dx += 6) {
                input.moveTo(child, 600 + way * dx, 300 + way * dx / 2);
                loop->runFor(8ms);
            }
            input.releaseButton(3);
            // and hovers across the highest boxes.
            for (int dx = -150; dx <= 150; dx += 50) {
                input.moveTo(child, std::clamp(spot.pixel.x + dx, 0, 1279), spot.pixel.y);
                loop->runFor(8ms);
            }
        }
        EXPECT_GT(frames(), drawn + 100) << "too few frames drawn to show anything";
    };
    // As many frames, drawn and read back at the same pace, none sent.
    const auto unsentFrames = [&](std::chrono::steady_clock::duration took) {
        FrameCanvas& canvas = object->frameCanvas();
        const sf::Vector2u size = canvas.getSize();
        std::vector<std::uint8_t> pixels(std::size_t{size.x} * size.y * 4);
        for (const auto end = std::chrono::steady_clock::now() + took; std::chrono::steady_clock::now() < end;) {
            object->sceneDriver().invalidate();
            object->sceneDriver().drawIfChanged(canvas);
            canvas.read(pixels.data(), std::size_t{size.x} * 4, false);
            std::this_thread::sleep_for(8ms);
        }
    };
    std::vector<RoundTrips> sent, unsent;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        sent.push_back(timed(pansAndHovers));
        if (sent.back().withinBounds()) break;
        const auto took = std::chrono::steady_clock::now() - start;
        unsent.push_back(timed([&] { unsentFrames(took); }));
    }
    RecordProperty("round_trips", ::testing::PrintToString(sent.back()));
    if (!sent.back().withinBounds()) {
        const std::string figures = ::testing::PrintToString(sent) + " with the frames sent, " +
                                    ::testing::PrintToString(unsent) + " with the same frames not sent";
        if (!std::all_of(unsent.begin(), unsent.end(), [](const RoundTrips& r) { return r.withinBounds(); }))
            GTEST_SKIP() << "the server misses the bounds with no frame sent too: " << figures;
        ADD_FAILURE() << "other clients wait for the editor's frames: " << figures;
    }

    // The pans moved the grid on the screen, and the window shows what a
    // frame drawn from scratch shows.
    settle();
    const WindowImage after = readWindow(window->display(), child);
    EXPECT_FALSE(after.sameIn(before, 0, 0, after.width, after.height)) << "the pans left the pixels as they were";
    expectTheFullFrame("after the pans");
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
