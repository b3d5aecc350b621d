// The plug-in's edit controller. It owns the editor's context with the
// user's choices, creates the editor view, sends the chords chosen in the
// editor to the processor through its connection, and sends the encoded
// choices there whenever they change, so the component's saved state holds
// them too. Its own state is the same encoding. Its parameters are the
// settings a host can automate (their values are the model's) and the
// hidden MIDI parameters, which it maps to the MIDI controllers
// (IMidiMapping) so that a host hands them to the processor; their values
// are in neither state.
//
// [main] Every operation runs on the host's main thread.
#pragma once

#include "ChoiceMessageSender.h"
#include "EditorMaker.h"
#include "IMidiMessenger.h"
#include "IVSTView.h"
#include "KeyChordSender.h"
#include "ReportedChords.h"
#include "ScaleCatalog.h"
#include "SettingsLink.h"
#include "VSTStateContext.h"
#include "vst3/helpers/EditController.h"
#include "vst3/vst/IMidiMapping.h"

namespace vl {

class VSTController : public Steinberg::Vst::EditController, public Steinberg::Vst::IMidiMapping {
public:
    // Sends chords and stops through the owner's connection.
    class MidiMessengerImpl final : public IMidiMessenger {
    public:
        explicit MidiMessengerImpl(VSTController* owner) noexcept : owner(owner) {}
        bool sendNotes(const std::vector<MidiNote>& notes) override;
        bool stopNotes() override;
        bool isPlaying() const override { return playing; }
        double hostTempo() override;
        // The processor's answer to the last tempo query.
        void tempoAnswered(double bpm) noexcept { answeredTempo = bpm; }

    private:
        VSTController* const owner;
        bool playing = false;  // a chord was delivered and no stop since
        double answeredTempo = 0.0;
    };

    // Sends the encoded choices to the processor after every change.
    class StateSender final : public IChoiceObserver {
    public:
        explicit StateSender(VSTController* owner) noexcept : owner(owner) {}
        void onChoicesChanged(const ChoiceModel& model) override;

    private:
        VSTController* const owner;
    };

    // Raises the documents' load errors (the create function turns them into no instance).
    // `makeEditor` makes the editor view; without one there is none.
    explicit VSTController(EditorMaker makeEditor = nullptr);
    ~VSTController() override;

    Steinberg::tresult connect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;
    // Restore the choices from a whole stream of the state codec (the
    // component's state and the controller's are the same bytes): a chord
    // sounding is stopped first; a refused stream answers kResultFalse and
    // changes nothing. The component's stream is read from its start when
    // it comes at its end (a host that hands over the stream the component
    // has just read). A state the processor takes from the host reaches the
    // controller as a message as well, so a host that restores only the
    // component loses nothing.
    Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    // Writes the encoded choices.
    Steinberg::tresult getState(Steinberg::IBStream* state) override;
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

    // The parameters: the settings (ids 1 up), the base's (none today), the
    // hidden MIDI ones, then the processor's read-only output parameters,
    // whose values the host hands on here and the editor shows.
    Steinberg::int32 getParameterCount() override;
    Steinberg::tresult getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override;
    Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                             Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue plainValue) override;
    // A MIDI parameter always reports its default; a value set is not kept.
    Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;

    // IMidiMapping: bus 0, channels 0..15, controllers 0..129, each to its parameter.
    Steinberg::tresult getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   Steinberg::Vst::ParamID& id) override;

    Steinberg::tresult queryInterface(const Steinberg::TUID queryIid, void** obj) override;
    VL_REFCOUNT_METHODS(EditController)
    VL_OBJ_METHODS(VSTController, EditController)

    // Sends one message with one binary attribute to the component's peer.
    // True when it went out and the peer answered kResultOk or kResultFalse
    // (the base answers kResultFalse when no peer is connected).
    static bool sendBinaryMessage(Steinberg::Vst::ComponentBase* component, Steinberg::FIDString messageId,
                                  Steinberg::Vst::IAttributeList::AttrID attributeId, const void* data,
                                  Steinberg::uint32 size);

    // A new controller as its IEditController, or null: the body of the
    // factory's create function, which names the editor maker.
    static Steinberg::FUnknown* createInstance(EditorMaker makeEditor) noexcept;

    IContext& getContext() noexcept { return context; }
    ChoiceModel& getChoices() noexcept { return context.getChoices(); }
    // The outcome of the last setState or setComponentState, for a person.
    const StateCheck& lastRestore() const noexcept { return restoreCheck; }
    IMidiMessenger& getMessenger() noexcept { return messenger; }
    // The view reports that it is gone; the controller forgets it.
    void viewRemoved(IVSTView* removedView) noexcept;

private:
    Steinberg::tresult restore(Steinberg::IBStream* state, bool fromStartWhenAtEnd);
    // The choices from the encoded bytes of a state, as restore does.
    Steinberg::tresult restoreBytes(const void* bytes, std::size_t size);
    // The state the processor took from the host.
    Steinberg::tresult receiveRestoredState(Steinberg::Vst::IMessage& message);
    // Sends the encoded choices to the connected processor.
    bool sendState() noexcept;
    // A host's choice of the keyboard mode (the standalone's --keys).
    Steinberg::tresult receiveKeyboardMode(Steinberg::Vst::IMessage& message);

    const EditorMaker makeEditor;
    IVSTView* view = nullptr;  // not owned: the host holds the view
    MidiMessengerImpl messenger{this};
    VSTStateContext context;
    StateSender stateSender{this};
    ScaleCatalog catalog{context.getConfig().documents(), context.getChoices().scaleShapes()};
    KeyChordSender keyChords;
    ChoiceMessageSender progressions;
    ReportedChords reportedChords{context.getOutputs(), context.getChoices(), context.getConfig(),
                                  context.getSoundingChord()};
    SettingsLink settingsLink;
    StateCheck restoreCheck;
};

}  // namespace vl
