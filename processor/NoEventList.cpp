/*
 * An event list that stays empty: reading finds no events, and adding one answers kResultFalse,
 * which NotePlayer takes as a refusal because it accepts kResultOk alone.
 */
#include "NoEventList.h"

namespace vl {
namespace {

class NoEventList final : public Steinberg::Vst::IEventList {
public:
    Steinberg::tresult queryInterface(const Steinberg::TUID /*iid*/, void** obj) override {
        if (obj != nullptr) *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The object has static storage, so the count stays at 1 and no release can delete it.
    Steinberg::uint32 addRef() override { return 1; }
    Steinberg::uint32 release() override { return 1; }
    Steinberg::int32 getEventCount() override { return 0; }
    Steinberg::tresult getEvent(Steinberg::int32 /*index*/, Steinberg::Vst::Event& /*e*/) override {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::tresult addEvent(Steinberg::Vst::Event& /*e*/) override { return Steinberg::kResultFalse; }
};

NoEventList none;

}  // namespace

Steinberg::Vst::IEventList& noEventList() noexcept { return none; }

}  // namespace vl
