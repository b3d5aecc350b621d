// The processor's own copy of the settings a host can automate, and what it
// needs to apply any value of them at once: the key chords of every scale
// and voicing, built by the controller on the main thread. A host's change
// (automation, a learned controller) counts from its sample offset; a value
// the controller or a restored state sends counts from the next block.
//
// Threads: publish and publishChords on the main thread (one writer, each
// through a double buffer); everything else inside process. Nothing here
// allocates, locks or throws.
#pragma once

#include <array>
#include <cstdint>

#include "../vst3/vst/IParameterChanges.h"
#include "DoubleBuffer.h"
#include "KeyChordSet.h"
#include "KeyTable.h"
#include "choices/Settings.h"

namespace vl {

class SettingsFollower {
public:
    // What a change touched, as bits.
    enum Change : std::uint32_t {
        kPlayChanged = 1,    // the strum, the spread or lead: the play settings
        kKeysChanged = 2,    // what the keys play
        kModeChanged = 4,    // the keyboard mode
        kFollowChanged = 8,  // follow mode
    };

    // The settings of a fresh instance.
    SettingsFollower() noexcept;

    // [main] The settings in `mask` (bit i for Setting i) of `values` hold
    // from the next block on; the others stay as they are there.
    void publish(const SettingValues& values, std::uint32_t mask) noexcept;
    // [main] The values published so far, and the defaults before.
    const SettingValues& published() const noexcept { return mainSide.values; }
    // [main] Key chords for the next block: fill(KeyChordSet&) fills them
    // and returns true, or returns false leaving the set as it found it;
    // once filled the keys follow the settings through the chords (until
    // then, and before any, they play the key tables they get).
    template <typename Fill>
    bool publishChords(Fill&& fill) noexcept {
        return chordSets.publish(fill);
    }

    // [audio] At the start of a block: what the main thread published. The
    // block's points of the settings' parameters come through take().
    // Inline for the usual block, which brings nothing.
    void beginBlock() noexcept {
        if (const Published* p = fromMain.take(); p != nullptr) takePublished(*p);
        if (const KeyChordSet* taken = chordSets.take(); taken != nullptr) {
            chords = taken;
            changed |= kKeysChanged;
        }
        cursorCount = 0;
        nextOffset = kNoOffset;
    }
    // [audio] Before the first take() of a block of `samples`: offsets are
    // kept inside 0..samples-1.
    void beginChanges(Steinberg::int32 samples) noexcept { lastOffset = samples > 0 ? samples - 1 : 0; }
    // [audio] Takes the block's queue of parameter `id` if the parameter is
    // a setting's (true); once a queue per setting is taken, further ones
    // are left out.
    bool take(Steinberg::Vst::IParamValueQueue& queue, Steinberg::Vst::ParamID id) noexcept {
        Setting setting;
        if (!settingOfId(id, setting)) return false;
        if (!full()) takeQueue(queue, setting);
        return true;
    }
    // [audio] Whether this block's queues of settings are all taken.
    bool full() const noexcept { return cursorCount == static_cast<int>(cursors.size()); }
    // What applyUntil did: the bits of what changed since the last call
    // (also with the block's start), and the offset it applied through.
    struct Applied {
        std::uint32_t changed;
        Steinberg::int32 through;
    };
    // [audio] Applies, in time order, every change due at or before
    // `offset` and not yet applied, as one: a change whose bits meet
    // `stopAfter` ends it early, once the other changes at its offset are
    // applied too (`through` is then that offset, else `offset`).
    Applied applyUntil(Steinberg::int32 offset, std::uint32_t stopAfter) noexcept {
        if (offset < nextOffset) return {takeChanged(), offset};
        return applyPoints(offset, stopAfter);
    }
    // [audio] The first offset at which applyUntil has anything to apply or
    // report (INT32_MAX: none in this block).
    Steinberg::int32 dueOffset() const noexcept { return changed != 0 ? 0 : nextOffset; }
    // [audio] The settings in force.
    const SettingValues& values() const noexcept { return current; }
    // [audio] Whether the keys follow the settings: chords have arrived.
    bool followsKeys() const noexcept { return chords != nullptr; }
    // [audio] Writes the key table of the settings in force; needs followsKeys().
    void fillTable(KeyTable& out) const noexcept { fillKeyTable(*chords, current, out); }

private:
    struct Published {
        SettingValues values;
        std::array<std::uint32_t, kSettingCount> stamps{};  // raised by each change of the value
    };
    struct Cursor {
        Steinberg::Vst::IParamValueQueue* queue;
        Steinberg::Vst::ParamValue value;
        Steinberg::int32 offset;
        Steinberg::int32 next;   // the point to read after this one
        Steinberg::int32 count;  // points of the queue
        Setting setting;
    };
    static constexpr Steinberg::int32 kNoOffset = INT32_MAX;

    std::uint32_t takeChanged() noexcept {
        const std::uint32_t bits = changed;
        changed = 0;
        return bits;
    }
    Applied applyPoints(Steinberg::int32 offset, std::uint32_t stopAfter) noexcept;
    void takePublished(const Published& p) noexcept;
    void takeQueue(Steinberg::Vst::IParamValueQueue& queue, Setting setting) noexcept;
    // Reads the cursor's next point; false when it has none.
    bool advance(Cursor& c) const noexcept;
    // Sets a value of the setting's range (another changes nothing); the bits
    // of what that changed.
    std::uint32_t set(Setting s, std::int32_t plain) noexcept;
    // The same for a value known to be a step of the range (a point's).
    std::uint32_t setStep(Setting s, std::int32_t plain) noexcept;
    // Finds the point to apply next (nextOffset, nextCursor).
    void findNext() noexcept;

    SettingValues current;                                  // [audio]
    std::array<std::uint32_t, kSettingCount> seenStamps{};  // [audio]
    const KeyChordSet* chords = nullptr;                    // [audio] the chords taken last
    std::uint32_t changed = 0;                              // [audio] bits not yet reported
    std::array<Cursor, kSettingCount> cursors{};            // [audio] the block's queues
    int cursorCount = 0;
    Steinberg::int32 lastOffset = 0;
    Steinberg::int32 nextOffset = kNoOffset;  // of the earliest point not applied
    int nextCursor = 0;                       // the cursor holding it

    // The large members last: most blocks touch none of their bytes.
    Published mainSide;                   // [main]
    DoubleBuffer<Published> fromMain;     // [main] writes, [audio] reads
    DoubleBuffer<KeyChordSet> chordSets;  // [main] writes, [audio] reads
};

}  // namespace vl
