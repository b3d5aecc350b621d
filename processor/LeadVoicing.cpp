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

// Floor to a multiple of 12, also for negative values.
int floorTo12(int v) noexcept { return (v >= 0 ? v / 12 : -((-v + 11) / 12)) * 12; }

// One placement being weighed: pitches in rising order (as whole numbers)
// and, for each, the index of its note in the sorted chord.
struct Placement {
    std::array<int, kMaxLeadNotes> pitch{};
    std::array<std::uint8_t, kMaxLeadNotes> source{};
};

// Inversion k of the rising pitches `base`: the lowest k an octave up. The
// two rising runs (base[k..], then base[..k] + 12) are merged.
void invert(const int* base, std::uint32_t n, std::uint32_t k, Placement& out) noexcept {
    std::uint32_t upper = k;   // next of base[k..n)
    std::uint32_t lifted = 0;  // next of base[0..k) + 12
    for (std::uint32_t i = 0; i < n; ++i) {
        const bool takeUpper = lifted >= k || (upper < n && base[upper] <= base[lifted] + 12);
        const std::uint32_t from = takeUpper ? upper++ : lifted++;
        out.pitch[i] = base[from] + (takeUpper ? 0 : 12);
        out.source[i] = static_cast<std::uint8_t>(from);
    }
}

// How many notes of rising pitches repeat the one below.
template <typename Pitch>
std::uint32_t repeats(Pitch pitchOf, std::uint32_t n) noexcept {
    std::uint32_t r = 0;
    for (std::uint32_t i = 1; i < n; ++i) r += pitchOf(i) == pitchOf(i - 1) ? 1 : 0;
    return r;
}

// Whether rising pitches `a` + shiftA lie lower than `b`: the first pitch that differs decides.
bool lower(const Placement& a, int shiftA, const Placement& b, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i)
        if (a.pitch[i] + shiftA != b.pitch[i]) return a.pitch[i] + shiftA < b.pitch[i];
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
    std::array<int, kMaxLeadNotes> basePitch{};
    for (std::uint32_t i = 0; i < count; ++i) basePitch[i] = base[i].pitch;

    const std::uint32_t pairs = std::max(count, previousCount);
    const std::uint32_t baseRepeats = repeats([&](std::uint32_t i) { return basePitch[i]; }, count);
    Placement best;
    std::uint32_t bestDistance = UINT32_MAX;
    Placement candidate;
    for (std::uint32_t k = 0; k < count; ++k) {
        invert(basePitch.data(), count, k, candidate);
        // An inversion that lifts a note onto another would sound fewer notes.
        if (repeats([&](std::uint32_t i) { return candidate.pitch[i]; }, count) > baseRepeats) continue;
        // Whole-octave shifts that keep every note within 0..127.
        const int lowestShift = -floorTo12(candidate.pitch[0]);
        const int highestShift = floorTo12(127 - candidate.pitch[count - 1]);
        if (lowestShift > highestShift) continue;
        // The distance at shift s is the sum of |s - d| over the pairs'
        // differences d (previous voice - candidate voice): convex in s and
        // smallest from the lower median of the d on. The nearest shift is
        // thus one of the two whole octaves around that median, or the end
        // of the range nearest to them.
        std::array<int, kMaxLeadNotes> d{};
        for (std::uint32_t i = 0; i < pairs; ++i) {
            d[i] = before[std::min(i, previousCount - 1)].pitch - candidate.pitch[std::min(i, count - 1)];
            for (std::uint32_t j = i; j > 0 && d[j - 1] > d[j]; --j) std::swap(d[j - 1], d[j]);
        }
        const int median = d[(pairs - 1) / 2];
        for (int shift : {floorTo12(median), floorTo12(median + 11)}) {
            shift = std::clamp(shift, lowestShift, highestShift);
            std::uint32_t distance = 0;
            for (std::uint32_t i = 0; i < pairs; ++i)
                distance += static_cast<std::uint32_t>(d[i] > shift ? d[i] - shift : shift - d[i]);
            if (distance < bestDistance || (distance == bestDistance && lower(candidate, shift, best, count))) {
                bestDistance = distance;
                best = candidate;
                for (std::uint32_t i = 0; i < count; ++i) best.pitch[i] += shift;
            }
        }
    }
    if (bestDistance == UINT32_MAX) return count;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = base[best.source[i]];
        out[i].pitch = static_cast<std::uint8_t>(best.pitch[i]);
    }
    return count;
}

}  // namespace vl
