#pragma once

namespace vl {

class IContext;

// An element that shows a highlight while the mouse is over it. The context
// names at most one such element at a time (getHovered).
class IHoverable {
public:
    virtual ~IHoverable() = default;
    virtual void setHovered(bool on) = 0;
};

// [main] The hover hand-over: the element named by the context loses its
// highlight (it may be `element` itself), then `element` becomes the named
// one and shows its highlight.
void takeHover(IContext& context, IHoverable& element);
// [main] Switches off and forgets the context's hovered element, if any.
void clearHover(IContext& context);
// [main] For destructors: the context stops naming `element` if it does.
void forgetHover(IContext& context, const IHoverable& element) noexcept;

}  // namespace vl
