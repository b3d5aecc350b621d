// The plug-in's audio component. It makes no sound: chords arrive from the
// controller as note messages and leave as note events on "Event Out";
// keys on "Event In" play the chords of the key table the controller sends,
// and every other event passes through unchanged, and so do the MIDI
// controllers a host delivers as parameter changes.
//
// Threads: notify runs where the host delivers messages (its main thread),
// process on the audio thread. They share only the lock-free hand-overs of
// chords, stops, key tables, play settings and the progression, and the
// requests the audio thread answers at the start of its next block: the
// end and release counters and the controller output's restart flag. The
// state kept for the host (StateStore) is the main thread's alone.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "../vst3/helpers/AudioEffect.h"
#include "../vst3/helpers/FUID.h"
#include "ChordHandover.h"
#include "ChordStarter.h"
#include "KeyReport.h"
#include "KeyRouter.h"
#include "MidiControlOutput.h"
#include "NotePlayer.h"
#include "ProgressionPlayer.h"
#include "SettingsFollower.h"
#include "StateStore.h"
#include "choices/ChoiceState.h"
#include "choices/PlaySettings.h"

namespace vl {

class VSTProcessor : public Steinberg::Vst::AudioEffect {
public:
    // The humanizing generator is seeded from the clock and the instance's
    // address, so two instances do not move their notes alike.
    // `controllerClass` is the edit controller's class, named to hosts.
    explicit VSTProcessor(const Steinberg::FUID& controllerClass) noexcept;

    // [main] The base's initialize; on success names the controller class and
    // adds "Stereo Out", "Event In" and "Event Out". A failed base initialize
    // (a second initialize) is reported as it is and adds nothing.
    Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
    // [main] Takes note, stop, state, key table and play-settings messages (a
    // state is checked when a host asks for it); always ends with the base's
    // notify.
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;
    // [main] Checks the whole stream with the state codec and keeps it
    // (kResultOk), or refuses it and keeps what it had (kResultFalse). Either
    // way a sounding chord, and whatever the keys hold, is released in the
    // next process: a project being loaded must not leave the old one's
    // chord hanging. A state kept brings its play settings with it, and is
    // sent on to the controller, which takes it as its own.
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    // [main] Writes the state the controller last sent when it passes the
    // check (else the one before), or one restored since; before any, a
    // fresh instance's state.
    Steinberg::tresult getState(Steinberg::IBStream* state) override;
    // [main] Deactivation releases what the keys and the mouse hold, and
    // forgets every note not yet started (in the next block); an activation
    // starts with every controller value unseen.
    Steinberg::tresult setActive(Steinberg::TBool state) override;
    // [any] Stopping processing ends everything as deactivation does (what
    // the keys and the mouse hold is released, every note not yet started
    // forgotten, in the next block); the controller values stay seen. The
    // base's answer.
    Steinberg::tresult setProcessing(Steinberg::TBool state) override;
    // [audio] The note stages with the controllers, then the audio copy or
    // silence. A block without samples routes its events too (at offset 0);
    // one without an output list routes only the keys let go, whose
    // note-offs leave at the start of the next block with a list.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;

    // [any] The play settings the audio thread uses for the next chord.
    PlaySettings playSettings() const noexcept {
        return PlaySettings::unpack(playSettingsWord.load(std::memory_order_acquire));
    }

    VL_REFCOUNT_METHODS(AudioEffect)
    VL_OBJ_METHODS(VSTProcessor, AudioEffect)

    // A new processor as its IAudioProcessor, or null: the body of the
    // factory's create function, which names the controller's class.
    static Steinberg::FUnknown* createInstance(const Steinberg::FUID& controllerClass) noexcept;

private:
    const Steinberg::FUID controllerClass;

    void receiveNotes(Steinberg::Vst::IMessage& message) noexcept;
    void receiveStop(Steinberg::Vst::IMessage& message) noexcept;
    void receiveState(Steinberg::Vst::IMessage& message) noexcept;
    void receiveKeyTable(Steinberg::Vst::IMessage& message) noexcept;
    void receivePlaySettings(Steinberg::Vst::IMessage& message) noexcept;
    void receiveSettings(Steinberg::Vst::IMessage& message) noexcept;
    void receiveKeyChords(Steinberg::Vst::IMessage& message) noexcept;
    // Applies the settings' changes due up to `offset`, each at its own
    // offset; the keys take the new table before a note event (`forKeys`)
    // and at once where the keyboard mode changed.
    void followSettings(Steinberg::Vst::IEventList& out, Steinberg::int32 offset, bool forKeys) noexcept {
        if (offset >= settingsDueOffset()) applySettings(out, offset, forKeys);  // most blocks: never
    }
    // The first offset at which followSettings has anything to do.
    Steinberg::int32 settingsDueOffset() const noexcept { return keysOwed != 0 ? 0 : settings.dueOffset(); }
    void applySettings(Steinberg::Vst::IEventList& out, Steinberg::int32 offset, bool forKeys) noexcept;
    void receiveProgression(Steinberg::Vst::IMessage& message) noexcept;
    // [any] The next block releases what the keys and the mouse hold and
    // forgets every note not yet started.
    void requestEndAll() noexcept;
    // Sends the controller the host's tempo of the last block that gave one.
    void answerTempoQuery() noexcept;
    // Strummed notes and chord changes of the progression due before
    // `offset` of this block and the controllers up to it, in time order.
    void emitTimedUntil(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept {
        if (offset > timedQuietThrough()) emitWaitingUntil(out, offset);
    }
    // The offset up to which emitTimedUntil has nothing to emit: INT32_MAX
    // when nothing waits, as in most blocks; -1 while controllers wait.
    Steinberg::int32 timedQuietThrough() const noexcept {
        return controls.pending() ? -1 : std::min(starter.nextDueOffset(), progression.nextChangeOffset());
    }
    void emitWaitingUntil(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // Starts the note-ons of strums due before `offset` of this block.
    void startDue(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // Starts notes of the mouse's chord at `offset`, sharing their pitches
    // with keys that pass through.
    void startMouseNotes(Steinberg::Vst::IEventList& out, const MidiNote* notes, std::uint32_t count,
                         Steinberg::int32 offset) noexcept;
    // Ends the mouse's chord: its unstarted notes never start, the others end at `offset`.
    void endMouseChord(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // Whether the host's transport has just stopped.
    bool transportStopped(const Steinberg::Vst::ProcessContext& context) noexcept;
    // The block's note stages; `samples` is its sample count, 0 or more.
    void emitNotes(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IEventList& out,
                   Steinberg::int32 samples) noexcept;
    // The input events, each key reported as it is read; without the host's
    // output list (`listed` false) only the keys let go are routed.
    void routeInputEvents(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IEventList& out, Steinberg::int32 samples,
                          bool listed) noexcept;
    // Hands the `count` queues of parameter changes of a block of `samples`
    // to the settings and, where events can be sent (`controllers`), to the
    // MIDI controllers.
    void takeChanges(Steinberg::Vst::IParameterChanges& changes, Steinberg::int32 count, Steinberg::int32 samples,
                     bool controllers) noexcept;
    // Inline for the usual block: one stereo output of 32-bit samples and
    // no input to copy, which gets silence.
    static void writeAudio(Steinberg::Vst::ProcessData& data) noexcept {
        if (data.numOutputs == 1 && data.outputs != nullptr && data.numInputs < 1 &&
            data.symbolicSampleSize == Steinberg::Vst::kSample32) {
            Steinberg::Vst::AudioBusBuffers& out = data.outputs[0];
            if (out.numChannels == 2 && out.channelBuffers32 != nullptr && out.channelBuffers32[0] != nullptr &&
                out.channelBuffers32[1] != nullptr) {
                const auto samples = static_cast<std::size_t>(data.numSamples);
                std::fill_n(out.channelBuffers32[0], samples, 0.0f);
                std::fill_n(out.channelBuffers32[1], samples, 0.0f);
                out.silenceFlags |= 3u;
                return;
            }
        }
        writeAnyAudio(data);
    }
    static void writeAnyAudio(Steinberg::Vst::ProcessData& data) noexcept;

    // The mouse's chord among the chords the starter schedules (keys use 0..2047).
    static constexpr std::uint32_t kMouseChordTag = 0x10000;

    NotePlayer notePlayer;
    HeldChord mouseChord;  // the chord from the editor
    ChordHandover handover;
    ChordStarter starter;  // before the keys, which start their chords through it
    KeyRouter keys{starter};
    ProgressionPlayer progression{starter, keys, notePlayer};
    KeyReport keyReport;  // the keys on "Event In", for the editor
    MidiControlOutput controls;
    std::uint32_t keysOwed = 0;  // [audio] SettingsFollower changes the keys have not taken yet
    // [main] writes, [audio] reads: the packed PlaySettings.
    std::atomic<std::uint32_t> playSettingsWord{PlaySettings{}.pack()};
    // [audio] writes, [main] reads: the tempo of the last block that gave one, 0 before.
    std::atomic<double> hostTempo{0.0};
    static_assert(std::atomic<double>::is_always_lock_free, "the audio thread never locks");
    // [any] asks, [audio] answers: end everything (a deactivation).
    std::atomic<std::uint32_t> endRequests{0};
    std::uint32_t endsDone = 0;        // [audio]
    std::int64_t samplePosition = 0;   // [audio] samples processed since creation
    bool transportWasPlaying = false;  // [audio]
    // [audio] The sequence number of the chord last started (0: none yet).
    std::uint64_t soundingSequence = 0;
    StateStore stateStore;  // [main] never touched by process
    // Last, being large: the settings and the key chords of every scale.
    SettingsFollower settings;
};

}  // namespace vl
