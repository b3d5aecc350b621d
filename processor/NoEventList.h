// The output of a block in which the host gave no event list: it takes no
// event, so whatever would have left is refused as a full list refuses it
// (a note-on does not sound; a note-off is owed to the next block).
#pragma once

#include "../vst3/vst/IEventList.h"

namespace vl {

// [any] Stateless; not reference counted (it lives inside its owner).
class NoEventList final : public Steinberg::Vst::IEventList {
public:
    Steinberg::tresult queryInterface(const Steinberg::TUID /*iid*/, void** obj) override {
        if (obj != nullptr) *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 addRef() override { return 1; }
    Steinberg::uint32 release() override { return 1; }
    Steinberg::int32 getEventCount() override { return 0; }
    Steinberg::tresult getEvent(Steinberg::int32 /*index*/, Steinberg::Vst::Event& /*e*/) override {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::tresult addEvent(Steinberg::Vst::Event& /*e*/) override { return Steinberg::kResultFalse; }
};

}  // namespace vl
