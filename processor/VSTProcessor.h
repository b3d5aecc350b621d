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

#include "../vst3/helpers/AudioEffect.h"
#include "ChordHandover.h"
#include "NotePlayer.h"
#include "NoteScheduler.h"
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
    // [main] Takes note, stop and play-settings messages; always ends with the base's notify.
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;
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
    void emitNotes(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IEventList& out) noexcept;
    // Places (lead) and schedules a chord from the editor from the block's first sample.
    void startEditorChord(Steinberg::Vst::IEventList& out, const ChordHandover::Chord& chord,
                          const PlaySettings& settings) noexcept;
    // Sends the note-ons due in this block at their offsets.
    void emitDue(Steinberg::Vst::IEventList& out, Steinberg::int32 numSamples) noexcept;
    // The editor's chord ends: unstarted notes are forgotten, started ones end at `offset`.
    void endEditorChord(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // Whether the host's transport has just stopped.
    bool transportStopped(const Steinberg::Vst::ProcessContext& context) noexcept;
    // Keeps the chord last started for the lead placement, and forgets it after a long pause.
    void rememberChord(const MidiNote* notes, std::uint32_t count) noexcept;
    void trackPause(Steinberg::int32 numSamples) noexcept;
    static void passThroughEvents(Steinberg::Vst::ProcessData& data) noexcept;
    static void writeAudio(Steinberg::Vst::ProcessData& data) noexcept;

    NotePlayer notePlayer;
    ChordHandover handover;
    // [audio] The sequence number of the chord last started (0: none yet).
    std::uint64_t soundingSequence = 0;

    // Tag of the editor's chord in the scheduler.
    static constexpr std::uint32_t kEditorChordTag = 0x10000;
    // A pause this long without a chord starts the lead placement afresh.
    static constexpr double kLeadPauseSeconds = 4.0;

    // [main] writes, [audio] reads: the packed PlaySettings.
    std::atomic<std::uint32_t> playSettingsWord{PlaySettings{}.pack()};
    // [audio] unless noted.
    NoteScheduler scheduler;
    std::int64_t samplePosition = 0;  // samples processed since creation
    std::array<MidiNote, kMaxEnvelopeNotes> lastChord{};
    std::uint32_t lastChordCount = 0;  // 0: the next chord is placed as built
    std::int64_t quietSamples = 0;     // since a note last sounded or waited
    bool transportWasPlaying = false;
    bool releaseAfterDeactivation = false;  // [main] sets it while processing is stopped
};

}  // namespace vl
