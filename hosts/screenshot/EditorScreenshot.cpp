// vela-editor-screenshot: loads a built bundle as a host does, opens its
// editor at the default size in a host window, plays a chord with a real
// pointer click (held, so the chord's text shows) and writes what the
// window shows to a PNG file. Run it on an X server of its own (see
// scripts/screenshot.sh): it moves the pointer.
//
//   vela-editor-screenshot BUNDLE OUTPUT.png
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <SFML/Graphics/Image.hpp>

#include "hosts/common/FirstEditorLayout.h"
#include "hosts/common/HostRunLoop.h"
#include "hosts/common/HostWindow.h"
#include "hosts/common/PluginInstance.h"
#include "hosts/common/PluginModule.h"

// X11 after SFML (through the layout's headers): X11's None macro breaks SFML's headers.
#include <X11/Xlib.h>

#include "hosts/common/WindowImage.h"
#include "hosts/common/XTestInput.h"

namespace {

using namespace std::chrono_literals;
using namespace Steinberg;

// The editor's default size, and the chord box played: box 4 (right of the
// note box) of the first degree.
constexpr int kWidth = 1280;
constexpr int kHeight = 768;
constexpr std::size_t kChordBox = 4;

int fail(const std::string& message) {
    std::fprintf(stderr, "vela-editor-screenshot: %s\n", message.c_str());
    return 1;
}

// The view's child window inside the host window, or 0.
unsigned long childOf(Display* display, unsigned long parent) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
    const unsigned long child = count > 0 ? children[count - 1] : 0;
    if (children != nullptr) XFree(children);
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: vela-editor-screenshot BUNDLE OUTPUT.png");
    std::string error;
    auto module = vl::host::PluginModule::load(argv[1], error);
    if (!module) return fail(error);
    auto instance = vl::host::PluginInstance::create(*module, error);
    if (!instance) return fail(error);
    if (!instance->connect() || !instance->startProcessing(48000.0, 512))
        return fail("the processor and the controller do not start");

    auto loop = vl::host::Ref<vl::host::HostRunLoop>::adopt(new vl::host::HostRunLoop);
    auto window = vl::host::HostWindow::create("vela.blocks", "vela-blocks", kWidth, kHeight, *loop, error);
    if (!window) return fail(error);
    Display* display = window->display();
    vl::host::XTestInput input;
    if (!input.ok()) return fail("no XTest on the display");

    auto view = vl::host::Ref<IPlugView>::adopt(instance->controller()->createView(ViewType::kEditor));
    if (!view || !window->attach(view.get())) return fail("the editor does not open");
    loop->runFor(300ms);
    const unsigned long child = childOf(display, window->window());
    if (child == 0) return fail("the editor made no window");
    if (!(vl::host::windowSize(display, child) == vl::host::Size{kWidth, kHeight}))
        return fail("the editor's window does not have the default size");

    const sf::Vector2i chord = vl::host::firstEditorChordBoxPixel(kWidth, kHeight, 0, kChordBox, {25.0f, 35.0f});
    if (chord.x < 0) return fail("no chord box to play");
    input.moveTo(child, chord.x, chord.y);
    loop->runFor(100ms);
    input.pressButton(1);
    loop->runFor(300ms);
    const vl::host::WindowImage shown = vl::host::readWindow(display, child);
    input.releaseButton(1);
    loop->runFor(100ms);
    if (shown.pixels.empty()) return fail("cannot read the editor's window");
    sf::Image png;
    png.create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = shown.at(x, y);
            png.setPixel(
                static_cast<unsigned>(x), static_cast<unsigned>(y),
                sf::Color(static_cast<sf::Uint8>(p >> 16), static_cast<sf::Uint8>(p >> 8), static_cast<sf::Uint8>(p)));
        }
    }

    window->remove();
    view.reset();
    window.reset();
    loop.reset();
    instance.reset();
    if (!png.saveToFile(argv[2])) return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
