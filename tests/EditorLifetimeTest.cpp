// The editor through what hosts do to its windows and its life: parents
// that are not mapped, not there or destroyed under it, sizes past what the
// GL context holds, keys while no frame runs, a release without removed.
// Xlib's default error handler stays in place, as in a host: a failed X
// request ends this process, and every case ends with a new editor at work.
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <SFML/OpenGL.hpp>

#include "support/EditorFixture.h"
#include "support/EventMatchers.h"

namespace vl::test {
namespace {

// Runs once, inside the next XInternAtom of the atom named, before it.
struct AtomHook {
    const char* name = nullptr;
    std::function<void()> run;
};
AtomHook atomHook;

}  // namespace
}  // namespace vl::test

// This program's XInternAtom, which the bundle's calls reach too (the
// program exports it): another client acts at the moment the editor interns
// an atom, between two of its requests.
extern "C" __attribute__((visibility("default"))) Atom XInternAtom(Display* display, const char* name,
                                                                   Bool onlyIfExists) {
    using Real = Atom (*)(Display*, const char*, Bool);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XInternAtom"));
    auto& hook = vl::test::atomHook;
    if (hook.name != nullptr && name != nullptr && std::strcmp(hook.name, name) == 0) {
        hook.name = nullptr;
        std::exchange(hook.run, {})();
    }
    return real(display, name, onlyIfExists);
}

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace std::chrono_literals;
using host::Ref;

constexpr unsigned long kClearPixel = 0x202020;

class EditorLifetimeTest : public EditorTest {
protected:
    // A top-level window on the host's connection that nobody maps.
    unsigned long unmappedWindow(unsigned width, unsigned height) {
        Display* d = window->display();
        const unsigned long id =
            XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0, BlackPixel(d, DefaultScreen(d)));
        XSync(d, False);
        return id;
    }
    tresult attachTo(IPlugView* view, unsigned long parent) {
        return view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID);
    }
};

TEST_F(EditorLifetimeTest, ParentDestroyedAndATickBeforeXReportsIt) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Ref<IPlugView> view = createView();
        LinuxX11TimerView* object = viewObject(view.get());
        ASSERT_TRUE(window->attach(view.get()));
        ASSERT_TRUE(runFrames(2));
        // No round trip: the view's connection has no DestroyNotify queued
        // when its next tick runs, and X may not have run the request yet.
        window->destroyNativeWindow(/*waitForServer=*/false);
        object->onTimer();
        object->onTimer();
        EXPECT_TRUE(loop->runUntil([&] { return !object->isTimerRegistered(); }, 2s)) << "frames stop";
        window->remove();
        view.reset();
        expectANewEditorWorks();
        if (HasFatalFailure()) return;
    }
}

// Hosts may attach a removed view again. One whose parent X destroyed under
// it has put its drawing window aside; the next parent gets a new one.
TEST_F(EditorLifetimeTest, AViewWhoseParentWasDestroyedAttachesAgain) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) window = openWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->attach(view.get()));
        ASSERT_TRUE(runFrames(2));
        ASSERT_NE(object->drawingWindow(), nullptr);
        EXPECT_TRUE(loop->runUntil(
            [&] {
                loop->runFor(20ms);
                return readWindow(window->display(), object->childWindow()).at(window->width() - 5, 5) == kClearPixel;
            },
            5s));
        window->destroyNativeWindow();
        EXPECT_TRUE(loop->runUntil([&] { return !object->isTimerRegistered(); }, 2s)) << "frames stop";
        window->remove();
    }
    view.reset();
    expectANewEditorWorks();
}

// Another client (the host's other thread, or the process that owns the
// parent) destroys the parent right after the editor made its child, before
// the editor's next request on the child.
TEST_F(EditorLifetimeTest, AParentDestroyedJustAfterTheChildIsMadeIsRefused) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    atomHook = {"_XEMBED_INFO", [&] { window->destroyNativeWindow(); }};
    EXPECT_FALSE(window->attach(view.get()));
    EXPECT_EQ(atomHook.name, nullptr) << "the hook did not run: the editor interns no _XEMBED_INFO";
    atomHook = {};
    EXPECT_FALSE(object->isAttached());
    EXPECT_EQ(loop->timerCount(), 0u);
    view.reset();
    expectANewEditorWorks();
}

TEST_F(EditorLifetimeTest, ParentMappedOnlyAfterAttached) {
    const unsigned long parent = unmappedWindow(640, 480);
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ViewRect rect{0, 0, 640, 480};
    ASSERT_EQ(view->onSize(&rect), kResultOk);
    ASSERT_EQ(view->setFrame(&window->frame()), kResultOk);
    ASSERT_EQ(attachTo(view.get(), parent), kResultOk);
    EXPECT_TRUE(object->isTimerRegistered());
    ASSERT_TRUE(runFrames(5));
    EXPECT_EQ(object->drawingWindow(), nullptr) << "nothing drawn on a child that is not viewable";

    // Mapped: the next ticks make the drawing window and draw.
    XMapWindow(window->display(), parent);
    XSync(window->display(), False);
    ASSERT_TRUE(loop->runUntil([&] { return object->drawingWindow() != nullptr; }, 2s));
    EXPECT_TRUE(loop->runUntil(
        [&] {
            loop->runFor(20ms);
            return readWindow(window->display(), object->childWindow()).at(635, 5) == kClearPixel;
        },
        5s));

    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view.reset();
    XDestroyWindow(window->display(), parent);
    XSync(window->display(), False);
    expectANewEditorWorks();
}

TEST_F(EditorLifetimeTest, AParentIdThatNamesNoWindowIsRefused) {
    Display* d = window->display();
    const unsigned long destroyed = unmappedWindow(100, 100);
    XDestroyWindow(d, destroyed);
    XSync(d, False);
    for (const unsigned long parent : {XAllocID(d), destroyed}) {
        SCOPED_TRACE(parent);
        Ref<IPlugView> view = createView();
        LinuxX11TimerView* object = viewObject(view.get());
        ASSERT_EQ(view->setFrame(&window->frame()), kResultOk);
        EXPECT_EQ(attachTo(view.get(), parent), kResultFalse);
        EXPECT_FALSE(object->isAttached());
        EXPECT_EQ(object->childWindow(), 0u);
        EXPECT_EQ(loop->timerCount(), 0u);
        // The same view still attaches to a real parent.
        view->setFrame(nullptr);
        ASSERT_TRUE(window->attach(view.get()));
        EXPECT_TRUE(runFrames(2));
        window->remove();
    }
    expectANewEditorWorks();
}

TEST_F(EditorLifetimeTest, SizesPastTheGlContextAreClamped) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    ASSERT_TRUE(runFrames(2));

    // What the drawing window's GL context reports, read here on its own.
    ASSERT_TRUE(object->drawingWindow()->setActive(true));
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const int maxSide = object->maxDrawingSide();
    EXPECT_GT(maxSide, 1024);
    EXPECT_LE(maxSide, LinuxX11TimerView::kMaxDrawingSide);
    EXPECT_LE(maxSide, viewport[0]);
    EXPECT_LE(maxSide, viewport[1]);

    struct Case {
        ViewRect asked;
        ViewRect kept;
    };
    const Case cases[] = {
        {{0, 0, 800, 600}, {0, 0, 800, 600}},
        {{0, 0, 32767, 32767}, {0, 0, maxSide, maxSide}},
        // The smallest size the status column and a block stay usable at.
        {{10, 20, 10, 20}, {10, 20, 490, 340}},
        {{0, 0, -5, 100000}, {0, 0, 480, maxSide}},
    };
    for (const Case& c : cases) {
        ViewRect rect = c.asked;
        EXPECT_EQ(view->checkSizeConstraint(&rect), kResultTrue);
        EXPECT_EQ((Size{rect.left, rect.top}), (Size{c.kept.left, c.kept.top}));
        EXPECT_EQ((Size{rect.right, rect.bottom}), (Size{c.kept.right, c.kept.bottom}));
    }
    EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);

    // A host that sizes the view past the limit anyway.
    ViewRect huge{0, 0, 32767, 32767};
    ASSERT_EQ(view->onSize(&huge), kResultOk);
    EXPECT_TRUE(childBecomes(object, {maxSide, maxSide}));
    EXPECT_TRUE(runFrames(3));
    EXPECT_EQ(object->drawingWindow()->getSize(), sf::Vector2u(maxSide, maxSide));
    auto asFrame = host::queryRef<IPlugFrame>(view.get());
    ASSERT_TRUE(asFrame);
    EXPECT_EQ(asFrame->resizeView(view.get(), &huge), kResultOk);
    EXPECT_EQ(object->drawingWindow()->getSize(), sf::Vector2u(maxSide, maxSide));
    EXPECT_TRUE(runFrames(2));

    ViewRect normal{0, 0, 900, 500};
    ASSERT_EQ(view->onSize(&normal), kResultOk);
    EXPECT_TRUE(childBecomes(object, {900, 500}));
    EXPECT_TRUE(runFrames(2));
    window->remove();
    expectANewEditorWorks();
}

TEST_F(EditorLifetimeTest, HostKeysWaitOnlyForFramesThatWillRun) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    const std::string scale = context().getConfig().scaleName;
    auto tapC = [&](int times) {
        for (int i = 0; i < times; ++i) {
            view->onKeyDown(u'c', 0, 0);
            view->onKeyUp(u'c', 0, 0);
        }
    };

    // Attached without a run loop: no frame takes them, and they stay bounded.
    ASSERT_EQ(attachTo(view.get(), window->window()), kResultOk);
    tapC(1000);
    EXPECT_LE(object->sceneDriver().queuedHostEvents(), SceneDriver::kMaxQueuedHostEvents);
    EXPECT_GT(object->sceneDriver().queuedHostEvents(), 0u);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(object->sceneDriver().queuedHostEvents(), 0u) << "removed forgets them";

    // Keys after removed are answered and not kept.
    EXPECT_EQ(view->onKeyUp(u'c', 0, 0), kResultTrue);
    tapC(10);
    EXPECT_EQ(object->sceneDriver().queuedHostEvents(), 0u);

    // The next editor's frames replay none of them.
    ASSERT_TRUE(window->attach(view.get()));
    EXPECT_TRUE(runFrames(3));
    EXPECT_EQ(context().getConfig().scaleName, scale);
    window->remove();
}

TEST_F(EditorLifetimeTest, AViewReleasedWithoutRemovedStopsItsChord) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    Ref<IPlugView> view = createView();
    // No frame: the run loop holds no reference, so the host's is the last.
    ASSERT_EQ(attachTo(view.get(), window->window()), kResultOk);
    IMidiMessenger* messenger = context().getMidiMessenger();
    ASSERT_NE(messenger, nullptr);
    MidiNote note;
    note.pitch = 64;
    note.velocity = 90;
    ASSERT_TRUE(messenger->sendNotes({note}));
    block.process(*instance->processor(), 128);
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{on(64, 0)}));

    view.reset();  // the last reference, with no removed before it
    EXPECT_FALSE(messenger->isPlaying());
    block.process(*instance->processor(), 128);
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{off(64, 0)}));
    expectANewEditorWorks();
}

}  // namespace
}  // namespace vl::test
