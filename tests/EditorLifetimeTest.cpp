// The editor through what hosts do to its windows and its life: parents
// that are not mapped, not there or destroyed under it, sizes past what the
// GL context holds, keys while no frame runs, a release without removed,
// a host that set up an input-method server.
// Xlib's default error handler stays in place, as in a host: a failed X
// request ends this process, and every case ends with a new editor at work.
#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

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

// An input-method server that takes part only in the protocol's first step:
// it owns its server selection, is listed in the root's XIM_SERVERS and
// answers every query for the selection with a locale no client has, so a
// client that asks gives up and falls back. It counts the queries. XCB on a
// connection of its own, served by a thread of its own: it shares nothing
// with the process's Xlib, and its errors come back as events.
class FakeInputMethodServer {
public:
    explicit FakeInputMethodServer(const std::string& name) : connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection) != 0) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        owner = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        selection = atom("@server=" + name);
        servers = atom("XIM_SERVERS");
        // Clients ask only for targets that exist.
        atom("LOCALES");
        atom("TRANSPORT");
        xcb_set_selection_owner(connection, owner, selection, XCB_CURRENT_TIME);
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, root, servers, XCB_ATOM_ATOM, 32, 1, &selection);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // all done
        thread = std::thread([this] { serve(); });
    }
    ~FakeInputMethodServer() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (servers != 0) unlist();
        xcb_disconnect(connection);
    }
    bool running() const { return thread.joinable(); }
    int queries() const { return answered; }

private:
    xcb_atom_t atom(const std::string& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t id = reply != nullptr ? reply->atom : 0;
        std::free(reply);
        return id;
    }
    void serve() {
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        while (!stop && xcb_connection_has_error(connection) == 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                std::free(event);
            }
            poll(&fd, 1, 20);
        }
    }
    void answer(const xcb_selection_request_event_t& request) {
        // Counted before the answer goes out: the client may go on, and the
        // test look at the count, as soon as the answer arrives.
        ++answered;
        const std::string locale = "@locale=zz_ZZ";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                            static_cast<std::uint32_t>(locale.size()), locale.data());
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        char wire[32] = {};
        std::memcpy(wire, &notify, sizeof notify);
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
        xcb_flush(connection);
    }
    // Takes this server off the root's list again.
    void unlist() {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, servers, XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (reply == nullptr) return;
        const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        std::vector<xcb_atom_t> kept;
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            if (listed[i] != selection) kept.push_back(listed[i]);
        std::free(reply);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, servers, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(kept.size()), kept.data());
        xcb_flush(connection);
    }

    xcb_connection_t* connection;
    xcb_window_t root = 0, owner = 0;
    xcb_atom_t selection = 0, servers = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread thread;
};

// Ends the process, saying so, unless disarmed within `limit`: what the main
// thread does meanwhile may wait for ever.
class Deadline {
public:
    Deadline(std::chrono::seconds limit, const char* what)
        : thread([this, limit, what] {
              std::unique_lock lock(mutex);
              if (!disarmed.wait_for(lock, limit, [this] { return done; })) {
                  std::fprintf(stderr, "\n%s: not done within %lld s\n", what, static_cast<long long>(limit.count()));
                  std::_Exit(1);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        disarmed.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable disarmed;
    bool done = false;
    std::thread thread;
};

// Xlib's locale modifiers as the process has them, or none.
std::optional<std::string> localeModifiers() {
    const char* modifiers = XSetLocaleModifiers(nullptr);
    return modifiers != nullptr ? std::optional<std::string>(modifiers) : std::nullopt;
}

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
        EXPECT_TRUE(
            loop->runUntil([&] { return !object->isTimerRegistered() && object->drawingTarget() == nullptr; }, 2s))
            << "frames stop";
        window->remove();
        view.reset();
        expectANewEditorWorks();
        if (HasFatalFailure()) return;
    }
}

// Hosts may attach a removed view again, also one whose parent X destroyed
// under it: the next parent shows its frames.
TEST_F(EditorLifetimeTest, AViewWhoseParentWasDestroyedAttachesAgain) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) window = openWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->attach(view.get()));
        ASSERT_TRUE(runFrames(2));
        ASSERT_NE(object->drawingTarget(), nullptr);
        EXPECT_TRUE(loop->runUntil(
            [&] {
                loop->runFor(20ms);
                return readWindow(window->display(), object->childWindow()).at(window->width() - 5, 5) == kClearPixel;
            },
            5s));
        window->destroyNativeWindow();
        EXPECT_TRUE(
            loop->runUntil([&] { return !object->isTimerRegistered() && object->drawingTarget() == nullptr; }, 2s))
            << "frames stop";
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
    EXPECT_EQ(object->sceneDriver().framesDrawn(), 0u) << "nothing drawn on a child that is not viewable";

    // Mapped: X exposes the child, which wakes the view, and it draws.
    XMapWindow(window->display(), parent);
    XSync(window->display(), False);
    ASSERT_TRUE(loop->runUntil([&] { return object->sceneDriver().framesDrawn() > 0; }, 2s));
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

// The user's input-method server (XMODIFIERS) set up by the host as Xlib
// asks. The editor reads keys, not composed text: it opens no connection to
// that server, which it would have to wait for.
TEST_F(EditorLifetimeTest, AHostsInputMethodServerIsNeverAsked) {
    FakeInputMethodServer server("vela_test");
    ASSERT_TRUE(server.running());
    // The process as it was, for the tests after this one.
    struct Restore {
        std::string locale = std::setlocale(LC_CTYPE, nullptr);
        std::optional<std::string> modifiers;
        ~Restore() {
            unsetenv("XMODIFIERS");
            XSetLocaleModifiers(modifiers.value_or("").c_str());
            std::setlocale(LC_CTYPE, locale.c_str());
        }
    } restore;
    // A user's locale (Xlib's input methods follow the character type), then
    // their modifiers.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    restore.modifiers = localeModifiers();
    ASSERT_EQ(setenv("XMODIFIERS", "@im=vela_test", 1), 0);
    ASSERT_NE(XSetLocaleModifiers(""), nullptr);
    const std::optional<std::string> hosts = localeModifiers();
    ASSERT_EQ(hosts, "@im=vela_test");
    {
        Deadline deadline(20s, "an editor with the host's input-method server set up");
        for (int editor = 0; editor < 2; ++editor) {
            SCOPED_TRACE(editor);
            if (editor > 0) window = openWindow();
            ASSERT_TRUE(window);
            Ref<IPlugView> view = createView();
            LinuxX11TimerView* object = viewObject(view.get());
            ASSERT_TRUE(window->attach(view.get()));
            EXPECT_EQ(localeModifiers(), hosts) << "the process's modifiers as the host set them";
            EXPECT_TRUE(loop->runUntil(
                [&] {
                    loop->runFor(20ms);
                    return readWindow(window->display(), object->childWindow()).at(window->width() - 5, 5) ==
                           kClearPixel;
                },
                5s));
            window->remove();
            EXPECT_EQ(localeModifiers(), hosts);
        }
        EXPECT_EQ(server.queries(), 0) << "the editor asked the input-method server";
        // The set-up is live: an input method opened as the host would asks the server.
        if (XIM method = XOpenIM(window->display(), nullptr, nullptr, nullptr)) XCloseIM(method);
        EXPECT_GT(server.queries(), 0) << "Xlib did not ask the server: the test shows nothing";
    }
}

TEST_F(EditorLifetimeTest, SizesPastTheGlContextAreClamped) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(window->attach(view.get()));
    ASSERT_TRUE(runFrames(2));

    // What the editor's GL context reports, read here on its own.
    ASSERT_TRUE(object->drawingTarget()->setActive(true));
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
    EXPECT_EQ(object->drawingTarget()->getSize(), sf::Vector2u(maxSide, maxSide));
    auto asFrame = host::queryRef<IPlugFrame>(view.get());
    ASSERT_TRUE(asFrame);
    EXPECT_EQ(asFrame->resizeView(view.get(), &huge), kResultOk);
    EXPECT_EQ(object->drawingTarget()->getSize(), sf::Vector2u(maxSide, maxSide));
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
