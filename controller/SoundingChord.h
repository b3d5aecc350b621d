#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "choices/MidiNote.h"

namespace vl {

// The chord that sounds last, for every editor's "chord:" row, from
// wherever it came: a chord box, the saved chord bar, a key on "Event In",
// the progression. It stays after its release until the next one.
//
// [main] Used only on the controller's thread.
class SoundingChord {
public:
    SoundingChord() = default;
    // `onShow` (may be empty) is called after every show.
    explicit SoundingChord(std::function<void()> onShow) : onShow(std::move(onShow)) {}

    void show(const std::vector<MidiNote>& chord) {
        notes = chord;
        ++changes;
        if (onShow) onShow();
    }
    const std::vector<MidiNote>& shown() const noexcept { return notes; }
    // Raised by every show; 0 before the first.
    std::uint64_t revision() const noexcept { return changes; }

private:
    std::vector<MidiNote> notes;
    std::uint64_t changes = 0;
    std::function<void()> onShow;
};

}  // namespace vl
