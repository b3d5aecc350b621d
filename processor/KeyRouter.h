// The keys on "Event In": each note event either passes through or, for a
// key the current key table maps, plays that key's chord at the key's
// offset, and its note-off releases exactly the notes the key started,
// whatever the table says by then.
//
// A key that passes through while the mode is not off holds its pitch like
// a chord's note: its note-on leaves only when the pitch is not sounding
// yet, its note-off only when it is the pitch's last holder. While the mode
// is off keys pass as they come, except where one meets the mouse's chord on
// its pitch: then the two share the note in the same way. Either way a key
// passing through leaves with an id of the note player's, never the host's,
// and its note-off the same.
//
// Threads: the controller's tables arrive on the main thread through a
// double buffer; a release may be asked for from any thread; everything else
// runs inside process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "../vst3/vst/Event.h"
#include "../vst3/vst/IEventList.h"
#include "ChordStarter.h"
#include "DoubleBuffer.h"
#include "KeyTable.h"
#include "NotePlayer.h"

namespace vl {

class KeyRouter {
public:
    // Every key's chord starts through `starter`, strummed, humanized and
    // placed as every chord is; its tag is the key's index (below kKeyTags).
    static constexpr std::uint32_t kKeyTags = NotePlayer::kChannels * NotePlayer::kPitches;
    explicit KeyRouter(ChordStarter& starter) noexcept : starter(starter) {}

    // [main] One writer thread. The table the keys follow from the next block on.
    void publish(const KeyTable& table) noexcept;
    // [any] The next block starts by releasing every chord a key holds and
    // every pitch a counted passing key holds; the keys' later note-offs
    // are then ignored, also once the mode is off.
    void requestRelease() noexcept { releaseRequests.fetch_add(1, std::memory_order_acq_rel); }

    // [audio] At the start of a block, at offset 0: a requested release, and
    // a new table; a table of another mode releases what the keys hold, and
    // one of a mode not off counts the keys passing as they came.
    // Inline for the usual block, which brings neither.
    void beginBlock(NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept {
        if (releaseRequests.load(std::memory_order_acquire) != releasesDone || tables.fresh())
            takeRequests(player, out);
    }
    // [audio] The table the keys follow, to be rewritten in place (the
    // next table published replaces it); tableChanged then tells the keys.
    KeyTable& table() noexcept { return tables.current(); }
    // [audio] Whether the keys follow a table of mode off now.
    bool modeOff() const noexcept { return mode == KeyboardMode::off; }
    // [audio] The keys follow the table from `offset` on: one of another
    // mode releases what they hold there, as in beginBlock.
    void tableChanged(NotePlayer& player, Steinberg::Vst::IEventList& out, std::int32_t offset) noexcept;
    // [audio] The events of "Event In" at `offset`, each the caller's copy,
    // of which what passes on is made. Each is false when the event is to
    // pass through unchanged (and is unchanged): a key no MIDI message can
    // name, or an event none of them takes.
    //
    // A key pressed (see presses) plays its chord's notes, or passes
    // through with an id of the player's.
    bool press(Steinberg::Vst::Event& event, std::int32_t offset, NotePlayer& player,
               Steinberg::Vst::IEventList& out) noexcept;
    // A key let go (see releases) releases what it started, or passes on
    // as a note-off; every release the list refuses is owed.
    // Inline for the usual release, of a key that holds nothing while the mode is off.
    bool lift(Steinberg::Vst::Event& event, std::int32_t offset, NotePlayer& player,
              Steinberg::Vst::IEventList& out) noexcept {
        const bool on = event.type == Steinberg::Vst::Event::kNoteOnEvent;
        const std::int32_t channel = on ? event.noteOn.channel : event.noteOff.channel;
        const std::int32_t pitch = on ? event.noteOn.pitch : event.noteOff.pitch;
        const int index = keyIndex(channel, pitch);
        if (index < 0) return false;
        const KeyHold& hold = holds[static_cast<std::size_t>(index)];
        if (mode != KeyboardMode::off || hold.pressed || hold.passed || hold.released)
            return liftHeld(event, index, offset, player, out);
        // A key never pressed: it passes on, unless its pitch sounds for others.
        if (player.holders(static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(pitch)) == 0)
            player.passRelease(out, event, offset, NotePlayer::kNoId);
        return true;
    }
    // Any other event: a key's pressure passes with the id of the note
    // sounding on its pitch, a note expression with the id of the passed
    // key's note it names (or not at all when that note is not on the output,
    // or when kNamedKeys other keys with the host's ids were passing as the
    // key came).
    bool route(Steinberg::Vst::Event& event, NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    // [any] Whether the event presses a key: a note-on above velocity 0.
    static bool presses(const Steinberg::Vst::Event& event) noexcept {
        return event.type == Steinberg::Vst::Event::kNoteOnEvent && event.noteOn.velocity > 0.0f;
    }
    // [any] Whether the event lets go of a key: a note-off, or a note-on at
    // velocity 0 or none above it.
    static bool releases(const Steinberg::Vst::Event& event) noexcept {
        if (event.type == Steinberg::Vst::Event::kNoteOnEvent) return !(event.noteOn.velocity > 0.0f);
        return event.type == Steinberg::Vst::Event::kNoteOffEvent;
    }
    // [audio] Releases every chord a key holds and every pitch a passing key
    // holds in the count.
    void releaseAll(NotePlayer& player, Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept;
    // [audio] Before the mouse's chord holds a note: a key passing as it
    // came on this channel and pitch becomes one of the note's holders.
    void share(std::int32_t channel, std::int32_t pitch, NotePlayer& player) noexcept;
    // [audio] Whether any key passes as it came, uncounted: only such a key
    // can share a pitch.
    bool passingUncounted() const noexcept { return uncounted > 0; }
    // [audio] The chord of the key with this tag, where its strummed notes
    // start; null for a tag of no key.
    HeldChord* chordOf(std::uint32_t tag) noexcept {
        return tag < kKeyTags && holds[tag].chord != kNoChord ? &chords[holds[tag].chord] : nullptr;
    }

    // Keys that hold a chord at once at the most: a key pressed beyond them
    // plays nothing, and its note-off is ignored.
    static constexpr std::uint32_t kMaxChords = 64;
    // Keys passing with the host's id whose note expressions find their
    // note at once at the most: one passing beyond them plays as any other,
    // but expressions naming it are not passed on.
    static constexpr std::uint32_t kNamedKeys = 128;

private:
    static constexpr std::uint8_t kNoChord = 0xFF;

    // What one key (a channel and a pitch) of "Event In" started: two
    // bytes, since there is one for each of the 2048 keys. A passed key's
    // velocity and id are kept in the player's slot of its pitch.
    struct KeyHold {
        std::uint8_t chord = kNoChord;  // while it is pressed, its chord among `chords`
        bool pressed : 1 = false;       // its chord plays: its note-off releases it
        bool passed : 1 = false;        // its note-on passed through: so does its note-off
        bool counted : 1 = false;       // passed, and a holder of its pitch in the player
        bool released : 1 = false;      // released for it: its note-off is ignored in any mode
        bool named : 1 = false;         // passed, and its host's id is among `namedIds`
    };
    static_assert(sizeof(KeyHold) == 2);

    // A key's channel and pitch as an index of the holds; -1 out of range.
    static int keyIndex(std::int32_t channel, std::int32_t pitch) noexcept {
        if (channel < 0 || channel >= static_cast<std::int32_t>(NotePlayer::kChannels)) return -1;
        if (pitch < 0 || pitch >= static_cast<std::int32_t>(NotePlayer::kPitches)) return -1;
        return channel * static_cast<int>(NotePlayer::kPitches) + pitch;
    }
    bool pass(Steinberg::Vst::Event& event, std::int32_t offset, KeyHold& hold, NotePlayer& player,
              Steinberg::Vst::IEventList& out) noexcept;
    bool pressure(Steinberg::Vst::Event& event, const NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    bool expression(Steinberg::Vst::Event& event, const NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    // The release of key `index` that holds something, or while the mode is not off.
    bool liftHeld(Steinberg::Vst::Event& event, int index, std::int32_t offset, NotePlayer& player,
                  Steinberg::Vst::IEventList& out) noexcept;
    // The chord of the pressed key `index` through the starter, which places
    // or delays its notes; at the key's velocity when one is given (above 0).
    void startPlaced(std::size_t index, const KeyChord& key, std::uint8_t keyVelocity, std::int32_t offset,
                     NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    void takeRequests(NotePlayer& player, Steinberg::Vst::IEventList& out) noexcept;
    // Counts every key passing as it came (the mode is no longer off).
    void countPassing(NotePlayer& player) noexcept;
    // Ends a passing key's hold on its pitch at `offset` (counted: one holder fewer).
    void endPassing(std::size_t index, NotePlayer& player, Steinberg::Vst::IEventList& out,
                    std::int32_t offset) noexcept;
    // Keeps the host's id of the key's passed note-on, unless it has none or
    // kNamedKeys keys are kept already; forgets it again.
    void name(std::size_t index, KeyHold& hold, std::int32_t hostId) noexcept;
    void unname(std::size_t index, KeyHold& hold) noexcept {
        if (hold.named) forgetName(index, hold);
    }
    void forgetName(std::size_t index, KeyHold& hold) noexcept;

    // Ends what a key holds: its started notes now, its unstarted never.
    void end(std::size_t index, NotePlayer& player, Steinberg::Vst::IEventList& out,
             std::int32_t sampleOffset) noexcept;

    ChordStarter& starter;
    DoubleBuffer<KeyTable> tables;
    std::atomic<std::uint32_t> releaseRequests{0};
    std::uint32_t releasesDone = 0;                                             // [audio]
    KeyboardMode mode = KeyboardMode::off;                                      // [audio] of the table last taken
    std::array<KeyHold, NotePlayer::kChannels * NotePlayer::kPitches> holds{};  // [audio]
    std::array<HeldChord, kMaxChords> chords{};                                 // [audio] the pressed keys' chords
    std::uint32_t uncounted = 0;                                                // [audio] keys passed, not counted
    std::uint64_t freeChords = ~std::uint64_t{0};                               // [audio] a bit for each chord free
    // [audio] The host's ids of passed keys' note-ons as they came, and
    // whose they are, in no order: a note expression names its note by
    // this id alone.
    std::array<std::int32_t, kNamedKeys> namedIds{};
    std::array<std::uint16_t, kNamedKeys> namedKeys{};
    std::uint32_t namedCount = 0;
    static_assert(kMaxChords <= 64 && kMaxChords < kNoChord);
};

}  // namespace vl
