// The lead placement against progressions placed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "processor/LeadVoicing.h"

namespace vl {
namespace {

std::vector<MidiNote> chordOf(const std::vector<int>& pitches) {
    std::vector<MidiNote> notes;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        MidiNote n;
        n.pitch = static_cast<std::uint8_t>(pitches[i]);
        n.velocity = static_cast<std::uint8_t>(70 + i);  // tells the notes apart after placement
        n.channel = static_cast<std::uint8_t>(i % 3);
        notes.push_back(n);
    }
    return notes;
}

std::vector<int> pitchesOf(const std::vector<MidiNote>& notes) {
    std::vector<int> out;
    for (const MidiNote& n : notes) out.push_back(n.pitch);
    return out;
}

struct Progression {
    const char* name;
    std::vector<std::vector<int>> built;   // each chord as the editor builds it (voicing Off)
    std::vector<std::vector<int>> placed;  // where the lead placement puts it, by hand
};

class LeadProgression : public ::testing::TestWithParam<Progression> {};

// The first chord has nothing to lead from and stays as built; each later
// chord is placed from the one placed before it.
TEST_P(LeadProgression, MovesEachChordTheLeastDistance) {
    const Progression& p = GetParam();
    ASSERT_EQ(p.built.size(), p.placed.size());
    std::vector<MidiNote> previous;
    for (std::size_t i = 0; i < p.built.size(); ++i) {
        const std::vector<MidiNote> chord = chordOf(p.built[i]);
        std::vector<MidiNote> out(chord.size());
        const std::uint32_t n = placeNearest(previous.data(), static_cast<std::uint32_t>(previous.size()), chord.data(),
                                             static_cast<std::uint32_t>(chord.size()), out.data());
        ASSERT_EQ(n, chord.size()) << "the chord keeps its size";
        EXPECT_EQ(pitchesOf(out), p.placed[i]) << "chord " << i;
        // Every note moved by whole octaves and kept its velocity and channel.
        for (const MidiNote& placed : out) {
            bool found = false;
            for (const MidiNote& source : chord)
                found |= source.velocity == placed.velocity && source.channel == placed.channel &&
                         (source.pitch - placed.pitch) % 12 == 0;
            EXPECT_TRUE(found) << "pitch " << int(placed.pitch);
        }
        previous = out;
    }
}

// Distances by hand: C-F-G-C, F from 60 64 67: 60 65 69 costs 0+1+2 = 3
// (65 69 72 costs 15); G from 60 65 69: 59 62 67 and 62 67 71 both cost 6,
// the lower wins; C from 59 62 67: 60 64 67 costs 1+2+0 = 3.
// ii-V-I: G7 from 62 65 69 72: 62 65 67 71 costs 0+0+2+1 = 3; Cmaj7 from
// there: 60 64 67 71 costs 2+1+0+0 = 3.
// Sizes differ: G7 after 60 64 67 pairs its top voice with 67: 59 62 65 67
// costs 1+2+2+0 = 5 (62 65 67 71 costs 2+1+0+4 = 7); C after it pairs 67
// with the triad's top: 60 64 67 costs 1+2+2+0 = 5.
// Near the top: 124 132 would cost 1+5 = 6 but leaves MIDI, 120 124 costs 8.
// An upper structure (D F# under A C# E) after C: its second inversion
// 62 66 69 73 76 costs 2+2+2+6+9 = 21, every other placement more.
INSTANTIATE_TEST_SUITE_P(Progressions, LeadProgression,
                         ::testing::Values(Progression{"CFGC",
                                                       {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67}},
                                                       {{60, 64, 67}, {60, 65, 69}, {59, 62, 67}, {60, 64, 67}}},
                                           Progression{"TwoFiveOneSevenths",
                                                       {{62, 65, 69, 72}, {67, 71, 74, 77}, {60, 64, 67, 71}},
                                                       {{62, 65, 69, 72}, {62, 65, 67, 71}, {60, 64, 67, 71}}},
                                           Progression{"TriadSeventhTriad",
                                                       {{60, 64, 67}, {67, 71, 74, 77}, {60, 64, 67}},
                                                       {{60, 64, 67}, {59, 62, 65, 67}, {60, 64, 67}}},
                                           Progression{"FirstChordKeepsItsOrder", {{64, 55, 72}}, {{64, 55, 72}}},
                                           Progression{"TieGoesLower", {{66}, {48}}, {{66}, {60}}},
                                           Progression{
                                               "StaysWithinMidi", {{125, 127}, {60, 64}}, {{125, 127}, {120, 124}}},
                                           Progression{"LowestOctave", {{2, 5}, {60, 64}}, {{2, 5}, {0, 4}}},
                                           // Inversions 1 and 2 of 48 55 60 64 would put two notes on 60.
                                           Progression{"NoInversionDoublesANote",
                                                       {{55, 60, 60, 64}, {48, 55, 60, 64}},
                                                       {{55, 60, 60, 64}, {48, 55, 60, 64}}},
                                           Progression{"UpperStructureInverted",
                                                       {{60, 64, 67}, {50, 54, 69, 73, 76}},
                                                       {{60, 64, 67}, {62, 66, 69, 73, 76}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every inversion at every whole-octave shift within MIDI, weighed one by
// one: the placement, which weighs only the shifts near the best, must
// pick the same on random chords of every size.
int repeatsIn(const std::vector<int>& rising) {
    int r = 0;
    for (std::size_t i = 1; i < rising.size(); ++i) r += rising[i] == rising[i - 1];
    return r;
}

std::vector<int> placedByTryingAll(const std::vector<MidiNote>& previous, const std::vector<MidiNote>& chord) {
    std::vector<int> base = pitchesOf(chord);
    std::sort(base.begin(), base.end());
    std::vector<int> best;
    std::uint32_t bestDistance = UINT32_MAX;
    for (std::size_t k = 0; k < base.size(); ++k) {
        std::vector<int> inverted = base;
        for (std::size_t i = 0; i < k; ++i) inverted[i] += 12;
        std::sort(inverted.begin(), inverted.end());
        if (repeatsIn(inverted) > repeatsIn(base)) continue;  // a note lifted onto another
        for (int shift = -120; shift <= 120; shift += 12) {
            std::vector<int> c = inverted;
            for (int& p : c) p += shift;
            if (c.front() < 0 || c.back() > 127) continue;
            const auto notes = chordOf(c);
            const std::uint32_t d = leadDistance(notes.data(), static_cast<std::uint32_t>(notes.size()),
                                                 previous.data(), static_cast<std::uint32_t>(previous.size()));
            if (d < bestDistance || (d == bestDistance && c < best)) {
                bestDistance = d;
                best = c;
            }
        }
    }
    return best;
}

TEST(LeadPlacement, AgreesWithTryingEveryPlacement) {
    std::mt19937 random(20261224u);
    for (int round = 0; round < 3000; ++round) {
        const auto size = [&] { return 1 + static_cast<int>(random() % 8); };
        std::vector<int> prev(static_cast<std::size_t>(size()));
        std::vector<int> next(static_cast<std::size_t>(size()));
        // Chords spread over two octaves or, one round in four, over all of MIDI.
        const int span = round % 4 == 0 ? 128 : 25;
        const int prevBase = static_cast<int>(random() % static_cast<unsigned>(129 - span));
        const int nextBase = static_cast<int>(random() % static_cast<unsigned>(129 - span));
        for (int& p : prev) p = prevBase + static_cast<int>(random() % static_cast<unsigned>(span));
        for (int& p : next) p = nextBase + static_cast<int>(random() % static_cast<unsigned>(span));
        const auto previous = chordOf(prev);
        const auto chord = chordOf(next);
        std::vector<MidiNote> out(chord.size());
        placeNearest(previous.data(), static_cast<std::uint32_t>(previous.size()), chord.data(),
                     static_cast<std::uint32_t>(chord.size()), out.data());
        std::vector<int> expected = placedByTryingAll(previous, chord);
        if (expected.empty()) expected = next;  // nothing fits: the chord stays as built
        ASSERT_EQ(pitchesOf(out), expected) << "round " << round;
    }
}

struct DistanceCase {
    std::vector<int> a;
    std::vector<int> b;
    std::uint32_t distance;
};

TEST(LeadDistance, SumsTheMovesOfVoicesPairedInOrder) {
    const DistanceCase cases[] = {
        {{60, 64, 67}, {65, 69, 72}, 15},
        {{67, 60, 64}, {72, 65, 69}, 15},  // sorted before pairing
        {{60, 64, 67}, {55, 59, 62, 65}, 17},
        {{55, 59, 62, 65}, {60, 64, 67}, 17},  // the same pairs either way round
        {{60}, {48, 52}, 12 + 8},
        {{}, {60}, 0},
    };
    for (const DistanceCase& c : cases) {
        const auto a = chordOf(c.a);
        const auto b = chordOf(c.b);
        EXPECT_EQ(leadDistance(a.data(), static_cast<std::uint32_t>(a.size()), b.data(),
                               static_cast<std::uint32_t>(b.size())),
                  c.distance);
    }
}

}  // namespace
}  // namespace vl
