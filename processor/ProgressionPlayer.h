// Follow mode: the saved chords played in bar order, each for its length
// in beats, looped from the project's start (musical time 0), in time with
// the host's transport.
//
// Every block the player works out from the process context which span
// holds each of its samples: the chord of a span starts at the first
// sample at or after the span's start (projectTimeMusic and tempo of the
// block it falls in) and ends there when the next span starts, also when
// that span's chord is the same one. A position that does not follow on
// from the last block (a locate, a cycle wrapping) ends what sounds and
// starts the chord of the new position at offset 0; so does a progression
// changed while it plays, when the chord of the position is another one
// than the chord sounding. A stopped transport, a host without musical
// time or tempo, follow mode off or an empty progression sound nothing.
//
// The chords start through the processor's chord starter (lead, strum and
// humanizing as every chord) and hold their pitches in the note player
// beside the mouse's and the keys' chords. The saved chord sounding and the
// follow state leave as output parameters (ProgressionOutputs.h).
//
// Threads: progressions arrive on the main thread through a double buffer;
// everything else runs inside process and never allocates, locks or throws.
#pragma once

#include <array>
#include <cstdint>

#include "../vst3/vst/IAudioProcessor.h"
#include "../vst3/vst/IEventList.h"
#include "ChordStarter.h"
#include "DoubleBuffer.h"
#include "KeyRouter.h"
#include "NotePlayer.h"
#include "OutputParameterWriter.h"
#include "Progression.h"
#include "ProgressionOutputs.h"

namespace vl {

class ProgressionPlayer {
public:
    // The progression's chord among the chords the starter schedules.
    static constexpr std::uint32_t kTag = 0x10001;
    // Chord changes planned in one block at the most; a host's tempo that
    // would change chords more often in a block changes them at the next.
    static constexpr int kMaxChanges = 64;
    // A position that differs from the one foreseen by less than this many
    // beats, or than this share of the last block's length, follows on (a
    // host's rounding, a tempo that ramps within a block); a larger
    // difference is a jump.
    static constexpr double kJumpBeats = 1.0 / 256.0;
    static constexpr double kJumpShareOfBlock = 0.25;
    // A tempo above this (quarter notes a minute) or a musical position
    // further than this many beats from the project's start is no musical
    // time: no song has one, and a host that gives one is broken.
    static constexpr double kMostTempo = 1.0e4;
    static constexpr double kMostBeats = 1.0e9;

    ProgressionPlayer(ChordStarter& starter, KeyRouter& keys, NotePlayer& player) noexcept
        : starter(starter), keys(keys), player(player) {}
    ProgressionPlayer(const ProgressionPlayer&) = delete;
    ProgressionPlayer& operator=(const ProgressionPlayer&) = delete;

    // [main] One writer thread. Takes a progression message for the next
    // block; false, changing nothing, for one the decoder refuses.
    bool receive(const void* data, std::uint32_t size) noexcept;
    // [any] Every output value goes to the host again from the next block.
    void resendOutputs() noexcept { outputs.resend(); }

    // [audio] At the start of a block that can emit: takes a new
    // progression, works out the follow state and plans the block's chord
    // changes (offset 0 included); the block's output parameters go into
    // its outputParameterChanges.
    // Inline for the usual block: follow mode off, nothing sounding, no new progression.
    void beginBlock(const Steinberg::Vst::ProcessData& data, Steinberg::int32 samples, double sampleRate) noexcept {
        changeCount = 0;
        nextChange = 0;
        outputs.begin(data.outputParameterChanges);
        if (samples <= 0) return;  // a block without samples keeps what sounds until one with them
        if (followOn || sounding() || progressions.fresh()) return followBlock(data, samples, sampleRate);
        rolling = false;
        outputs.set(kStateSlot, static_cast<std::uint32_t>(FollowState::kIdle), 0);
        outputs.set(kChordSlot, 0, 0);
    }
    // [audio] A block with samples that cannot emit (no output list): the
    // song goes on through it, so the next block's position follows on from
    // its end; a change that fell in it is made at the next block's start.
    void skipBlock(const Steinberg::Vst::ProcessData& data, Steinberg::int32 samples, double sampleRate) noexcept;
    // [audio] The offset of the next planned change, INT32_MAX when none is left.
    Steinberg::int32 nextChangeOffset() const noexcept {
        return nextChange < changeCount ? changes[nextChange].offset : INT32_MAX;
    }
    // [audio] Carries out the next planned change: the chord sounding ends
    // (its unstarted notes never start), the next one starts.
    void changeNext(Steinberg::Vst::IEventList& out) noexcept;
    // [audio] Ends what sounds at `offset` (a transport stop, a deactivation).
    void end(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // [audio] Follow mode as a host's automation of it or the settings set
    // it: on from the next block; off at `offset`, where what sounds ends and
    // after which nothing planned in the block starts. A progression that
    // brings another follow mode than the one before sets it too.
    void setFollow(bool on, Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // [audio] A strummed note of the progression's chord, due now.
    void startNote(Steinberg::Vst::IEventList& out, const MidiNote& note, Steinberg::int32 offset) noexcept {
        startNotes(out, &note, 1, offset);
    }

    // [audio] For tests and the editor's reports.
    FollowState state() const noexcept { return static_cast<FollowState>(outputs.value(kStateSlot)); }
    bool sounding() const noexcept { return soundingSpan.index >= 0; }

private:
    // One span of the looped progression: the `cycle`th pass of chord `index`.
    struct Span {
        std::int64_t cycle = 0;
        int index = -1;    // -1: none (before the project's start)
        double end = 0.0;  // beats from musical time 0

        bool same(const Span& other) const noexcept { return cycle == other.cycle && index == other.index; }
    };
    struct Change {
        Steinberg::int32 offset;
        Span span;
    };
    static constexpr std::size_t kChordSlot = 0;
    static constexpr std::size_t kStateSlot = 1;

    // Whether the context gives a tempo and a musical position that a song can have.
    static bool musicalTime(const Steinberg::Vst::ProcessContext* context, double sampleRate) noexcept;
    // The span holding musical position `beats` in `p` (count > 0).
    static Span spanAt(const Progression& p, double beats) noexcept;
    // The rest of beginBlock, for a block with samples.
    void followBlock(const Steinberg::Vst::ProcessData& data, Steinberg::int32 samples, double sampleRate) noexcept;
    void plan(Steinberg::int32 offset, const Span& span) noexcept;
    void plan(const Progression& p, const Steinberg::Vst::ProcessContext& context, Steinberg::int32 samples,
              double sampleRate, bool progressionChanged) noexcept;
    void startNotes(Steinberg::Vst::IEventList& out, const MidiNote* notes, std::uint32_t count,
                    Steinberg::int32 offset) noexcept;

    ChordStarter& starter;
    KeyRouter& keys;
    NotePlayer& player;
    DoubleBuffer<Progression> progressions;
    OutputParameterWriter<kProgressionOutputs.size()> outputs{kProgressionOutputs};

    // [audio]
    HeldChord held;
    Span soundingSpan;               // index -1: nothing sounds
    ProgressionChord soundingChord;  // its notes as the progression gave them
    bool rolling = false;            // the last block played the progression
    bool followOn = false;           // follow mode as last set
    bool messageFollow = false;      // follow mode of the last progression taken
    double expectedBeats = 0.0;      // where the next block starts when the transport goes on
    double jumpBeats = kJumpBeats;   // the difference from it that counts as a jump
    std::array<Change, kMaxChanges> changes{};
    int changeCount = 0;
    int nextChange = 0;
};

}  // namespace vl
