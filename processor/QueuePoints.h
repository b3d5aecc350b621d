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

// [audio] Reads the queue's next readable point from `next` on into `offset`
// and `value`; false when none is left. Offsets are kept inside the block
// (up to `lastOffset`) and never go back within a queue, so a host's stray
// offset cannot put what follows out of order. `Index` is the reader's own
// width for its point numbers.
template <typename Index>
inline bool nextQueuePoint(Steinberg::Vst::IParamValueQueue& queue, Index& next, Index count,
                           Steinberg::int32 lastOffset, Steinberg::int32& offset,
                           Steinberg::Vst::ParamValue& value) noexcept {
    while (next < count) {
        Steinberg::int32 at = 0;
        Steinberg::Vst::ParamValue v = 0.0;
        if (queue.getPoint(static_cast<Steinberg::int32>(next++), at, v) != Steinberg::kResultOk) continue;
        offset = std::clamp(at, offset, lastOffset);
        value = v;
        return true;
    }
    return false;
}

}  // namespace vl
