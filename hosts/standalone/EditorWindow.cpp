/*
 * Builds the editor and its window in a fixed order: view, scale, size, window, attachment. A
 * failed step returns null, and the destructor of the half-built object undoes what was done so
 * far.
 */
#include "EditorWindow.h"

#include "vst3/gui/IPlugViewContentScaleSupport.h"

namespace vl::host {

using namespace Steinberg;

std::unique_ptr<EditorWindow> EditorWindow::open(Vst::IEditController& controller, HostRunLoop& loop, float scale,
                                                 std::function<void()> onClose, std::string& error) {
    std::unique_ptr<EditorWindow> editor(new EditorWindow);
    editor->view = Ref<IPlugView>::adopt(controller.createView(ViewType::kEditor));
    if (!editor->view) {
        error = "the plug-in has no editor";
        return nullptr;
    }
    // Before the size is asked for: the view opens at its size for the scale.
    if (auto scaling = queryRef<IPlugViewContentScaleSupport>(editor->view.get()))
        scaling->setContentScaleFactor(scale);
    ViewRect size;
    // A view that reports no size still gets a window, at 1280 by 768.
    if (editor->view->getSize(&size) != kResultOk) size = ViewRect{0, 0, 1280, 768};
    editor->hostWindow = HostWindow::create(kTitle, kWindowClass, size.getWidth(), size.getHeight(), loop, error);
    if (!editor->hostWindow) return nullptr;
    editor->hostWindow->setCloseCallback(std::move(onClose));
    if (!editor->hostWindow->attach(editor->view.get())) {
        error = "the editor did not accept the window";
        return nullptr;
    }
    return editor;
}

EditorWindow::~EditorWindow() {
    // There is no window when open failed early. Otherwise the view is detached while both still
    // exist, and the window is destroyed last.
    if (hostWindow) hostWindow->remove();
    view.reset();
    hostWindow.reset();
}

}  // namespace vl::host
