/*
 * Takes a plug-in from class lookup to processing and back down again. create builds component and
 * controller in turn; connect, restoreState and startProcessing then work on these and are called
 * separately by the host. Three flags record how far initialization and processing got, and the
 * destructor undoes just those steps, which also cleans up after a create that failed midway. The
 * module must outlive the instance, since the objects' code lives in its library.
 */
#include "PluginInstance.h"

#include <cstring>

#include "HostMemoryStream.h"

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Index of the first class of a category, or -1.
int32 findClass(IPluginFactory& factory, const char* category, PClassInfo& info) {
    // On success info still holds the class found, and create reads its cid from there. Comparing
    // at most the size of the field keeps strncmp inside it even if the name fills it without a
    // terminator.
    const int32 count = factory.countClasses();
    for (int32 i = 0; i < count; ++i) {
        if (factory.getClassInfo(i, &info) == kResultOk &&
            std::strncmp(info.category, category, sizeof(info.category)) == 0)
            return i;
    }
    return -1;
}

template <typename I>
Ref<I> createInstanceOf(IPluginFactory& factory, const TUID cid) {
    void* obj = nullptr;
    if (factory.createInstance(cid, I::iid, &obj) != kResultOk) return {};
    // createInstance hands over an object that already carries a reference for the caller, so it
    // is adopted rather than counted again.
    return Ref<I>::adopt(static_cast<I*>(obj));
}

}  // namespace

std::unique_ptr<PluginInstance> PluginInstance::create(PluginModule& module, std::string& error) {
    std::unique_ptr<PluginInstance> instance(new PluginInstance);
    instance->host = Ref<HostApplication>::adopt(new HostApplication);
    IPluginFactory& factory = *module.factory();

    PClassInfo info{};
    if (findClass(factory, "Audio Module Class", info) < 0) {
        error = "no audio module class in the factory";
        return nullptr;
    }
    instance->componentRef = createInstanceOf<IComponent>(factory, info.cid);
    if (!instance->componentRef) {
        error = "the factory did not create the component";
        return nullptr;
    }
    if (instance->componentRef->initialize(instance->host.get()) != kResultOk) {
        error = "the component's initialize failed";
        return nullptr;
    }
    // Set only after initialize succeeded, so that terminate is not called on a component that
    // refused it.
    instance->componentInitialized = true;
    instance->processorRef = queryRef<IAudioProcessor>(instance->componentRef.get());
    if (!instance->processorRef) {
        error = "the component does not answer IAudioProcessor";
        return nullptr;
    }

    TUID controllerCid{};
    if (instance->componentRef->getControllerClassId(controllerCid) != kResultTrue) {
        error = "the component names no controller class";
        return nullptr;
    }
    instance->controllerRef = createInstanceOf<IEditController>(factory, controllerCid);
    if (!instance->controllerRef) {
        error = "the factory did not create the controller";
        return nullptr;
    }
    if (instance->controllerRef->initialize(instance->host.get()) != kResultOk) {
        error = "the controller's initialize failed";
        return nullptr;
    }
    instance->controllerInitialized = true;
    return instance;
}

bool PluginInstance::connect() {
    if (isConnected()) return true;
    auto componentPoint = queryRef<IConnectionPoint>(componentRef.get());
    auto controllerPoint = queryRef<IConnectionPoint>(controllerRef.get());
    if (!componentPoint || !controllerPoint) return false;
    auto proxyA = Ref<ConnectionProxy>::adopt(new ConnectionProxy(componentPoint.get()));
    auto proxyB = Ref<ConnectionProxy>::adopt(new ConnectionProxy(controllerPoint.get()));
    // Each proxy stands in front of one side and is connected to the other. If the first refuses,
    // the second is not tried.
    const bool ok =
        proxyA->connect(controllerPoint.get()) == kResultOk && proxyB->connect(componentPoint.get()) == kResultOk;
    // Stored even after a refusal, because disconnect works from these members and has to undo the
    // half that may have succeeded.
    toController = proxyA;
    toProcessor = proxyB;
    if (!ok) disconnect();
    return ok;
}

void PluginInstance::disconnect() {
    auto componentPoint = queryRef<IConnectionPoint>(componentRef.get());
    auto controllerPoint = queryRef<IConnectionPoint>(controllerRef.get());
    // Each proxy is given the same peer it got in connect. Without proxies both lines do nothing,
    // so the call may be repeated.
    if (toController && controllerPoint) toController->disconnect(controllerPoint.get());
    if (toProcessor && componentPoint) toProcessor->disconnect(componentPoint.get());
    toController.reset();
    toProcessor.reset();
}

tresult PluginInstance::controllerState(std::vector<std::uint8_t>& bytes) {
    auto stream = Ref<HostMemoryStream>::adopt(new HostMemoryStream);
    const tresult result = controllerRef->getState(stream.get());
    // Copied whatever the answer, so after a failed getState bytes holds what was written up to
    // then, not its former content.
    bytes = stream->bytes();
    return result;
}

tresult PluginInstance::restoreState(const std::vector<std::uint8_t>& bytes) {
    // A fresh stream for each call, as a host reads each from the project's start.
    const auto restore = [&](auto&& call) {
        auto stream = Ref<HostMemoryStream>::adopt(new HostMemoryStream(bytes));
        return call(stream.get());
    };
    // The component comes first: setComponentState brings the controller in line with it, and the
    // controller's own state is applied last on top.
    tresult result = restore([&](IBStream* s) { return componentRef->setState(s); });
    if (result == kResultOk) result = restore([&](IBStream* s) { return controllerRef->setComponentState(s); });
    if (result == kResultOk) result = restore([&](IBStream* s) { return controllerRef->setState(s); });
    return result;
}

bool PluginInstance::startProcessing(double sampleRate, int32 maxSamplesPerBlock) {
    ProcessSetup setup{kRealtime, kSample32, maxSamplesPerBlock, sampleRate};
    if (processorRef->setupProcessing(setup) != kResultOk) return false;
    // The setup must come before activation, as VST 3 allows setupProcessing only while the
    // component is inactive.
    if (componentRef->setActive(true) != kResultOk) return false;
    processorRef->setProcessing(true);  // kNotImplemented is a valid answer
    processing = true;
    return true;
}

void PluginInstance::stopProcessing() {
    if (!processing) return;
    // The reverse of the start: processing ends before the component is deactivated.
    processorRef->setProcessing(false);
    componentRef->setActive(false);
    processing = false;
}

// Processing and the connection end while both sides are still initialized; terminate comes before
// the references are dropped. The host member is released after this body, so the context given to
// initialize stays alive throughout.
PluginInstance::~PluginInstance() {
    stopProcessing();
    disconnect();
    if (controllerInitialized) controllerRef->terminate();
    if (componentInitialized) componentRef->terminate();
    controllerRef.reset();
    processorRef.reset();
    componentRef.reset();
}

}  // namespace vl::host
