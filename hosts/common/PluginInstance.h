#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ConnectionProxy.h"
#include "HostApplication.h"
#include "PluginModule.h"
#include "vst3/vst/IAudioProcessor.h"
#include "vst3/vst/IComponent.h"
#include "vst3/vst/IEditController.h"

namespace vl::host {

// One plug-in instance set up as a host does it: the first audio-module
// class created and initialized, its controller class (as the component
// names it) created and initialized, and the two connected through
// connection proxies. Destruction undoes it in reverse order.
class PluginInstance {
public:
    static std::unique_ptr<PluginInstance> create(PluginModule& module, std::string& error);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    Steinberg::Vst::IComponent* component() const noexcept { return componentRef.get(); }
    Steinberg::Vst::IAudioProcessor* processor() const noexcept { return processorRef.get(); }
    Steinberg::Vst::IEditController* controller() const noexcept { return controllerRef.get(); }
    HostApplication& hostApplication() const noexcept { return *host.get(); }

    // Connects processor and controller through two proxies; true when both sides accepted.
    bool connect();
    void disconnect();
    bool isConnected() const noexcept { return static_cast<bool>(toController); }

    // The controller's state stream (getState) in `bytes`; the controller's answer.
    Steinberg::tresult controllerState(std::vector<std::uint8_t>& bytes);
    // Restores one state stream as a host restores a project: the
    // component's setState, the controller's setComponentState with the same
    // bytes, then its setState. Stops at the first answer that is not
    // kResultOk and returns it.
    Steinberg::tresult restoreState(const std::vector<std::uint8_t>& bytes);

    // setupProcessing, setActive(true), setProcessing(true).
    bool startProcessing(double sampleRate, Steinberg::int32 maxSamplesPerBlock);
    void stopProcessing();

private:
    PluginInstance() = default;

    Ref<HostApplication> host;
    Ref<Steinberg::Vst::IComponent> componentRef;
    Ref<Steinberg::Vst::IAudioProcessor> processorRef;
    Ref<Steinberg::Vst::IEditController> controllerRef;
    Ref<ConnectionProxy> toController;  // the processor's peer
    Ref<ConnectionProxy> toProcessor;   // the controller's peer
    bool componentInitialized = false;
    bool controllerInitialized = false;
    bool processing = false;
};

}  // namespace vl::host
