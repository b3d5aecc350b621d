// The plug-in's editor in a top-level window of its own, titled after the
// plug-in: the window takes the editor's size, follows the editor's resize
// requests, and a resized window resizes the editor.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hosts/common/HostObject.h"
#include "hosts/common/HostRunLoop.h"
#include "hosts/common/HostWindow.h"
#include "vst3/gui/IPlugView.h"
#include "vst3/vst/IEditController.h"

namespace vl::host {

class EditorWindow {
public:
    static constexpr const char* kTitle = "vela.blocks";
    // The program's name, as its desktop entry's StartupWMClass names it.
    static constexpr const char* kWindowClass = "vela-blocks";

    // [main] Creates the controller's "editor" view, gives it the content
    // scale `scale` when it takes one, makes a window at its size on the
    // display named by the environment, and attaches the view. The user may
    // resize the window down to the view's smallest size. Null on failure,
    // with the reason in `error`. `onClose` runs when the user closes the window.
    static std::unique_ptr<EditorWindow> open(Steinberg::Vst::IEditController& controller, HostRunLoop& loop,
                                              float scale, std::function<void()> onClose, std::string& error);
    // [main] Removes the view, releases it and destroys the window.
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    HostWindow& window() const noexcept { return *hostWindow; }

private:
    EditorWindow() = default;

    Ref<Steinberg::IPlugView> view;
    std::unique_ptr<HostWindow> hostWindow;
};

}  // namespace vl::host
