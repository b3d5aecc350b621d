// Processor-side base: bus lists, activation and the controller class id.
#pragma once

#include "../vst/IComponent.h"
#include "Bus.h"
#include "ComponentBase.h"
#include "FUID.h"

namespace Steinberg::Vst {

class Component : public ComponentBase, public IComponent {
public:
    Component() = default;

    // IPluginBase [main]
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;  // removes every bus first

    // IComponent [main]
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    tresult queryInterface(const TUID queryIid, void** obj) override;
    VL_REFCOUNT_METHODS(ComponentBase)
    VL_OBJ_METHODS(Component, ComponentBase)

    void setControllerClass(const FUID& cid) noexcept { controllerClass = cid; }
    // The list of buses of one media type and direction, or null for an unknown pair.
    BusList* getBusList(MediaType type, BusDirection dir) noexcept;
    void removeAllBusses() noexcept;

protected:
    BusList audioInputs;
    BusList audioOutputs;
    BusList eventInputs;
    BusList eventOutputs;

private:
    FUID controllerClass;
};

}  // namespace Steinberg::Vst
