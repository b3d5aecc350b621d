// Controller-side base: parameters, the component handler and the editor hook.
#pragma once

#include <vector>

#include "../vst/IEditController.h"
#include "ComponentBase.h"

namespace Steinberg::Vst {

class EditController : public ComponentBase, public IEditController, public IEditController2 {
public:
    EditController() = default;
    ~EditController() override;

    // IPluginBase [main]
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;  // drops parameters and the component handler

    // IEditController [main]
    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    int32 getParameterCount() override;
    // Takes a position in the list, 0 to getParameterCount() - 1, while the other parameter
    // methods take an id; the two need not match.
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IEditController2 [main]
    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    tresult queryInterface(const TUID queryIid, void** obj) override;
    // Each interface base declares its own addRef and release; these overrides send them all to
    // one count, whichever interface pointer the host uses.
    VL_REFCOUNT_METHODS(ComponentBase)
    VL_OBJ_METHODS(EditController, ComponentBase)

    // Adds a parameter; an id of kNoParamId takes the current parameter count.
    void addParameter(const ParameterInfo& info);
    static KnobMode getHostKnobMode() noexcept { return hostKnobMode; }
    IComponentHandler* getComponentHandler() const noexcept { return componentHandler; }
    // The handler's IComponentHandler2, null where the host has none.
    IComponentHandler2* getComponentHandler2() const noexcept { return componentHandler2; }

private:
    struct Parameter {
        ParameterInfo info;
        ParamValue value;
    };
    Parameter* findParameter(ParamID id) noexcept;
    void releaseHandlers() noexcept;

    // Adding an entry can move the others in memory, so no Parameter pointer may be kept across
    // addParameter.
    std::vector<Parameter> parameters;
    IComponentHandler* componentHandler = nullptr;
    IComponentHandler2* componentHandler2 = nullptr;
    static inline KnobMode hostKnobMode = kCircularMode;  // shared by every instance
};

}  // namespace Steinberg::Vst
