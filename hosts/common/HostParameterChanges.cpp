/*
 * Collects parameter changes in queues built in advance, one for each parameter in use. The first
 * `used` queues are live and the rest are spares: addParameterData returns the live queue with the
 * wanted id or takes the next spare, and clear only sets `used` back to zero. Old points therefore
 * stay in a queue until reset empties it for its next parameter.
 */
#include "HostParameterChanges.h"

#include <algorithm>

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

HostParamValueQueue::HostParamValueQueue(int cap) : capacity(cap > 0 ? static_cast<std::size_t>(cap) : 0) {
    points.reserve(capacity);
}

tresult HostParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || static_cast<std::size_t>(index) >= points.size()) return kResultFalse;
    sampleOffset = points[static_cast<std::size_t>(index)].offset;
    value = points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult HostParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    if (points.size() >= capacity) return kResultFalse;
    // upper_bound lands behind points of equal offset: with offsets 0, 10, 10, 20 a new 10 goes to
    // index 3.
    const auto at = std::upper_bound(points.begin(), points.end(), sampleOffset,
                                     [](int32 offset, const Point& p) { return offset < p.offset; });
    index = static_cast<int32>(at - points.begin());
    // Later points move up by one, so indexes handed out for them before no longer fit.
    points.insert(at, Point{sampleOffset, value});
    return kResultOk;
}

HostParameterChanges::HostParameterChanges(int queueCapacity, int pointCapacity) {
    for (int i = 0; i < queueCapacity; ++i)
        queues.push_back(Ref<HostParamValueQueue>::adopt(new HostParamValueQueue(pointCapacity)));
}

// The queue is lent without an added reference; this object keeps owning it.
IParamValueQueue* HostParameterChanges::getParameterData(int32 index) {
    if (index < 0 || static_cast<std::size_t>(index) >= used) return nullptr;
    return queues[static_cast<std::size_t>(index)].get();
}

IParamValueQueue* HostParameterChanges::addParameterData(const ParamID& id, int32& index) {
    for (std::size_t i = 0; i < used; ++i) {
        if (queues[i]->getParameterId() == id) {
            index = static_cast<int32>(i);
            return queues[i].get();
        }
    }
    if (used >= queues.size()) return nullptr;
    queues[used]->reset(id);
    index = static_cast<int32>(used);
    return queues[used++].get();
}

bool HostParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value) noexcept {
    int32 index = 0;
    // index only fills the out parameters here: first the queue's place, then the point's.
    IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

}  // namespace vl::host
