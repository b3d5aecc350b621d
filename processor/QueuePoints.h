// Reading a parameter queue of a block point by point.
#pragma once

#include <algorithm>
#include <cstdint>

#include "../vst3/vst/IParameterChanges.h"

namespace vl {

// [audio] How many of a queue's points are read: a host may claim any
// count, and a block never holds more changes than this that matter.
inline Steinberg::int32 readableQueuePoints(Steinberg::Vst::IParamValueQueue& queue) noexcept {
    return std::clamp(queue.getPointCount(), Steinberg::int32{0}, Steinberg::int32{UINT16_MAX});
}

// [audio] Reads the queue's point `index` into `offset` and `value`; false
// when the host cannot give it. Offsets are kept inside the block (up to
// `lastOffset`) and never go back within a queue, so a host's stray offset
// cannot put what follows out of order.
inline bool readQueuePoint(Steinberg::Vst::IParamValueQueue& queue, Steinberg::int32 index, Steinberg::int32 lastOffset,
                           Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) noexcept {
    Steinberg::int32 at = 0;
    Steinberg::Vst::ParamValue v = 0.0;
    if (queue.getPoint(index, at, v) != Steinberg::kResultOk) return false;
    offset = std::clamp(at, offset, lastOffset);
    value = v;
    return true;
}

// [audio] Reads the queue's next readable point from `next` on (see
// readQueuePoint); false when none is left. `Index` is the reader's own
// width for its point numbers.
template <typename Index>
inline bool nextQueuePoint(Steinberg::Vst::IParamValueQueue& queue, Index& next, Index count,
                           Steinberg::int32 lastOffset, Steinberg::int32& offset,
                           Steinberg::Vst::ParamValue& value) noexcept {
    while (next < count)
        if (readQueuePoint(queue, static_cast<Steinberg::int32>(next++), lastOffset, offset, value)) return true;
    return false;
}

}  // namespace vl
