/*
 * Keeps at most one element highlighted per editor by rewriting the hovered pointer that the
 * context hands out by reference.
 */
#include "IHoverable.h"

#include "controller/IContext.h"

namespace vl {

void takeHover(IContext& context, IHoverable& element) {
    IHoverable*& hovered = context.getHovered();
    if (hovered != &element) context.getFrameStats().changed();
    if (hovered != nullptr) hovered->setHovered(false);
    hovered = &element;
    element.setHovered(true);
}

void clearHover(IContext& context) {
    IHoverable*& hovered = context.getHovered();
    if (hovered == nullptr) return;
    hovered->setHovered(false);
    hovered = nullptr;
    context.getFrameStats().changed();
}

// Compares addresses only and calls nothing on the element, so a destructor can use it.
void forgetHover(IContext& context, const IHoverable& element) noexcept {
    IHoverable*& hovered = context.getHovered();
    if (hovered == &element) hovered = nullptr;
}

}  // namespace vl
