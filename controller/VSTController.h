// The plug-in's edit controller. It has no parameters and stores no state;
// it owns the editor's context, creates the editor view, and sends the
// chords chosen in the editor to the processor through its connection.
//
// [main] Every operation runs on the host's main thread.
#pragma once

#include "IMidiMessenger.h"
#include "VSTStateContext.h"
#include "gui/IVSTView.h"
#include "vst3/helpers/EditController.h"

namespace vl {

class VSTController : public Steinberg::Vst::EditController {
public:
    // Sends chords and stops through the owner's connection.
    class MidiMessengerImpl final : public IMidiMessenger {
    public:
        explicit MidiMessengerImpl(VSTController* owner) noexcept : owner(owner) {}
        bool sendNotes(const std::vector<MidiNote>& notes) override;
        bool stopNotes() override;
        bool isPlaying() const override { return playing; }
        bool sendPlaySettings(const PlaySettings& settings) override;
        void forgetDelivered() noexcept { anyDelivered = false; }

    private:
        VSTController* const owner;
        bool playing = false;  // a chord was delivered and no stop since
        PlaySettings delivered;
        bool anyDelivered = false;  // a new processor may hold other settings than `delivered`
    };

    // Raises the documents' load errors (the create function turns them into no instance).
    VSTController();
    ~VSTController() override;

    Steinberg::tresult connect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;
    Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    Steinberg::tresult getState(Steinberg::IBStream* state) override;
    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override;
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

    VL_REFCOUNT_METHODS(EditController)
    VL_OBJ_METHODS(VSTController, EditController)

    // Sends one message with one binary attribute to the component's peer.
    // True when it went out and the peer answered kResultOk or kResultFalse
    // (the base answers kResultFalse when no peer is connected).
    static bool sendBinaryMessage(Steinberg::Vst::ComponentBase* component, Steinberg::FIDString messageId,
                                  Steinberg::Vst::IAttributeList::AttrID attributeId, const void* data,
                                  Steinberg::uint32 size);

    // The factory's create function: a new controller as its IEditController, or null.
    static Steinberg::FUnknown* createInstance(void* context) noexcept;

    IContext& getContext() noexcept { return context; }
    IMidiMessenger& getMessenger() noexcept { return messenger; }
    // The view reports that it is gone; the controller forgets it.
    void viewRemoved(IVSTView* removedView) noexcept;

private:
    IVSTView* view = nullptr;  // not owned: the host holds the view
    MidiMessengerImpl messenger{this};
    VSTStateContext context;
};

}  // namespace vl
