#pragma once

#include <vector>

#include "HostObject.h"
#include "vst3/vst/IParameterChanges.h"

namespace vl::host {

// One parameter's changes in a block: points kept in offset order, a point
// at an offset already taken placed after the ones there (a MIDI stream
// may change a controller twice in one frame, and both values count).
// Storage is reserved up front; addPoint answers kResultFalse once full.
class HostParamValueQueue final : public HostObject<Steinberg::Vst::IParamValueQueue> {
public:
    explicit HostParamValueQueue(int capacity);

    Steinberg::Vst::ParamID getParameterId() override { return id; }
    Steinberg::int32 getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                Steinberg::int32& index) override;

    // The queue starts over for another parameter.
    void reset(Steinberg::Vst::ParamID newId) noexcept {
        id = newId;
        points.clear();
    }

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
    std::vector<Point> points;
    std::size_t capacity;
};

// A block's parameter changes as a host hands them to process: one queue
// per parameter (addParameterData gives the queue a parameter already has),
// up to a fixed number of queues of a fixed number of points each. All
// storage is made up front: adding allocates nothing, so the standalone
// fills it on its audio thread.
class HostParameterChanges final : public HostObject<Steinberg::Vst::IParameterChanges> {
public:
    HostParameterChanges(int queueCapacity, int pointCapacity);

    Steinberg::int32 getParameterCount() override { return static_cast<Steinberg::int32>(used); }
    Steinberg::Vst::IParamValueQueue* getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* addParameterData(const Steinberg::Vst::ParamID& id,
                                                       Steinberg::int32& index) override;

    // Empties every queue and forgets them.
    void clear() noexcept { used = 0; }
    // Adds one point to the parameter's queue; false when there is no room.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value) noexcept;
    // Calls f(id, value) with the last point of each queue that has one: the
    // value a host hands on to the controller after the block.
    template <typename F>
    void forEachLast(F&& f) {
        for (std::size_t q = 0; q < used; ++q) {
            HostParamValueQueue& queue = *queues[q].get();
            const Steinberg::int32 points = queue.getPointCount();
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            if (points > 0 && queue.getPoint(points - 1, offset, value) == Steinberg::kResultOk)
                f(queue.getParameterId(), value);
        }
    }

private:
    std::vector<Ref<HostParamValueQueue>> queues;
    std::size_t used = 0;
};

}  // namespace vl::host
