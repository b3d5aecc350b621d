/*
 * Copies events into and out of a bounded vector; a refused call changes no stored event.
 */
#include "HostEventList.h"

namespace vl::host {

using namespace Steinberg;

// capacity is initialized from reserved, so reserved must stay declared before it.
HostEventList::HostEventList(int cap) : reserved(cap > 0 ? static_cast<std::size_t>(cap) : 0), capacity(reserved) {
    events.reserve(capacity);
}

tresult HostEventList::getEvent(int32 index, Vst::Event& e) {
    if (index < 0 || static_cast<std::size_t>(index) >= events.size()) return kInvalidArgument;
    e = events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult HostEventList::addEvent(Vst::Event& e) {
    // Refused adds count too, and clear() does not restart the count.
    const int n = addCount++;
    if (n == rejectAt || events.size() >= capacity) return kResultFalse;
    events.push_back(e);
    return kResultOk;
}

}  // namespace vl::host
