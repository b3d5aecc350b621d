// The editor in a host's window on a real X server: the loaded bundle's
// processor and controller connected as in a host, the view from the
// controller's createView embedded in a host window, its frames driven by the
// host's run loop. Helpers find chord boxes through the blocks' own hit tests
// and read the child window's pixels back from the X server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "blocks/MainNoteBlock.h"
#include "blocks/NoteChordBlock.h"
#include "blocks/SavedChordBar.h"
#include "blocks/ScaleBlock.h"
#include "controller/VSTController.h"
#include "gui/LinuxX11TimerView.h"
#include "gui/VSTPluginScene.h"
#include "hosts/common/GlDriverPin.h"
#include "hosts/common/HostRunLoop.h"
#include "hosts/common/HostWindow.h"
#include "support/BundleFixture.h"

// X11 after SFML (through the view's header) and GoogleTest: its None macro
// breaks both.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "hosts/common/WindowImage.h"

namespace vl::test {

using namespace std::chrono_literals;

using host::readWindow;
using host::Size;
using host::WindowImage;
using host::windowSize;

// `colour` drawn with its alpha over the editor's clear colour, as 0xRRGGBB.
inline std::uint32_t overClearColour(sf::Color colour) {
    const float a = static_cast<float>(colour.a) / 255.0f;
    auto blend = [a](int src) {
        return static_cast<std::uint32_t>(static_cast<float>(src) * a + 32.0f * (1 - a) + 0.5f);
    };
    return blend(colour.r) << 16 | blend(colour.g) << 8 | blend(colour.b);
}
// Whether two 0xRRGGBB colours differ by at most `tolerance` per channel.
inline bool closeColours(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
    for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > tolerance || cb - ca > tolerance) return false;
    }
    return true;
}

// A chord box found on screen: its note block, its index in the ring and a
// pixel inside it where the note block's hit test finds it.
struct ChordBoxSpot {
    const MainNoteBlock* noteBlock = nullptr;
    int box = -1;
    sf::Vector2i pixel;
    const NoteChordBlock& chordBox() const {
        return *noteBlock->getComponents().chordBoxes[static_cast<std::size_t>(box)];
    }
};

// One connection held for the whole process, as a host holds its own.
class HostConnection final : public ::testing::Environment {
public:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
    }
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
    }

private:
    Display* display = nullptr;
};
inline const auto* const hostConnection = ::testing::AddGlobalTestEnvironment(new HostConnection);

class EditorTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        instance = makeInstance(/*connect=*/true);
        ASSERT_TRUE(instance);
        controller = pluginObject<VSTController>(instance->controller());
        ASSERT_NE(controller, nullptr);
        loop = host::Ref<host::HostRunLoop>::adopt(new host::HostRunLoop);
        window = openWindow();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        // The first editor loaded the GL driver; it stays for the leak checker.
        host::pinGlDriver();
        window.reset();
        loop.reset();
        instance.reset();
        BundleTest::TearDown();
    }

    std::unique_ptr<host::HostWindow> openWindow() {
        std::string error;
        auto w = host::HostWindow::create("vela.blocks editor test", "vela-blocks-test", 1280, 768, *loop, error);
        EXPECT_TRUE(w) << error;  // a display test without a display fails
        return w;
    }
    // The editor that camera() and frameStats() look at is the one made last.
    host::Ref<Steinberg::IPlugView> createView() {
        auto view =
            host::Ref<Steinberg::IPlugView>::adopt(instance->controller()->createView(Steinberg::ViewType::kEditor));
        if (view) lastView = viewObject(view.get());
        return view;
    }
    static LinuxX11TimerView* viewObject(Steinberg::IPlugView* view) { return pluginObject<LinuxX11TimerView>(view); }
    static Steinberg::Linux::ITimerHandler* timerOf(Steinberg::IPlugView* view) {
        return static_cast<Steinberg::Linux::ITimerHandler*>(viewObject(view));
    }
    static VSTPluginScene* sceneOf(Steinberg::IPlugView* view) {
        return static_cast<VSTPluginScene*>(viewObject(view)->sceneDriver().scene());
    }

    // Runs the loop until `frames` more timer ticks have run, or until no
    // timer is left (the editors sleep: they have taken in what there was).
    // What X has already sent the editors is read first.
    bool runFrames(int frames) {
        const auto until = loop->timerCallbacks() + static_cast<std::uint64_t>(frames);
        loop->runOnce(0);
        return loop->runUntil([&] { return loop->timerCallbacks() >= until || loop->timerCount() == 0; }, 5s);
    }
    // A new window with a new editor in it draws frames, and goes again.
    void expectANewEditorWorks() {
        window = openWindow();
        ASSERT_TRUE(window);
        host::Ref<Steinberg::IPlugView> view = createView();
        ASSERT_TRUE(window->attach(view.get()));
        const SceneDriver& driver = viewObject(view.get())->sceneDriver();
        EXPECT_TRUE(loop->runUntil([&] { return driver.framesDrawn() > 0; }, 5s)) << "the new editor draws no frame";
        EXPECT_TRUE(runFrames(3));
        window->remove();
    }
    // Runs the loop until the child window has the given size on the server.
    bool childBecomes(LinuxX11TimerView* view, Size size) {
        return loop->runUntil([&] { return windowSize(window->display(), view->childWindow()) == size; }, 2s);
    }
    // A few frames, then the child window's pixels as the server has them.
    WindowImage settledImage(LinuxX11TimerView* view) {
        runFrames(3);
        loop->runFor(30ms);
        return readWindow(window->display(), view->childWindow());
    }

    // The world point at box-local `local` of chord box `box` of `noteBlock`.
    static sf::Vector2f worldOf(const ScaleBlock& scale, const MainNoteBlock& noteBlock, int box, sf::Vector2f local) {
        const NoteChordBlock& chordBox = *noteBlock.getComponents().chordBoxes[static_cast<std::size_t>(box)];
        return (scale.getTransform() * noteBlock.getTransform() * chordBox.getTransform())
            .transformPoint(chordBox.getComponents().boxRect.getPosition() + local);
    }
    // Every chord box whose point at box-local `local` is on screen, within
    // `area` (pixels), and found there by its note block's hit test.
    std::vector<ChordBoxSpot> chordBoxesOnScreen(Steinberg::IPlugView* view, sf::Vector2f local, sf::IntRect area) {
        std::vector<ChordBoxSpot> spots;
        sf::RenderTarget& target = *viewObject(view)->drawingTarget();
        const ScaleBlock& scale = *sceneOf(view)->scaleBlock();
        for (const auto& noteBlock : scale.noteBlocks()) {
            for (int i = 0; i < static_cast<int>(noteBlock->getComponents().chordBoxes.size()); ++i) {
                const sf::Vector2i at = target.mapCoordsToPixel(worldOf(scale, *noteBlock, i, local), camera().view);
                if (!area.contains(at)) continue;
                if (noteBlock->chordBoxAt(target, at, scale.getTransform()) != i) continue;
                spots.push_back({noteBlock.get(), i, at});
            }
        }
        return spots;
    }
    // The highest chord box on screen, its middle well above the saved chord bar.
    ChordBoxSpot highestChordBox(Steinberg::IPlugView* view) {
        const sf::Vector2u size = viewObject(view)->drawingTarget()->getSize();
        ChordBoxSpot best;
        for (const ChordBoxSpot& spot :
             chordBoxesOnScreen(view, {25, 25}, {0, 0, static_cast<int>(size.x), static_cast<int>(size.y) - 120}))
            if (best.noteBlock == nullptr || spot.pixel.y < best.pixel.y) best = spot;
        return best;
    }

    IContext& context() { return controller->getContext(); }
    // The camera and the screen of the editor made last.
    CameraState& camera() { return lastView->sceneDriver().editorView().getCameraState(); }
    FrameStats& frameStats() { return lastView->sceneDriver().editorView().getFrameStats(); }

    std::unique_ptr<host::PluginInstance> instance;
    VSTController* controller = nullptr;
    host::Ref<host::HostRunLoop> loop;
    std::unique_ptr<host::HostWindow> window;
    LinuxX11TimerView* lastView = nullptr;
};

}  // namespace vl::test
