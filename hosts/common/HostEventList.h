#pragma once

#include <algorithm>
#include <vector>

#include "HostObject.h"
#include "vst3/vst/IEventList.h"

namespace vl::host {

// An event list of fixed capacity: addEvent answers kResultFalse once full.
// Storage is reserved up front, so adding never allocates.
class HostEventList final : public HostObject<Steinberg::Vst::IEventList> {
public:
    explicit HostEventList(int capacity = 128);

    Steinberg::int32 getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult addEvent(Steinberg::Vst::Event& e) override;

    void clear() noexcept { events.clear(); }
    const std::vector<Steinberg::Vst::Event>& all() const noexcept { return events; }
    // Makes addEvent refuse the event with this 0-based position among adds (-1: none).
    void rejectAddNumber(int n) noexcept { rejectAt = n; }
    // From now on addEvent refuses once the list holds `n` events, as a
    // smaller host list would; never more than the capacity it was made with.
    void limit(int n) noexcept { capacity = std::min(static_cast<std::size_t>(n > 0 ? n : 0), reserved); }

private:
    std::vector<Steinberg::Vst::Event> events;
    std::size_t reserved;  // the capacity it was made with
    std::size_t capacity;
    int addCount = 0;
    int rejectAt = -1;
};

}  // namespace vl::host
