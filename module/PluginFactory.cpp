/*
 * Describes the plug-in's two classes to the host and supplies the functions that create them.
 * getPluginFactory() builds one factory, registers both classes and then publishes it in
 * gPluginFactory, where later calls find it. The processor is told the controller's class id,
 * while the controller receives makeEditor() and so gets its view through a function.
 */
#include "PluginFactory.h"

#include <functional>
#include <new>
#include <utility>

#include "PluginIds.h"
#include "controller/VSTController.h"
#include "gui/LinuxX11TimerView.h"
#include "processor/VSTProcessor.h"

namespace vl {

using namespace Steinberg;

namespace {

constexpr const char* kProcessorCategory = "Audio Module Class";
constexpr const char* kControllerCategory = "Component Controller Class";

// The record is static, so the pointer given to registerClass() stays valid after the call.
const PClassInfo2& processorClassInfo() {
    static const PClassInfo2 info =
        makeClassInfo2(kProcessorUID.tuid(), PClassInfo::kManyInstances, kProcessorCategory, kPluginName,
                       Vst::kDistributable, kProcessorSubCategories, "", kPluginVersion, kSdkVersion);
    return info;
}

const PClassInfo2& controllerClassInfo() {
    static const PClassInfo2 info =
        makeClassInfo2(kControllerUID.tuid(), PClassInfo::kManyInstances, kControllerCategory, kControllerName, 0, "",
                       "", kPluginVersion, kSdkVersion);
    return info;
}

// The editor: an X11 child window in the host's, drawn on the host's run loop.
IVSTView* makeEditor(IContext& context, const ViewRect& size, std::function<void(IVSTView*)> removed, FUnknown* owner) {
    return new LinuxX11TimerView(context, size, std::move(removed), owner);
}

FUnknown* createProcessor(void* /*context*/) noexcept { return VSTProcessor::createInstance(kControllerUID); }

FUnknown* createController(void* /*context*/) noexcept { return VSTController::createInstance(&makeEditor); }

}  // namespace

IPluginFactory* getPluginFactory() {
    if (gPluginFactory != nullptr) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    const PFactoryInfo factoryInfo = makeFactoryInfo(kVendor, kVendorUrl, kVendorEmail, PFactoryInfo::kUnicode);
    auto* factory = new (std::nothrow) CPluginFactory(factoryInfo);
    if (factory == nullptr) return nullptr;
    try {
        factory->registerClass(&processorClassInfo(), &createProcessor);
        factory->registerClass(&controllerClassInfo(), &createController);
    } catch (...) {
        // Dropping the only reference discards the half-registered factory; gPluginFactory is
        // still unset, so a later call starts afresh.
        factory->release();
        return nullptr;
    }
    // Set only after both registrations succeeded. The global takes no reference of its own.
    gPluginFactory = factory;
    return factory;  // the creation reference goes to the caller
}

}  // namespace vl
