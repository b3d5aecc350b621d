// A host's component handler that records what the controller tells it:
// the edits of parameters, the restarts asked for and the dirty marks. With
// `second` off it offers no IComponentHandler2, as some hosts do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hosts/common/HostObject.h"
#include "vst3/vst/IEditController.h"

namespace vl::test {

class RecordingComponentHandler final : public host::HostObject<Steinberg::Vst::IComponentHandler>,
                                        public Steinberg::Vst::IComponentHandler2 {
public:
    struct Call {
        std::string what;  // "begin", "perform", "end", "restart", "dirty"
        Steinberg::Vst::ParamID id = 0;
        double value = 0.0;  // perform's value, restart's flags, dirty's state

        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit RecordingComponentHandler(bool second = true) : second(second) {}

    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id) override { return record({"begin", id}); }
    Steinberg::tresult performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override {
        record({"perform", id, value});
        if (onPerform) onPerform(id, value);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID id) override { return record({"end", id}); }
    Steinberg::tresult restartComponent(Steinberg::int32 flags) override {
        return record({"restart", 0, static_cast<double>(flags)});
    }
    Steinberg::tresult setDirty(Steinberg::TBool state) override { return record({"dirty", 0, state ? 1.0 : 0.0}); }
    Steinberg::tresult requestOpenEditor(Steinberg::FIDString) override { return Steinberg::kResultFalse; }
    Steinberg::tresult startGroupEdit() override { return Steinberg::kResultFalse; }
    Steinberg::tresult finishGroupEdit() override { return Steinberg::kResultFalse; }

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (second && obj != nullptr && Steinberg::iidEqual(iid, Steinberg::Vst::IComponentHandler2::iid)) {
            host::HostObject<Steinberg::Vst::IComponentHandler>::addRef();
            *obj = static_cast<Steinberg::Vst::IComponentHandler2*>(this);
            return Steinberg::kResultOk;
        }
        return host::HostObject<Steinberg::Vst::IComponentHandler>::queryInterface(iid, obj);
    }
    Steinberg::uint32 addRef() override { return host::HostObject<Steinberg::Vst::IComponentHandler>::addRef(); }
    Steinberg::uint32 release() override { return host::HostObject<Steinberg::Vst::IComponentHandler>::release(); }

    std::vector<Call> calls;
    // What the host does inside performEdit, as some hand the value straight back.
    std::function<void(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue)> onPerform;

private:
    Steinberg::tresult record(Call call) {
        calls.push_back(std::move(call));
        return Steinberg::kResultOk;
    }
    const bool second;
};

}  // namespace vl::test
