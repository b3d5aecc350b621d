// The note-ons a processor has decided on but not yet sent: a chord's notes
// spread over time by the strum and the humanizing spread, each due at an
// absolute sample position (samples since processing began), across as
// many blocks as it takes.
//
// Each chord carries a tag chosen by the caller, so that releasing a chord
// cancels exactly its own notes that have not started.
//
// [audio] Fixed capacity; nothing allocates, locks or throws. The
// generator behind the humanizing spread and the random strum is the
// scheduler's own, seeded at construction.
#pragma once

#include <array>
#include <cstdint>

#include "choices/MidiNote.h"
#include "choices/PlaySettings.h"

namespace vl {

class NoteScheduler {
public:
    static constexpr std::uint32_t kCapacity = 128;
    static constexpr std::uint32_t kMaxChordNotes = 8;  // per schedule call

    // Sixteen bytes: of its note, what the player starts it by.
    struct Pending {
        std::int64_t due = 0;   // absolute sample position of its note-on
        std::uint32_t tag = 0;  // the chord it belongs to
        std::uint8_t channel = 0;
        std::uint8_t pitch = 0;
        std::uint8_t velocity = 0;

        MidiNote note() const noexcept {
            MidiNote n;
            n.channel = channel;
            n.pitch = pitch;
            n.velocity = velocity;
            return n;
        }
    };
    static_assert(sizeof(Pending) == 16);

    explicit NoteScheduler(std::uint64_t seed = 0x9E3779B97F4A7C15ull) noexcept : state(seed) {}

    // Schedules `count` notes of one chord from sample `start`. With a
    // strum time of 0 the notes keep their order and are all due at
    // `start` (plus their humanizing delay); otherwise they are ordered by
    // pitch as the direction says and spaced by the strum time. Returns how
    // many were scheduled: notes beyond the eighth or beyond the free
    // capacity are left out.
    std::uint32_t schedule(std::uint32_t tag, const MidiNote* notes, std::uint32_t count, std::int64_t start,
                           const PlaySettings& settings, double sampleRate) noexcept;
    // Forgets the unstarted notes of one chord.
    void cancel(std::uint32_t tag) noexcept;
    void clear() noexcept { count = 0; }

    // Takes out, in due order, every note due before `end`, and calls
    // emit(note, due, tag) for each.
    template <typename Emit>
    void releaseDue(std::int64_t end, Emit&& emit) noexcept {
        std::uint32_t taken = 0;
        while (taken < count && items[taken].due < end) {
            const Pending& p = items[taken++];
            emit(p.note(), p.due, p.tag);
        }
        for (std::uint32_t i = taken; i < count; ++i) items[i - taken] = items[i];
        count -= taken;
    }

    // Whether these settings delay no note at this rate: the chord can start at once.
    static bool startsAtOnce(const PlaySettings& settings, double sampleRate) noexcept {
        return msToSamples(settings.strumMs, sampleRate) == 0 && msToSamples(settings.humanizeMs, sampleRate) == 0;
    }

    std::uint32_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    bool holds(std::uint32_t tag) const noexcept;
    const Pending& at(std::uint32_t i) const noexcept { return items[i]; }

    // [any] Samples in `ms` milliseconds at `sampleRate`, rounded to the
    // nearest sample; 0 for a rate that is not a positive finite number.
    static std::int64_t msToSamples(double ms, double sampleRate) noexcept;

private:
    std::uint64_t next() noexcept;  // splitmix64
    std::uint64_t below(std::uint64_t bound) noexcept;
    void insert(const Pending& p) noexcept;

    std::array<Pending, kCapacity> items{};  // by due position; notes due together in schedule order
    std::uint32_t count = 0;
    std::uint64_t state;
    bool nextDown = false;  // the alternating strum's next direction
};

}  // namespace vl
