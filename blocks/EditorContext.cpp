/*
 * Moves one editor's hover highlight between elements and reports changes to the frame stats.
 */
#include "EditorContext.h"

#include "IHoverable.h"

namespace vl {

void EditorContext::takeHover(IHoverable& element) {
    if (hoveredElement != &element) getFrameStats().changed();
    if (hoveredElement != nullptr) hoveredElement->setHovered(false);
    hoveredElement = &element;
    element.setHovered(true);
}

void EditorContext::clearHover() {
    if (hoveredElement == nullptr) return;
    hoveredElement->setHovered(false);
    hoveredElement = nullptr;
    getFrameStats().changed();
}

void EditorContext::forgetHover(const IHoverable& element) noexcept {
    // Calls nothing on the element, which may be half destroyed by now.
    if (hoveredElement == &element) hoveredElement = nullptr;
}

}  // namespace vl
