// The keys on "Event In": each note event either passes through unchanged
// or, for a key the current key table maps, plays that key's chord at the
// key's offset, and its note-off releases exactly the notes the key started,
// whatever the table says by then.
//
// Threads: the controller's tables arrive on the main thread through a
// triple buffer; a release may be asked for from any thread; everything else
// runs inside process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "../vst3/vst/Event.h"
#include "../vst3/vst/IEventList.h"
#include "ChordStarter.h"
#include "KeyTable.h"
#include "NotePlayer.h"
#include "TripleBuffer.h"

namespace vl {

class KeyRouter {
public:
    // Every key's chord starts through `starter`, strummed, humanized and
    // placed as every chord is; its tag is the key's index (below kKeyTags).
    static constexpr std::uint32_t kKeyTags = NotePlayer::kChannels * NotePlayer::kPitches;
    explicit KeyRouter(ChordStarter& starter) noexcept : starter(starter) {}

    // [main] One writer thread. The table the keys follow from the next block on.
    void publish(const KeyTable& table) noexcept;
    // [any] The next block starts by releasing every chord a key holds; the
    // keys' later note-offs are then ignored, also once the mode is off.
    void requestRelease() noexcept { releaseRequests.fetch_add(1, std::memory_order_acq_rel); }

    // [audio] At the start of a block, at offset 0: a requested release, and
    // a new table; a table of another mode releases what the keys hold.
    void beginBlock(NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    // [audio] Plays or releases the key of a note-on or note-off; a note-on
    // at velocity 0 (or none above it) releases, as a note-off. False when
    // the event is to pass through: it is no note, its key is not mapped, or
    // it ends a key that passed through.
    bool route(const Steinberg::Vst::Event& event, NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    // [audio] Releases every chord a key holds.
    void releaseAll(NotePlayer& player, Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept;
    // [audio] The chord of the key with this tag, where its strummed notes
    // start; null for a tag of no key.
    HeldChord* chordOf(std::uint32_t tag) noexcept { return tag < kKeyTags ? &holds[tag].chord : nullptr; }

private:
    // What one key (a channel and a pitch) of "Event In" started.
    struct KeyHold {
        HeldChord chord;
        bool pressed = false;   // its chord plays: its note-off releases it
        bool passed = false;    // its note-on passed through: so does its note-off
        bool released = false;  // its chord was released for it: its note-off is ignored in any mode
    };

    bool press(const Steinberg::Vst::Event& event, NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    bool lift(std::int32_t channel, std::int32_t pitch, std::int32_t sampleOffset, NotePlayer& player,
              Steinberg::Vst::IEventList& out) noexcept;

    // Ends what a key holds: its started notes now, its unstarted never.
    void end(std::size_t index, NotePlayer& player, Steinberg::Vst::IEventList& out,
             std::int32_t sampleOffset) noexcept;

    ChordStarter& starter;
    TripleBuffer<KeyTable> tables;
    std::atomic<std::uint32_t> releaseRequests{0};
    std::uint32_t releasesDone = 0;                                             // [audio]
    KeyboardMode mode = KeyboardMode::off;                                      // [audio] of the table last taken
    std::array<KeyHold, NotePlayer::kChannels * NotePlayer::kPitches> holds{};  // [audio]
};

}  // namespace vl
