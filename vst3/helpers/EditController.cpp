/*
 * Keeps the controller's parameters, each with its current normalized value, and serves the host's
 * queries from that list. The host lists parameters by index but reads, sets and formats them by
 * id, which goes through findParameter. The default conversions treat plain and normalized values
 * as the same number. Handler references arrive through setComponentHandler and leave through
 * releaseHandlers, which terminate and the destructor both call.
 */
#include "EditController.h"

#include <algorithm>
#include <cstdio>

#include "UString.h"

namespace Steinberg::Vst {

EditController::~EditController() { releaseHandlers(); }

// componentHandler2 carries a reference of its own from queryInterface, so each pointer is
// released separately. Nulling them makes a repeated call harmless, as when the destructor follows
// terminate.
void EditController::releaseHandlers() noexcept {
    if (componentHandler2 != nullptr) componentHandler2->release();
    if (componentHandler != nullptr) componentHandler->release();
    componentHandler2 = nullptr;
    componentHandler = nullptr;
}

tresult EditController::initialize(FUnknown* context) { return ComponentBase::initialize(context); }

tresult EditController::terminate() {
    parameters.clear();
    releaseHandlers();
    return ComponentBase::terminate();
}

tresult EditController::setComponentState(IBStream* /*state*/) { return kNotImplemented; }
tresult EditController::setState(IBStream* /*state*/) { return kNotImplemented; }
tresult EditController::getState(IBStream* /*state*/) { return kNotImplemented; }

int32 EditController::getParameterCount() { return static_cast<int32>(parameters.size()); }

// Searches in order of addition, so with duplicate ids the first one wins. The pointer goes into
// the vector and is good only until the next addParameter or terminate.
EditController::Parameter* EditController::findParameter(ParamID id) noexcept {
    auto it = std::find_if(parameters.begin(), parameters.end(), [id](const Parameter& p) { return p.info.id == id; });
    return it != parameters.end() ? &*it : nullptr;
}

void EditController::addParameter(const ParameterInfo& info) {
    Parameter p{info, info.defaultNormalizedValue};
    // kNoParamId asks for an automatic id, the current count: the fourth parameter added gets 3.
    if (p.info.id == kNoParamId) p.info.id = static_cast<ParamID>(parameters.size());
    parameters.push_back(p);
}

tresult EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= static_cast<int32>(parameters.size())) return kResultFalse;
    info = parameters[static_cast<std::size_t>(paramIndex)].info;
    return kResultTrue;
}

tresult EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    const Parameter* p = findParameter(id);
    if (p == nullptr || string == nullptr) return kResultFalse;
    char text[64];
    // One step means two states, shown as a switch; exactly 0.5 still reads "Off". Other
    // parameters show four decimals, so 0.25 becomes "0.2500".
    if (p->info.stepCount == 1)
        std::snprintf(text, sizeof(text), "%s", valueNormalized > 0.5 ? "On" : "Off");
    else
        std::snprintf(text, sizeof(text), "%.4f", valueNormalized);
    utf8ToUtf16(text, string, 128);
    return kResultTrue;
}

// Reads a leading number and takes it as the normalized value: "0.7 x" gives 0.7, while "On" gives
// kResultFalse and leaves valueNormalized alone. The number is not limited to 0..1 here;
// setParamNormalized does that when the value is set.
tresult EditController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    const Parameter* p = findParameter(id);
    if (p == nullptr || string == nullptr) return kResultFalse;
    try {
        const std::string text = utf16ToUtf8(string, 128);
        double value = 0.0;
        if (std::sscanf(text.c_str(), "%lf", &value) != 1) return kResultFalse;
        valueNormalized = value;
        return kResultTrue;
    } catch (...) {
        return kOutOfMemory;
    }
}

// A parameter with a real range needs this and plainParamToNormalized overridden together, so that
// each still undoes the other.
ParamValue EditController::normalizedParamToPlain(ParamID /*id*/, ParamValue valueNormalized) {
    return valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID /*id*/, ParamValue plainValue) { return plainValue; }

ParamValue EditController::getParamNormalized(ParamID id) {
    const Parameter* p = findParameter(id);
    // An unknown id reads as 0.0, which a caller cannot tell from a parameter that stands at zero.
    return p != nullptr ? p->value : 0.0;
}

tresult EditController::setParamNormalized(ParamID id, ParamValue value) {
    Parameter* p = findParameter(id);
    if (p == nullptr) return kResultFalse;
    // Stored values stay within the normalized range: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    p->value = std::clamp(value, 0.0, 1.0);
    return kResultTrue;
}

tresult EditController::setComponentHandler(IComponentHandler* handler) {
    if (handler == componentHandler) return kResultTrue;
    // The new handler is counted before the old ones are released, so that it survives even if the
    // old handler was what kept it alive.
    if (handler != nullptr) handler->addRef();
    releaseHandlers();
    componentHandler = handler;
    // Null when the host lacks this optional interface or when handler itself is null, so passing
    // null detaches both.
    componentHandler2 = queryInterfaceOf<IComponentHandler2>(handler);
    return kResultTrue;
}

// Null tells the host that there is no editor; a controller with one overrides this.
IPlugView* EditController::createView(FIDString /*name*/) { return nullptr; }

tresult EditController::setKnobMode(KnobMode mode) {
    hostKnobMode = mode;
    return kResultTrue;
}

tresult EditController::openHelp(TBool /*onlyCheck*/) { return kResultFalse; }
tresult EditController::openAboutBox(TBool /*onlyCheck*/) { return kResultFalse; }

tresult EditController::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    VL_QUERY_INTERFACE(queryIid, obj, IEditController)
    VL_QUERY_INTERFACE(queryIid, obj, IEditController2)
    if (iidEqual(queryIid, IPluginBase::iid)) {
        addRef();
        *obj = static_cast<IPluginBase*>(static_cast<IEditController*>(this));
        return kResultOk;
    }
    return ComponentBase::queryInterface(queryIid, obj);
}

}  // namespace Steinberg::Vst
