/*
 * Joins the host, the choices held in `context`, the processor and the editor. A change to the
 * choices reaches four observers, which send the processor the encoded state, the key chords, the
 * progression and the changed settings as binary messages; messages to the controller come in
 * through notify(). Calls by parameter id look at the settings first and at the base class last,
 * and a setting's value is read from the model and not kept here. Saved projects hold the encoded
 * choices, and every restore ends in restoreBytes().
 */
#include "VSTController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "HiddenMidiParameters.h"
#include "SettingParameters.h"
#include "choices/StateCodec.h"
#include "processor/HostTempoMessages.h"
#include "processor/KeyTable.h"
#include "processor/NoteMessages.h"
#include "processor/Progression.h"
#include "processor/SettingsMessage.h"
#include "vst3/helpers/StreamIO.h"
#include "vst3/helpers/UString.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

FUnknown* VSTController::createInstance(EditorMaker makeEditor) noexcept {
    try {
        // The controller is an IMidiMapping as well as an IEditController, so the path to FUnknown
        // has to be named; without the inner cast the conversion would be ambiguous.
        return static_cast<IEditController*>(new VSTController(makeEditor));
    } catch (...) {
        return nullptr;  // the documents failed to load, or memory ran out
    }
}

// The senders are told how to send and are not given a connection: their lambdas go through
// sendBinaryMessage() with this controller, and so use the peer connected at that time. Each kind
// of content has a message id of its own, by which the receiver tells them apart.
VSTController::VSTController(EditorMaker makeEditor)
    : makeEditor(makeEditor),
      keyChords(context.getConfig(), catalog,
                [this](const std::vector<std::uint8_t>& bytes) {
                    return sendBinaryMessage(this, kKeyChordSetMessageId, kKeyChordSetMessageAttr, bytes.data(),
                                             static_cast<uint32>(bytes.size()));
                }),
      progressions(
          [](const ChoiceModel& model, std::vector<std::uint8_t>& bytes) {
              bytes = encodeProgression(model.state());
              return true;
          },
          [this](const std::vector<std::uint8_t>& bytes) {
              return sendBinaryMessage(this, kProgressionMessageId, kProgressionMessageAttr, bytes.data(),
                                       static_cast<uint32>(bytes.size()));
          }),
      settingsLink(*this, SettingParameters::kCount, [this](const SettingValues& values, std::uint32_t mask) {
          std::uint8_t bytes[kSettingsMessageSize];
          encodeSettings(values, mask, bytes);
          return sendBinaryMessage(this, kSettingsMessageId, kSettingsMessageAttr, bytes, kSettingsMessageSize);
      }) {
    // Added in the constructor's body, when all the observer members have been built. Whatever the
    // choices were before that still reaches the processor, because connect() sends everything
    // once.
    context.getChoices().addObserver(&stateSender);
    context.getChoices().addObserver(&keyChords);
    context.getChoices().addObserver(&progressions);
    context.getChoices().addObserver(&settingsLink);
}
// The model was given the addresses of these members, so they are taken off before the members are
// destroyed; a later change would otherwise be told to an observer that is gone.
VSTController::~VSTController() {
    context.getChoices().removeObserver(&settingsLink);
    context.getChoices().removeObserver(&progressions);
    context.getChoices().removeObserver(&keyChords);
    context.getChoices().removeObserver(&stateSender);
}

// Sends the whole encoded state whatever changed, unlike the settings link, which sends only the
// settings that differ.
void VSTController::StateSender::onChoicesChanged(const ChoiceModel&) { owner->sendState(); }

bool VSTController::sendState() noexcept {
    try {
        const std::vector<std::uint8_t>& bytes = context.getChoices().encoded();
        return sendBinaryMessage(this, kStateMessageId, kStateMessageAttr, bytes.data(),
                                 static_cast<uint32>(bytes.size()));
    } catch (...) {
        return false;  // out of memory: the processor keeps the previous state
    }
}

bool VSTController::sendBinaryMessage(ComponentBase* component, FIDString messageId, IAttributeList::AttrID attributeId,
                                      const void* data, uint32 size) {
    if (component == nullptr) return false;
    const tresult answer = component->sendBinaryMessage(messageId, attributeId, data, size);
    // An answer of kResultFalse counts as delivered as well, so stopNotes() then regards the chord
    // as stopped. Any other code is a failure.
    return answer == kResultOk || answer == kResultFalse;
}

bool VSTController::MidiMessengerImpl::sendNotes(const std::vector<MidiNote>& notes) {
    if (owner == nullptr) return false;
    bool ok = false;
    try {
        const std::vector<std::uint8_t> envelope = encodeEnvelope(notes);
        ok = sendBinaryMessage(owner, kNoteMessageId, kNoteMessageAttr, envelope.data(),
                               static_cast<uint32>(envelope.size()));
    } catch (...) {
        ok = false;
    }
    // Once a chord went out, playing stays set until a stop is delivered, so
    // a failed later chord cannot leave the earlier one without its stop.
    if (ok) playing = true;
    return ok;
}

// Sends nothing and reports success when no chord is out, so it may be called at any time and more
// than once, as restore() and restoreBytes() do in a row. A stop that is not delivered leaves
// `playing` set, and the next call tries again.
bool VSTController::MidiMessengerImpl::stopNotes() {
    if (owner == nullptr) return false;
    if (!playing) return true;
    const std::uint8_t payload = 0;  // its value carries no meaning
    const bool ok = sendBinaryMessage(owner, kStopMessageId, kStopMessageAttr, &payload, 1);
    if (ok) playing = false;
    return ok;
}

tresult VSTController::connect(IConnectionPoint* other) {
    context.setMidiMessenger(&messenger);
    const tresult result = EditController::connect(other);
    // The processor holds the current choices, key chords and settings from the start.
    if (result == kResultOk) {
        // Sent only after the base class has connected, since the messages need a peer. The
        // settings link otherwise passes on differences alone, so a processor connected later
        // would miss the settings made before.
        sendState();
        keyChords.resend(context.getChoices());
        progressions.resend(context.getChoices());
        settingsLink.resend(context.getChoices());
    }
    return result;
}

tresult VSTController::disconnect(IConnectionPoint* other) {
    // Cleared first, so that no chord is sent through a connection that is being taken down.
    context.setMidiMessenger(nullptr);
    context.outputValues().reset();  // nothing the processor reported holds any more
    return EditController::disconnect(other);
}

tresult VSTController::receiveKeyboardMode(IMessage& message) {
    IAttributeList* attributes = message.getAttributes();
    int64 mode = -1;
    if (attributes == nullptr || attributes->getInt(kKeyboardModeMessageAttr, mode) != kResultOk) return kResultFalse;
    // Tested at full width before the cast: as an 8-bit value, 256 would become 0 and select a
    // mode that was not asked for.
    if (mode < 0 || mode >= kKeyboardModeCount) return kResultFalse;
    // No Scope is opened here, so the settings link takes this for a change by the user and
    // reports it to the host as an edit of the parameter.
    context.getChoices().setKeyboardMode(static_cast<std::uint8_t>(mode));
    return kResultOk;
}

tresult VSTController::receiveRestoredState(IMessage& message) {
    IAttributeList* attributes = message.getAttributes();
    const void* data = nullptr;
    uint32 size = 0;
    if (attributes == nullptr || attributes->getBinary(kRestoredStateMessageAttr, data, size) != kResultOk ||
        data == nullptr)
        return kResultFalse;
    // `data` points to memory of the message's attribute list, so the bytes are used up before
    // this returns and the message can go.
    return restoreBytes(data, size);
}

double VSTController::MidiMessengerImpl::hostTempo() {
    if (owner == nullptr) return answeredTempo;
    // The reply does not come back from this call: it arrives as a kTempoMessageId message in
    // notify(), which hands it to tempoAnswered(). A host that delivers messages at once does that
    // inside sendMessage(); with one that delivers later, the value returned here is still the
    // earlier one.
    if (IMessage* query = owner->allocateMessage(); query != nullptr) {
        query->setMessageID(kTempoQueryMessageId);
        owner->sendMessage(query);
        // allocateMessage() hands over a reference, which is given back once the message has been
        // sent.
        query->release();
    }
    return answeredTempo;
}

tresult VSTController::notify(IMessage* message) {
    if (message == nullptr) return kResultFalse;
    try {
        // The three messages the controller handles itself come first. Others go to the open
        // editor, or to the base class when there is none, so the base class does not see them
        // while an editor is open.
        if (const char* id = message->getMessageID(); id != nullptr && std::strcmp(id, kKeyboardModeMessageId) == 0)
            return receiveKeyboardMode(*message);
        if (const char* id = message->getMessageID(); id != nullptr && std::strcmp(id, kRestoredStateMessageId) == 0)
            return receiveRestoredState(*message);
        if (const char* id = message->getMessageID(); id != nullptr && std::strcmp(id, kTempoMessageId) == 0) {
            double bpm = 0.0;
            IAttributeList* attributes = message->getAttributes();
            // The negated test refuses NaN too. A tempo of 0 is accepted; 1,000,000 and above is
            // not.
            if (attributes == nullptr || attributes->getFloat(kTempoMessageAttr, bpm) != kResultOk ||
                !(bpm >= 0.0 && bpm < 1.0e6))
                return kResultFalse;
            messenger.tempoAnswered(bpm);
            return kResultOk;
        }
        if (view != nullptr) {
            view->onHostMessage(message);
            return kResultOk;
        }
        return EditController::notify(message);
    } catch (...) {
        return kResultFalse;
    }
}

tresult VSTController::restore(IBStream* state, bool fromStartWhenAtEnd) {
    messenger.stopNotes();
    if (state == nullptr) {
        restoreCheck = {StateCheck::kEmpty, "no stream"};
        return kInvalidArgument;
    }
    try {
        std::vector<std::uint8_t> bytes;
        // One byte more than allowed is asked for, so that a state that is too long can be told
        // from one of exactly kMaxStateSize bytes.
        bool read = readStream(state, kMaxStateSize + 1, bytes);
        // A host may hand over the component's stream after the component
        // has read it, at its end: it is read again from the start.
        if (read && bytes.empty() && fromStartWhenAtEnd) {
            int64 position = 0;
            // When the seek fails, `read` stays true and `bytes` empty, so the empty input goes on
            // to restoreBytes() and is judged there.
            if (state->seek(0, IBStream::kIBSeekSet, &position) == kResultOk)
                read = readStream(state, kMaxStateSize + 1, bytes);
        }
        if (!read) {
            restoreCheck = {StateCheck::kTruncated, "the stream could not be read"};
            return kResultFalse;
        }
        return restoreBytes(bytes.data(), bytes.size());
    } catch (...) {
        restoreCheck = {StateCheck::kMalformed, {}};
        return kResultFalse;
    }
}

// Takes stored bytes from a host's stream and from the processor's message alike, which is why it
// stops the notes itself. The outcome is kept in `restoreCheck`; when the state is refused, the
// host is not told to read its values again.
tresult VSTController::restoreBytes(const void* bytes, std::size_t size) {
    messenger.stopNotes();
    try {
        {
            // While this Scope lives, changed settings go to the processor but not to the host as
            // edits, which a recording host would take for moves by the user. The inner block ends
            // it before restored() runs.
            const SettingsLink::Scope scope(settingsLink, SettingsLink::Origin::restore);
            restoreCheck = context.restoreState(bytes, size);
        }
        if (!restoreCheck) return kResultFalse;
        // The model holds the restored values by now, so a host that reads them at once, inside
        // restartComponent(), gets the new ones.
        settingsLink.restored();
        return kResultOk;
    } catch (...) {
        restoreCheck = {StateCheck::kMalformed, {}};
        return kResultFalse;
    }
}

// Both streams are read as the same kind of state. Only the component's may stand at its end
// because someone else has read it, so only that one is rewound.
tresult VSTController::setComponentState(IBStream* state) { return restore(state, true); }
tresult VSTController::setState(IBStream* state) { return restore(state, false); }

tresult VSTController::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    try {
        if (!writeStream(state, context.getChoices().encoded())) return kResultFalse;
        // Reached only when the write succeeded: after a failed save the project still counts as
        // marked changed.
        settingsLink.saved();
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

namespace {

// An output parameter as hosts list it: hidden, read-only, in whole steps.
void outputInfo(const OutputParameter& parameter, ParameterInfo& info) noexcept {
    info = ParameterInfo{};
    info.id = parameter.id;
    utf8ToUtf16(parameter.title, info.title, 128);
    utf8ToUtf16(parameter.title, info.shortTitle, 128);
    info.stepCount = static_cast<int32>(parameter.stepCount);
    info.defaultNormalizedValue = 0.0;
    info.unitId = kRootUnitId;
    info.flags = ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden;
}

}  // namespace

int32 VSTController::getParameterCount() {
    // The parts and their order must match the indices getParameterInfo() takes apart: settings,
    // base class, MIDI controls, outputs.
    return SettingParameters::kCount + EditController::getParameterCount() + HiddenMidiParameters::kCount +
           static_cast<int32>(context.getOutputs().count());
}

tresult VSTController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0) return kResultFalse;
    if (paramIndex < SettingParameters::kCount)
        return SettingParameters::info(paramIndex, defaultChoices(getChoices().scaleShapes()), info) ? kResultTrue
                                                                                                     : kResultFalse;
    paramIndex -= SettingParameters::kCount;
    const int32 own = EditController::getParameterCount();
    if (paramIndex < own) return EditController::getParameterInfo(paramIndex, info);
    // Negative for the MIDI controls, which come before the outputs. With no base class parameters
    // and 100 MIDI controls, index 103 counted after the settings gives output 3, while index 40
    // gives -60 and falls through to the last line.
    const int32 output = paramIndex - own - HiddenMidiParameters::kCount;
    if (output >= 0 && static_cast<std::size_t>(output) < context.getOutputs().count()) {
        outputInfo(context.getOutputs().parameter(static_cast<std::size_t>(output)), info);
        return kResultTrue;
    }
    return HiddenMidiParameters::info(paramIndex - own, info) ? kResultTrue : kResultFalse;
}

tresult VSTController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    if (Setting s; SettingParameters::find(id, s))
        return SettingParameters::toString(s, valueNormalized, catalog, string) ? kResultTrue : kResultFalse;
    if (const MidiControlParameter* p = MidiControlParameters::find(id))
        return HiddenMidiParameters::toString(*p, valueNormalized, string) ? kResultTrue : kResultFalse;
    if (const OutputParameter* parameter = context.getOutputs().find(id)) {
        if (string == nullptr || !(valueNormalized >= 0.0 && valueNormalized <= 1.0)) return kResultFalse;
        utf8ToUtf16(std::to_string(parameter->plain(valueNormalized)).c_str(), string, 128);
        return kResultTrue;
    }
    return EditController::getParamStringByValue(id, valueNormalized, string);
}

tresult VSTController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    if (Setting s; SettingParameters::find(id, s))
        return SettingParameters::fromString(s, string, catalog, valueNormalized) ? kResultTrue : kResultFalse;
    if (const MidiControlParameter* p = MidiControlParameters::find(id))
        return HiddenMidiParameters::fromString(*p, string, valueNormalized) ? kResultTrue : kResultFalse;
    return EditController::getParamValueByString(id, string, valueNormalized);
}

ParamValue VSTController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    if (Setting s; SettingParameters::find(id, s)) return rangeOf(s).plainOf(valueNormalized);
    if (const MidiControlParameter* p = MidiControlParameters::find(id))
        return HiddenMidiParameters::toPlain(*p, valueNormalized);
    if (const OutputParameter* parameter = context.getOutputs().find(id)) return parameter->plain(valueNormalized);
    return EditController::normalizedParamToPlain(id, valueNormalized);
}

ParamValue VSTController::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (Setting s; SettingParameters::find(id, s)) {
        const SettingRange& range = rangeOf(s);
        if (!(plainValue >= range.first)) return 0.0;  // NaN too
        if (plainValue >= range.last()) return 1.0;
        // Goes to the nearest step: with a range from -2 and a stride of 1, a plain 0.6 gives
        // lround(2.6) = 3 and so the step 1. The two tests above keep the argument of lround()
        // inside the range.
        return range.normalizedOf(range.first + range.stride * static_cast<std::int32_t>(std::lround(
                                                                   (plainValue - range.first) / range.stride)));
    }
    if (const MidiControlParameter* p = MidiControlParameters::find(id))
        return HiddenMidiParameters::toNormalized(*p, plainValue);
    // The cap keeps the cast within 32 bits, and the 0.5 added before it rounds: 2.6 becomes 3.1
    // and then 3. Negative values and NaN give 0.
    if (const OutputParameter* parameter = context.getOutputs().find(id))
        return plainValue >= 0.0 ? parameter->normalized(static_cast<std::uint32_t>(std::min(plainValue, 1.0e9) + 0.5))
                                 : 0.0;
    return EditController::plainParamToNormalized(id, plainValue);
}

ParamValue VSTController::getParamNormalized(ParamID id) {
    // Worked out from the model on each call, so the value also follows changes made by the
    // editor, by a message or by a restore.
    if (Setting s; SettingParameters::find(id, s)) return SettingParameters::valueIn(getChoices().state(), s);
    if (const MidiControlParameter* p = MidiControlParameters::find(id)) return p->defaultNormalized;
    if (const OutputParameter* parameter = context.getOutputs().find(id))
        return parameter->normalized(context.getOutputs().value(id));
    return EditController::getParamNormalized(id);
}

// A setting's value changes the model (the host delivers it to the
// processor itself). A MIDI parameter's value in range is taken (a host
// mirrors what it delivered) and not kept: what the controller reports, a
// host saves and restores, and only the defaults come back from the
// processor as nothing.
tresult VSTController::setParamNormalized(ParamID id, ParamValue value) {
    if (Setting s; SettingParameters::find(id, s)) {
        try {
            // With the host as origin, the link only takes note of the new value. Without the
            // Scope it would go back to the host as an edit and to the processor a second time.
            const SettingsLink::Scope scope(settingsLink, SettingsLink::Origin::host);
            return SettingParameters::apply(context, s, value) ? kResultTrue : kResultFalse;
        } catch (...) {
            return kResultFalse;
        }
    }
    if (MidiControlParameters::find(id) != nullptr) return value >= 0.0 && value <= 1.0 ? kResultTrue : kResultFalse;
    // What the processor reports, handed on by the host.
    if (context.getOutputs().find(id) != nullptr) {
        // A host may hand on the same value again. If the revision has not moved there is nothing
        // new to show, so no chord is worked out and nobody is told.
        const std::uint64_t before = context.getOutputs().revision();
        if (!context.outputValues().receive(id, value)) return kResultFalse;
        if (context.getOutputs().revision() != before) {
            context.getFrameStats().changed();  // an open editor shows it
            // Comes before tellShownChanged(), so that those who are told find the chord already
            // updated.
            reportedChords.onOutput(id);
            context.getChoices().tellShownChanged();
        }
        return kResultTrue;
    }
    return EditController::setParamNormalized(id, value);
}

tresult VSTController::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                   ParamID& id) {
    // Channels count from 0, and only the first event bus has controls. The limits are tested
    // first because the id is computed from channel and control, and a number out of range could
    // give the id of another parameter.
    if (busIndex != 0 || channel < 0 || channel >= MidiControlParameters::kChannels || midiControllerNumber < 0 ||
        midiControllerNumber >= MidiControlParameters::kControls)
        return kResultFalse;
    id = MidiControlParameters::idOf(channel, midiControllerNumber);
    return kResultTrue;
}

tresult VSTController::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    // Adds IMidiMapping to what the base class answers for; a host asks for that interface to
    // reach getMidiControllerAssignment().
    VL_QUERY_INTERFACE(queryIid, obj, IMidiMapping)
    return EditController::queryInterface(queryIid, obj);
}

// The editor, at its initial size. The view holds a reference to this
// controller until its scene is gone and tells it when it is removed or
// destroyed, so the view pointer kept here never dangles.
IPlugView* VSTController::createView(FIDString name) {
    if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0 || makeEditor == nullptr) return nullptr;
    try {
        IVSTView* editor = makeEditor(
            context, ViewRect{0, 0, 1280, 768}, [this](IVSTView* gone) { viewRemoved(gone); },
            static_cast<IEditController*>(this));
        // A maker that returns null leaves the pointer as it was, so an editor already open keeps
        // getting its messages.
        if (editor != nullptr) view = editor;
        return editor;
    } catch (...) {
        return nullptr;
    }
}

void VSTController::viewRemoved(IVSTView* removedView) noexcept {
    // Compared before it is cleared: if a second view was made before the first is gone, the late
    // removal of the first must not cut the second off from notify().
    if (view == removedView) view = nullptr;
}

}  // namespace vl
