// The plug-in's audio component. It makes no sound: chords arrive from the
// controller as note messages and leave as note events on "Event Out";
// events on "Event In" pass through unchanged.
//
// Threads: notify runs where the host delivers messages (its main thread),
// process on the audio thread. They share only the lock-free hand-over of
// chords and stops.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "../vst3/helpers/AudioEffect.h"
#include "ChoiceState.h"
#include "ChordHandover.h"
#include "ChordStarter.h"
#include "NotePlayer.h"
#include "PlaySettings.h"

namespace vl {

class VSTProcessor : public Steinberg::Vst::AudioEffect {
public:
    // The humanizing generator is seeded from the clock and the instance's
    // address, so two instances do not move their notes alike.
    VSTProcessor() noexcept;

    // [main] The base's initialize; on success names the controller class and
    // adds "Stereo Out", "Event In" and "Event Out". A failed base initialize
    // (a second initialize) is reported as it is and adds nothing.
    Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
    // [main] Takes note, stop, state and play-settings messages (a state is
    // checked when a host asks for it); always ends with the base's notify.
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;
    // [main] Checks the whole stream with the state codec and keeps it
    // (kResultOk), or refuses it and keeps what it had (kResultFalse). Either
    // way a sounding chord is released in the next process: a project being
    // loaded must not leave the old one's chord hanging. A state kept brings
    // its play settings with it.
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    // [main] Writes the state the controller last sent when it passes the
    // check (else the one before), or one restored since; before any, a
    // fresh instance's state.
    Steinberg::tresult getState(Steinberg::IBStream* state) override;
    // [main] Deactivation forgets every note not yet started; the notes that
    // sound get their note-offs at the start of the next block processed.
    Steinberg::tresult setActive(Steinberg::TBool state) override;
    // [audio] Pending stop, pass-through, chord take-over, the strum's due
    // notes, audio copy or silence.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;

    // [any] The play settings the audio thread uses for the next chord.
    PlaySettings playSettings() const noexcept {
        return PlaySettings::unpack(playSettingsWord.load(std::memory_order_acquire));
    }

    VL_REFCOUNT_METHODS(AudioEffect)
    VL_OBJ_METHODS(VSTProcessor, AudioEffect)

    // The factory's create function: a new processor as its IAudioProcessor, or null.
    static Steinberg::FUnknown* createInstance(void* context) noexcept;

private:
    void receiveNotes(Steinberg::Vst::IMessage& message) noexcept;
    void receiveStop(Steinberg::Vst::IMessage& message) noexcept;
    void receivePlaySettings(Steinberg::Vst::IMessage& message) noexcept;
    void receiveState(Steinberg::Vst::IMessage& message) noexcept;
    // Keeps `bytes` when the codec accepts them whole, and then gives the
    // choices they hold to `decoded` when it is not null.
    bool keepState(const void* bytes, std::size_t size, ChoiceState* decoded = nullptr) noexcept;
    void emitNotes(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IEventList& out) noexcept;
    // Sends the note-ons due before `offset` of this block.
    void startDue(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // The editor's chord ends: unstarted notes are forgotten, started ones end at `offset`.
    void endEditorChord(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // Whether the host's transport has just stopped.
    bool transportStopped(const Steinberg::Vst::ProcessContext& context) noexcept;
    static void passThroughEvents(Steinberg::Vst::ProcessData& data) noexcept;
    static void writeAudio(Steinberg::Vst::ProcessData& data) noexcept;

    NotePlayer notePlayer;
    ChordHandover handover;
    // [audio] The sequence number of the chord last started (0: none yet).
    std::uint64_t soundingSequence = 0;

    // The editor's chord among the chords the starter schedules.
    static constexpr std::uint32_t kEditorChordTag = 0x10000;

    // [main] writes, [audio] reads: the packed PlaySettings.
    std::atomic<std::uint32_t> playSettingsWord{PlaySettings{}.pack()};
    // [audio] unless noted.
    ChordStarter starter;
    std::int64_t samplePosition = 0;  // samples processed since creation
    bool transportWasPlaying = false;
    bool releaseAfterDeactivation = false;  // [main] sets it while processing is stopped
    // [main] The encoded choices, checked, as the controller sent them or a
    // host restored them; empty until the first. Never touched by process.
    std::vector<std::uint8_t> stateBytes;
    // [main] The controller's latest state message, checked at the next getState.
    std::vector<std::uint8_t> pendingBytes;
    bool pending = false;
};

}  // namespace vl
