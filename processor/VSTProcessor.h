// The plug-in's audio component. It makes no sound: chords arrive from the
// controller as note messages and leave as note events on "Event Out";
// events on "Event In" pass through unchanged, and so do the MIDI
// controllers a host delivers as parameter changes.
//
// Threads: notify runs where the host delivers messages (its main thread),
// process on the audio thread. They share only the lock-free hand-over of
// chords and stops.
#pragma once

#include <cstdint>
#include <vector>

#include "../vst3/helpers/AudioEffect.h"
#include "ChordHandover.h"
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
    // [main] Takes note, stop and state messages (a state is checked when a
    // host asks for it); always ends with the base's notify.
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;
    // [main] Checks the whole stream with the state codec and keeps it
    // (kResultOk), or refuses it and keeps what it had (kResultFalse). Either
    // way a sounding chord is released in the next process: a project being
    // loaded must not leave the old one's chord hanging.
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    // [main] Writes the state the controller last sent when it passes the
    // check (else the one before), or one restored since; before any, a
    // fresh instance's state.
    Steinberg::tresult getState(Steinberg::IBStream* state) override;
    // [main] The base's; an activation starts with every controller value unseen.
    Steinberg::tresult setActive(Steinberg::TBool state) override;
    // [audio] Pending stop, pass-through with the controllers, chord
    // take-over, audio copy or silence.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;

    VL_REFCOUNT_METHODS(AudioEffect)
    VL_OBJ_METHODS(VSTProcessor, AudioEffect)

    // The factory's create function: a new processor as its IAudioProcessor, or null.
    static Steinberg::FUnknown* createInstance(void* context) noexcept;

private:
    void receiveNotes(Steinberg::Vst::IMessage& message) noexcept;
    void receiveStop(Steinberg::Vst::IMessage& message) noexcept;
    void receiveState(Steinberg::Vst::IMessage& message) noexcept;
    // Keeps `bytes` when the codec accepts them whole.
    bool keepState(const void* bytes, std::size_t size) noexcept;
    void emitNotes(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IEventList& out) noexcept;
    void passThroughEvents(Steinberg::Vst::ProcessData& data) noexcept;
    static void writeAudio(Steinberg::Vst::ProcessData& data) noexcept;

    NotePlayer notePlayer;
    ChordHandover handover;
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
