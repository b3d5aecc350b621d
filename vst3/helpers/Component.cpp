/*
 * Keeps a processor's buses in four lists, one for each pair of media type and direction, and
 * answers the host's bus calls from them. getBusList alone maps a pair to its list, and the count,
 * info and activation methods all go through it. Set-up is left to ComponentBase, while terminate
 * empties the lists before the base lets go of host and peer. Routing, IO mode and state are
 * placeholders for derived classes to override.
 */
#include "Component.h"

#include <algorithm>

namespace Steinberg::Vst {

void Bus::fillInfo(BusInfo& info) const noexcept {
    info.mediaType = mediaType;
    info.direction = direction;
    // An audio bus has no stored count to keep in step: it is worked out from the arrangement, so
    // a change through setBusArrangements shows up here by itself.
    info.channelCount = mediaType == kAudio ? SpeakerArr::getChannelCount(arrangement) : channelCount;
    // Zeroing the whole array first leaves a terminator behind the copied units and no old text
    // after them. A name of 200 units yields 127 units and one zero.
    std::fill(std::begin(info.name), std::end(info.name), char16{0});
    const std::size_t n = std::min<std::size_t>(name.size(), 127);
    std::copy_n(name.data(), n, info.name);
    info.busType = busType;
    info.flags = flags;
}

tresult Component::initialize(FUnknown* context) { return ComponentBase::initialize(context); }

tresult Component::terminate() {
    // Lets a derived class add its buses in initialize without getting duplicates on a second
    // round.
    removeAllBusses();
    return ComponentBase::terminate();
}

tresult Component::getControllerClassId(TUID classId) {
    // Without a valid id from setControllerClass the host's buffer stays untouched.
    if (classId == nullptr || !controllerClass.isValid()) return kResultFalse;
    controllerClass.toTUID(classId);
    return kResultTrue;
}

tresult Component::setIoMode(IoMode /*mode*/) { return kNotImplemented; }

BusList* Component::getBusList(MediaType type, BusDirection dir) noexcept {
    if (type == kAudio) return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent) return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

void Component::removeAllBusses() noexcept {
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
}

int32 Component::getBusCount(MediaType type, BusDirection dir) {
    const BusList* list = getBusList(type, dir);
    // An unknown pair counts as having no buses, whereas the indexed calls below reject it with
    // kInvalidArgument.
    return list != nullptr ? static_cast<int32>(list->size()) : 0;
}

tresult Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
    const BusList* list = getBusList(type, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    (*list)[static_cast<std::size_t>(index)].fillInfo(bus);
    return kResultTrue;
}

tresult Component::getRoutingInfo(RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/) { return kNotImplemented; }

tresult Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    BusList* list = getBusList(type, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    (*list)[static_cast<std::size_t>(index)].active = state != 0;
    return kResultTrue;
}

// Succeeds so that a processor with nothing to do on activation need not override it.
tresult Component::setActive(TBool /*state*/) { return kResultOk; }
tresult Component::setState(IBStream* /*state*/) { return kNotImplemented; }
tresult Component::getState(IBStream* /*state*/) { return kNotImplemented; }

tresult Component::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    VL_QUERY_INTERFACE(queryIid, obj, IComponent)
    if (iidEqual(queryIid, IPluginBase::iid)) {
        addRef();
        *obj = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
        return kResultOk;
    }
    return ComponentBase::queryInterface(queryIid, obj);
}

}  // namespace Steinberg::Vst
