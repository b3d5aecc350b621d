#include "LeadVoicing.h"

#include <algorithm>
#include <array>

namespace vl {
namespace {

using Voices = std::array<MidiNote, kMaxLeadNotes>;

// Insertion sorts, stable: std::stable_sort may ask for a buffer, and this
// runs on the audio thread.
void sortByPitch(MidiNote* notes, std::uint32_t count) noexcept {
    for (std::uint32_t i = 1; i < count; ++i)
        for (std::uint32_t j = i; j > 0 && notes[j - 1].pitch > notes[j].pitch; --j) std::swap(notes[j - 1], notes[j]);
}

std::uint32_t sortedDistance(const MidiNote* a, std::uint32_t na, const MidiNote* b, std::uint32_t nb) noexcept {
    if (na == 0 || nb == 0) return 0;
    const std::uint32_t n = std::max(na, nb);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const int pa = a[std::min(i, na - 1)].pitch;
        const int pb = b[std::min(i, nb - 1)].pitch;
        sum += static_cast<std::uint32_t>(pa > pb ? pa - pb : pb - pa);
    }
    return sum;
}

// Whether sorted voices `a` lie lower than `b` (same size): the first
// voice that differs decides.
bool lower(const MidiNote* a, const MidiNote* b, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i)
        if (a[i].pitch != b[i].pitch) return a[i].pitch < b[i].pitch;
    return false;
}

}  // namespace

std::uint32_t leadDistance(const MidiNote* a, std::uint32_t countA, const MidiNote* b, std::uint32_t countB) noexcept {
    countA = std::min(countA, kMaxLeadNotes);
    countB = std::min(countB, kMaxLeadNotes);
    if (a == nullptr || b == nullptr) return 0;
    Voices sa{};
    Voices sb{};
    std::copy_n(a, countA, sa.begin());
    std::copy_n(b, countB, sb.begin());
    sortByPitch(sa.data(), countA);
    sortByPitch(sb.data(), countB);
    return sortedDistance(sa.data(), countA, sb.data(), countB);
}

std::uint32_t placeNearest(const MidiNote* previous, std::uint32_t previousCount, const MidiNote* chord,
                           std::uint32_t count, MidiNote* out) noexcept {
    count = std::min(count, kMaxLeadNotes);
    previousCount = std::min(previousCount, kMaxLeadNotes);
    if (chord == nullptr || out == nullptr) return 0;
    std::copy_n(chord, count, out);
    if (previous == nullptr || previousCount == 0 || count == 0) return count;

    Voices before{};
    std::copy_n(previous, previousCount, before.begin());
    sortByPitch(before.data(), previousCount);
    Voices base{};
    std::copy_n(chord, count, base.begin());
    sortByPitch(base.data(), count);

    Voices best{};
    std::uint32_t bestDistance = UINT32_MAX;
    for (std::uint32_t k = 0; k < count; ++k) {
        // Inversion k: the lowest k notes an octave up, as whole numbers
        // (a lifted note may lie above 127 until the chord is shifted down).
        std::array<int, kMaxLeadNotes> pitches{};
        for (std::uint32_t i = 0; i < count; ++i) pitches[i] = base[i].pitch + (i < k ? 12 : 0);
        std::array<std::uint32_t, kMaxLeadNotes> order{};
        for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
        for (std::uint32_t i = 1; i < count; ++i)
            for (std::uint32_t j = i; j > 0 && pitches[order[j - 1]] > pitches[order[j]]; --j)
                std::swap(order[j - 1], order[j]);
        const int low = pitches[order[0]];
        const int high = pitches[order[count - 1]];
        // Whole-octave shifts that keep every note within 0..127, lowest first.
        for (int shift = -(low / 12) * 12; high + shift <= 127; shift += 12) {
            Voices candidate{};
            for (std::uint32_t i = 0; i < count; ++i) {
                candidate[i] = base[order[i]];
                candidate[i].pitch = static_cast<std::uint8_t>(pitches[order[i]] + shift);
            }
            const std::uint32_t d = sortedDistance(candidate.data(), count, before.data(), previousCount);
            if (d < bestDistance || (d == bestDistance && lower(candidate.data(), best.data(), count))) {
                bestDistance = d;
                best = candidate;
            }
        }
    }
    if (bestDistance != UINT32_MAX) std::copy_n(best.begin(), count, out);
    return count;
}

}  // namespace vl
