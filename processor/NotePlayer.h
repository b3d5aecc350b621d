// Emits note events into the host's output list and remembers which notes
// sound, so that each gets its note-off.
#pragma once

#include <array>
#include <cstdint>

#include "../vst3/vst/IEventList.h"
#include "MidiNote.h"
#include "NoteMessages.h"

namespace vl {

// [audio] Every operation runs inside process; none allocates.
class NotePlayer {
public:
    // Adds a note-on (bus 0, the given offset, velocity / 127, held) with the
    // next note id. Returns whether the list accepted it; only then the note
    // is remembered. The id is used up either way.
    bool noteOn(Steinberg::Vst::IEventList& out, const MidiNote& note, std::int32_t sampleOffset) noexcept;
    // A note-off at the given offset for every sounding note, in start
    // order; then none sounds.
    void stopAll(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset = 0) noexcept;
    // Releases what sounds, then starts `count` (at most 8) notes at offset 0.
    void playChord(Steinberg::Vst::IEventList& out, const MidiNote* notes, std::uint32_t count) noexcept;
    std::uint32_t soundingCount() const noexcept { return sounding; }

private:
    std::int32_t nextNoteId = 0;
    // A chord releases the previous one before it starts, so at most 8 sound.
    std::array<MidiNote, kMaxEnvelopeNotes> soundingNotes{};
    std::uint32_t sounding = 0;
};

}  // namespace vl
