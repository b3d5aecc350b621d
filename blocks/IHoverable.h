#pragma once

namespace vl {

// An element that shows a highlight while the mouse is over it. Its
// editor's context names at most one such element at a time (EditorContext).
class IHoverable {
public:
    virtual ~IHoverable() = default;
    virtual void setHovered(bool on) = 0;
};

}  // namespace vl
