// The plug-in's audio component. It makes no sound: chords arrive from the
// controller as note messages and leave as note events on "Event Out";
// keys on "Event In" play the chords of the key table the controller sends,
// and every other event passes through unchanged, and so do the MIDI
// controllers a host delivers as parameter changes.
//
// Threads: notify runs where the host delivers messages (its main thread),
// process on the audio thread. They share only the lock-free hand-overs of
// chords, stops and key tables.
#pragma once

#include <cstdint>
#include <vector>

#include "../vst3/helpers/AudioEffect.h"
#include "ChordHandover.h"
#include "KeyRouter.h"
#include "MidiControlOutput.h"
#include "NotePlayer.h"

namespace vl {

class VSTProcessor : public Steinberg::Vst::AudioEffect {
public:
    VSTProcessor() = default;

    // [main] The base's initialize; on success names the controller class and
    // adds "Stereo Out", "Event In" and "Event Out". A failed base initialize
    // (a second initialize) is reported as it is and adds nothing.
    Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
    // [main] Takes note, stop, state and key table messages (a state is
    // checked when a host asks for it); always ends with the base's notify.
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;
    // [main] Checks the whole stream with the state codec and keeps it
    // (kResultOk), or refuses it and keeps what it had (kResultFalse). Either
    // way a sounding chord, and whatever the keys hold, is released in the
    // next process: a project being loaded must not leave the old one's
    // chord hanging.
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    // [main] Writes the state the controller last sent when it passes the
    // check (else the one before), or one restored since; before any, a
    // fresh instance's state.
    Steinberg::tresult getState(Steinberg::IBStream* state) override;
    // [main] Deactivation releases what the keys hold (in the next block);
    // an activation starts with every controller value unseen.
    Steinberg::tresult setActive(Steinberg::TBool state) override;
    // [any] As deactivation; the base's answer.
    Steinberg::tresult setProcessing(Steinberg::TBool state) override;
    // [audio] The note stages with the controllers, then the audio copy or silence.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;

    VL_REFCOUNT_METHODS(AudioEffect)
    VL_OBJ_METHODS(VSTProcessor, AudioEffect)

    // The factory's create function: a new processor as its IAudioProcessor, or null.
    static Steinberg::FUnknown* createInstance(void* context) noexcept;

private:
    void receiveNotes(Steinberg::Vst::IMessage& message) noexcept;
    void receiveStop(Steinberg::Vst::IMessage& message) noexcept;
    void receiveState(Steinberg::Vst::IMessage& message) noexcept;
    void receiveKeyTable(Steinberg::Vst::IMessage& message) noexcept;
    // Keeps `bytes` when the codec accepts them whole.
    bool keepState(const void* bytes, std::size_t size) noexcept;
    void emitNotes(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IEventList& out) noexcept;
    void routeInputEvents(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IEventList& out) noexcept;
    static void writeAudio(Steinberg::Vst::ProcessData& data) noexcept;

    NotePlayer notePlayer;
    HeldChord mouseChord;  // the chord from the editor
    ChordHandover handover;
    KeyRouter keys;
    MidiControlOutput controls;
    // [audio] The sequence number of the chord last started (0: none yet).
    std::uint64_t soundingSequence = 0;
    // [main] The encoded choices, checked, as the controller sent them or a
    // host restored them; empty until the first. Never touched by process.
    std::vector<std::uint8_t> stateBytes;
    // [main] The controller's latest state message, checked at the next getState.
    std::vector<std::uint8_t> pendingBytes;
    bool pending = false;
};

}  // namespace vl
