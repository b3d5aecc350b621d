#include "NoteScheduler.h"

#include <algorithm>
#include <cmath>

namespace vl {

std::int64_t NoteScheduler::msToSamples(double ms, double sampleRate) noexcept {
    // A rate above 10 MHz is no audio rate; it would only push notes far away.
    if (!(sampleRate > 0.0) || sampleRate > 1.0e7 || !(ms > 0.0)) return 0;
    return std::llround(ms * sampleRate / 1000.0);
}

std::uint64_t NoteScheduler::next() noexcept {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in 0..bound-1 (bound > 0), by multiply-shift on the top 32 bits.
std::uint64_t NoteScheduler::below(std::uint64_t bound) noexcept {
    if (bound <= 1) return 0;
    if (bound <= UINT32_MAX) return ((next() >> 32) * bound) >> 32;
    return next() % bound;
}

void NoteScheduler::insert(const Pending& p) noexcept {
    // Among notes due together the new one goes last.
    std::uint32_t i = count;
    while (i > 0 && items[i - 1].due > p.due) {
        items[i] = items[i - 1];
        --i;
    }
    items[i] = p;
    ++count;
}

std::uint32_t NoteScheduler::schedule(std::uint32_t tag, const MidiNote* notes, std::uint32_t n, std::int64_t start,
                                      const PlaySettings& settings, double sampleRate) noexcept {
    if (notes == nullptr) return 0;
    n = std::min({n, kMaxChordNotes, kCapacity - count});
    std::array<std::uint32_t, kMaxChordNotes> order;
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;

    const double strumMs = std::min(settings.strumMs, kMaxStrumMs);
    const std::int64_t step = msToSamples(strumMs, sampleRate);
    if (step > 0) {
        bool down = settings.direction == StrumDirection::kDown;
        if (settings.direction == StrumDirection::kAlternate) {
            down = nextDown;
            nextDown = !nextDown;
        }
        if (settings.direction == StrumDirection::kRandom) {
            for (std::uint32_t i = n; i > 1; --i) std::swap(order[i - 1], order[below(i)]);
        } else {
            // Insertion sort, stable and without the buffer std::stable_sort may ask for.
            const auto before = [&](std::uint32_t a, std::uint32_t b) {
                return down ? notes[a].pitch > notes[b].pitch : notes[a].pitch < notes[b].pitch;
            };
            for (std::uint32_t i = 1; i < n; ++i)
                for (std::uint32_t j = i; j > 0 && before(order[j], order[j - 1]); --j)
                    std::swap(order[j - 1], order[j]);
        }
    }
    const std::int64_t spread = msToSamples(std::min(settings.humanizeMs, kMaxHumanizeMs), sampleRate);
    for (std::uint32_t j = 0; j < n; ++j) {
        Pending p;
        p.channel = notes[order[j]].channel;
        p.pitch = notes[order[j]].pitch;
        p.velocity = notes[order[j]].velocity;
        // The j-th note of the strum, rounded on its own, so that no error
        // accumulates along the chord.
        const std::int64_t strum = step > 0 ? msToSamples(strumMs * j, sampleRate) : 0;
        const std::int64_t delay = spread > 0 ? static_cast<std::int64_t>(below(std::uint64_t(spread) + 1)) : 0;
        p.due = start + strum + delay;
        p.tag = tag;
        insert(p);
    }
    return n;
}

void NoteScheduler::cancel(std::uint32_t tag) noexcept {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        if (items[i].tag != tag) items[kept++] = items[i];
    count = kept;
}

bool NoteScheduler::holds(std::uint32_t tag) const noexcept {
    for (std::uint32_t i = 0; i < count; ++i)
        if (items[i].tag == tag) return true;
    return false;
}

}  // namespace vl
