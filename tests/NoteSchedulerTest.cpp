// The scheduler on its own: strum order and spacing, the humanizing spread
// for fixed seeds, cancelling one chord, and its fixed capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "processor/NoteScheduler.h"

namespace vl {
namespace {

std::vector<MidiNote> chordOf(const std::vector<int>& pitches) {
    std::vector<MidiNote> notes;
    for (int p : pitches) {
        MidiNote n;
        n.pitch = static_cast<std::uint8_t>(p);
        notes.push_back(n);
    }
    return notes;
}

struct Taken {
    int pitch;
    std::int64_t due;
    std::uint32_t tag;
};

std::vector<Taken> takeAll(NoteScheduler& s, std::int64_t end = INT64_MAX) {
    std::vector<Taken> out;
    s.releaseDue(end, [&](const MidiNote& n, std::int64_t due, std::uint32_t tag) {
        out.push_back({n.pitch, due, tag});
    });
    return out;
}

PlaySettings strum(int ms, StrumDirection direction, int humanize = 0) {
    return PlaySettings{static_cast<std::uint8_t>(ms), direction, static_cast<std::uint8_t>(humanize), false};
}

// The j-th note starts j x time after the first, each position rounded on
// its own: at 44.1 kHz 5 ms is 220.5 samples, and adding a rounded step
// would drift by half a sample per note.
TEST(NoteScheduler, StrumSpacesTheNotesWithinOneSampleAtEveryRate) {
    const std::vector<MidiNote> chord = chordOf({48, 52, 55, 60, 64, 67, 71, 74});
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
        for (int ms : {5, 30, 35, 100}) {
            NoteScheduler s;
            ASSERT_EQ(s.schedule(7, chord.data(), 8, 1000, strum(ms, StrumDirection::kUp), rate), 8u);
            const auto taken = takeAll(s);
            ASSERT_EQ(taken.size(), 8u);
            for (std::size_t j = 0; j < taken.size(); ++j) {
                const double exact = 1000.0 + static_cast<double>(j) * ms * rate / 1000.0;
                EXPECT_LE(std::abs(static_cast<double>(taken[j].due) - exact), 0.5) << rate << " Hz " << ms << " ms";
                EXPECT_EQ(taken[j].pitch, chord[j].pitch);
            }
        }
    }
}

struct OrderCase {
    const char* name;
    StrumDirection direction;
    std::vector<std::vector<int>> orders;  // pitch order of three chords in a row
};

class StrumOrder : public ::testing::TestWithParam<OrderCase> {};

// Chords arrive in any order (as voicings emit them); the strum goes by pitch.
TEST_P(StrumOrder, FollowsTheDirectionChordAfterChord) {
    NoteScheduler s;
    const std::vector<MidiNote> chord = chordOf({64, 55, 72, 60});
    for (const auto& expected : GetParam().orders) {
        s.schedule(1, chord.data(), 4, 0, strum(10, GetParam().direction), 48000.0);
        std::vector<int> order;
        for (const Taken& t : takeAll(s)) order.push_back(t.pitch);
        EXPECT_EQ(order, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, StrumOrder,
    ::testing::Values(
        OrderCase{"Up", StrumDirection::kUp, {{55, 60, 64, 72}, {55, 60, 64, 72}, {55, 60, 64, 72}}},
        OrderCase{"Down", StrumDirection::kDown, {{72, 64, 60, 55}, {72, 64, 60, 55}, {72, 64, 60, 55}}},
        OrderCase{"Alternate", StrumDirection::kAlternate, {{55, 60, 64, 72}, {72, 64, 60, 55}, {55, 60, 64, 72}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The random order is a new permutation of the chord each time, from the
// scheduler's own seeded generator: the same seed gives the same orders.
TEST(NoteScheduler, RandomStrumPermutesEachChordReproducibly) {
    const std::vector<MidiNote> chord = chordOf({48, 52, 55, 60, 64, 67});
    NoteScheduler a(99);
    NoteScheduler b(99);
    std::vector<std::vector<int>> seen;
    for (int round = 0; round < 40; ++round) {
        std::vector<int> orderA;
        std::vector<int> orderB;
        a.schedule(1, chord.data(), 6, 0, strum(5, StrumDirection::kRandom), 48000.0);
        b.schedule(1, chord.data(), 6, 0, strum(5, StrumDirection::kRandom), 48000.0);
        for (const Taken& t : takeAll(a)) orderA.push_back(t.pitch);
        for (const Taken& t : takeAll(b)) orderB.push_back(t.pitch);
        EXPECT_EQ(orderA, orderB);
        std::vector<int> sorted = orderA;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{48, 52, 55, 60, 64, 67}));
        if (std::find(seen.begin(), seen.end(), orderA) == seen.end()) seen.push_back(orderA);
    }
    EXPECT_GT(seen.size(), 20u) << "40 chords, few distinct orders";
}

struct SpreadCase {
    std::uint64_t seed;
    int spreadMs;
    double rate;
};

// Every note is moved later by 0..spread, the whole range is used, and
// the same seed moves the notes the same way.
TEST(NoteScheduler, HumanizeDelaysStayInsideTheSpreadForFixedSeeds) {
    const SpreadCase cases[] = {
        {1, 5, 48000.0}, {42, 30, 48000.0}, {7, 15, 44100.0}, {~0ull, 30, 96000.0}, {123456789, 10, 22050.0}};
    const std::vector<MidiNote> chord = chordOf({48, 52, 55, 60, 64, 67, 71, 74});
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.seed);
        const std::int64_t range = std::llround(c.spreadMs * c.rate / 1000.0);
        NoteScheduler s(c.seed);
        NoteScheduler twin(c.seed);
        std::int64_t lowest = range;
        std::int64_t highest = 0;
        for (int round = 0; round < 200; ++round) {
            const std::int64_t start = 5000 + round;
            const PlaySettings settings = strum(0, StrumDirection::kUp, c.spreadMs);
            s.schedule(1, chord.data(), 8, start, settings, c.rate);
            twin.schedule(1, chord.data(), 8, start, settings, c.rate);
            const auto taken = takeAll(s);
            const auto same = takeAll(twin);
            ASSERT_EQ(taken.size(), 8u);
            for (std::size_t i = 0; i < taken.size(); ++i) {
                const std::int64_t delay = taken[i].due - start;
                ASSERT_GE(delay, 0);
                ASSERT_LE(delay, range);
                EXPECT_EQ(taken[i].due, same[i].due);
                lowest = std::min(lowest, delay);
                highest = std::max(highest, delay);
            }
        }
        EXPECT_LT(lowest, range / 20);
        EXPECT_GT(highest, range - range / 20);
    }
}

TEST(NoteScheduler, DifferentSeedsHumanizeDifferently) {
    const std::vector<MidiNote> chord = chordOf({48, 52, 55, 60});
    NoteScheduler a(1);
    NoteScheduler b(2);
    a.schedule(1, chord.data(), 4, 0, strum(0, StrumDirection::kUp, 30), 48000.0);
    b.schedule(1, chord.data(), 4, 0, strum(0, StrumDirection::kUp, 30), 48000.0);
    std::vector<std::int64_t> da;
    std::vector<std::int64_t> db;
    for (const Taken& t : takeAll(a)) da.push_back(t.due);
    for (const Taken& t : takeAll(b)) db.push_back(t.due);
    EXPECT_NE(da, db);
}

// Without strum or spread every note is due at the start, in the order given.
TEST(NoteScheduler, NoStrumKeepsTheChordsOrderAtItsStart) {
    const std::vector<MidiNote> chord = chordOf({64, 55, 72});
    for (StrumDirection d :
         {StrumDirection::kUp, StrumDirection::kDown, StrumDirection::kAlternate, StrumDirection::kRandom}) {
        NoteScheduler s;
        s.schedule(1, chord.data(), 3, 300, strum(0, d), 48000.0);
        const auto taken = takeAll(s);
        ASSERT_EQ(taken.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(taken[i].pitch, chord[i].pitch);
            EXPECT_EQ(taken[i].due, 300);
        }
    }
}

// Notes leave block by block in due order; cancelling a chord removes only
// its own unstarted notes.
TEST(NoteScheduler, ReleasesByBlockAndCancelsOneChord) {
    NoteScheduler s;
    const std::vector<MidiNote> a = chordOf({60, 64, 67});
    const std::vector<MidiNote> b = chordOf({40, 43});
    s.schedule(1, a.data(), 3, 0, strum(10, StrumDirection::kUp), 48000.0);    // 0, 480, 960
    s.schedule(2, b.data(), 2, 100, strum(10, StrumDirection::kUp), 48000.0);  // 100, 580
    auto first = takeAll(s, 480);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].pitch, 60);
    EXPECT_EQ(first[1].pitch, 40);
    EXPECT_TRUE(s.holds(1));
    s.cancel(1);
    EXPECT_FALSE(s.holds(1));
    const auto rest = takeAll(s);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].pitch, 43);
    EXPECT_EQ(rest[0].due, 580);
    EXPECT_EQ(rest[0].tag, 2u);
    EXPECT_TRUE(s.empty());
}

TEST(NoteScheduler, FullSchedulerTakesWhatFits) {
    NoteScheduler s;
    const std::vector<MidiNote> chord = chordOf({60, 61, 62, 63, 64, 65, 66, 67});
    std::uint32_t scheduled = 0;
    for (int i = 0; i < 20; ++i) scheduled += s.schedule(1, chord.data(), 8, i, strum(5, StrumDirection::kUp), 48000.0);
    EXPECT_EQ(scheduled, NoteScheduler::kCapacity);
    EXPECT_EQ(s.size(), NoteScheduler::kCapacity);
    EXPECT_EQ(s.schedule(1, chord.data(), 8, 0, strum(5, StrumDirection::kUp), 48000.0), 0u);
    EXPECT_EQ(takeAll(s).size(), NoteScheduler::kCapacity);
}

// A rate no host should give (zero, negative, NaN, absurdly high) plays
// the chord unspread rather than far away or never.
TEST(NoteScheduler, UnusableRatesPlayTheChordAtOnce) {
    const std::vector<MidiNote> chord = chordOf({60, 64});
    for (double rate : {0.0, -48000.0, std::nan(""), 1.0e12}) {
        NoteScheduler s;
        s.schedule(1, chord.data(), 2, 10, strum(100, StrumDirection::kUp, 30), rate);
        for (const Taken& t : takeAll(s)) EXPECT_EQ(t.due, 10) << rate;
    }
}

}  // namespace
}  // namespace vl
