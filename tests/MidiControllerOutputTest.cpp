// MIDI controllers through the plug-in as a host delivers them: parameter
// changes in, the same MIDI values out on "Event Out", in order, and
// nothing for what a host merely re-sends.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "support/BundleFixture.h"
#include "support/ControllerEvents.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class ControllerOutputTest : public RunningInstanceTest {
protected:
    void SetUp() override {
        RunningInstanceTest::SetUp();
        mapping = host::queryRef<IMidiMapping>(instance->controller());
        ASSERT_TRUE(mapping);
    }
    void TearDown() override {
        mapping.reset();
        RunningInstanceTest::TearDown();
    }

    // One block with these messages; what left as controllers.
    std::vector<Controller> play(host::ProcessBlock& b, const std::vector<Controller>& in, int32 samples = 256) {
        b.parameters().clear();
        addControllers(*mapping, b.parameters(), in);
        EXPECT_EQ(b.process(*instance->processor(), samples), kResultOk);
        return controllerEvents(b.output().all());
    }
    std::vector<Controller> play(const std::vector<Controller>& in) { return play(block, in); }

    host::Ref<IMidiMapping> mapping;
};

struct PassCase {
    const char* name;
    std::vector<Controller> in;   // in the order the host adds them
    std::vector<Controller> out;  // as they must leave
};

class ControllerPassTest : public ControllerOutputTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ControllerPassTest, LeaveWithTheirValuesInOrder) {
    host::ProcessBlock wide(512, 512, 256, 64);
    EXPECT_EQ(play(wide, GetParam().in), GetParam().out);
}

std::vector<Controller> everyControlChange() {
    std::vector<Controller> all;
    for (int control = 0; control < 128; ++control) all.push_back({5, control, 127 - control, control * 2});
    return all;
}

std::vector<Controller> panOnEveryChannel() {
    std::vector<Controller> all;
    for (int channel = 0; channel < 16; ++channel) all.push_back({channel, 10, 64 + channel, 3 * channel});
    return all;
}

const PassCase kPassCases[] = {
    {"SustainOnAndOff", {{0, 64, 127, 10}, {0, 64, 0, 200}}, {{0, 64, 127, 10}, {0, 64, 0, 200}}},
    {"WheelSweepInOneQueue",
     {{0, 1, 0, 0}, {0, 1, 40, 60}, {0, 1, 80, 120}, {0, 1, 127, 255}},
     {{0, 1, 0, 0}, {0, 1, 40, 60}, {0, 1, 80, 120}, {0, 1, 127, 255}}},
    {"FourteenBitBends",
     {{2, 129, 0, 0}, {2, 129, 1, 1}, {2, 129, 8191, 2}, {2, 129, 8192, 3}, {2, 129, 16383, 4}, {2, 129, 12345, 5}},
     {{2, 129, 0, 0}, {2, 129, 1, 1}, {2, 129, 8191, 2}, {2, 129, 8192, 3}, {2, 129, 16383, 4}, {2, 129, 12345, 5}}},
    // Bends whose lower 7 bits are alike are no repeat of each other.
    {"BendsApartOnlyInTheirUpperBits",
     {{4, 129, 5, 0}, {4, 129, 133, 1}, {4, 129, 8197, 2}},
     {{4, 129, 5, 0}, {4, 129, 133, 1}, {4, 129, 8197, 2}}},
    {"ChannelPressureOnTheLastChannel", {{15, 128, 90, 30}, {15, 128, 0, 31}}, {{15, 128, 90, 30}, {15, 128, 0, 31}}},
    // Queues are merged by offset; at one offset the first queue goes first.
    {"QueuesMergedByOffset",
     {{0, 1, 10, 50}, {0, 7, 90, 20}, {0, 1, 11, 20}, {1, 129, 4000, 40}},
     {{0, 1, 11, 20}, {0, 7, 90, 20}, {1, 129, 4000, 40}, {0, 1, 10, 50}}},
    // A second half (32-63) follows its first half (0-31) at one offset,
    // whichever queue came first: after it, the receiver would take it as 0.
    {"SecondHalfAfterItsFirstHalfAtOneOffset",
     {{0, 33, 3, 0}, {3, 32, 7, 0}, {0, 1, 65, 100}, {0, 33, 5, 100}, {3, 0, 2, 100}, {3, 32, 1, 100}},
     {{0, 33, 3, 0}, {3, 32, 7, 0}, {0, 1, 65, 100}, {3, 0, 2, 100}, {0, 33, 5, 100}, {3, 32, 1, 100}}},
    {"EveryControlChange", everyControlChange(), everyControlChange()},
    {"PanOnEveryChannel", panOnEveryChannel(), panOnEveryChannel()},
};

INSTANTIATE_TEST_SUITE_P(MidiControllers, ControllerPassTest, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerOutputTest, IgnoresUnknownIdsAndValuesNoMessageCarries) {
    const ParamID wheel = mappedId(*mapping, 0, 1);
    struct Bad {
        ParamID id;
        double value;
    };
    const Bad bad[] = {{0, 0.5},
                       {mappedId(*mapping, 0, 0) - 1, 0.5},
                       {(wheel & ~0xFFFu) | 130, 0.5},
                       {(wheel & ~0xFFFu) | 0xFFF, 0.5},
                       {0x80000000u, 0.5},
                       {kNoParamId, 0.5},
                       {wheel, -0.25},
                       {wheel, 1.5},
                       {wheel, std::nan("")},
                       {wheel, std::numeric_limits<double>::infinity()},
                       {wheel, -std::numeric_limits<double>::infinity()}};
    for (const Bad& b : bad) block.parameters().add(b.id, 7, b.value);
    block.parameters().add(mappedId(*mapping, 0, 2), 9, 33 / 127.0);
    ASSERT_EQ(block.process(*instance->processor(), 256), kResultOk);
    EXPECT_EQ(controllerEvents(block.output().all()), (std::vector<Controller>{{0, 2, 33, 9}}));
    EXPECT_EQ(block.output().getEventCount(), 1);
}

// A host re-sends what the controller reports (the defaults), maybe kept as
// 32-bit floats: nothing leaves. A real change leaves once; the same value
// again does not, in the same block or a later one.
TEST_F(ControllerOutputTest, ResentDefaultsAndRepeatedValuesEmitNothing) {
    IEditController& edit = *instance->controller();
    host::ProcessBlock all(256, 64, 16 * 130, 4);
    for (int32 i = 0; i < edit.getParameterCount(); ++i) {
        ParameterInfo info{};
        ASSERT_EQ(edit.getParameterInfo(i, info), kResultTrue);
        const double reported = edit.getParamNormalized(info.id);
        all.parameters().add(info.id, 0, reported);
        all.parameters().add(info.id, 100, static_cast<float>(reported));
        all.parameters().add(info.id, 200, info.defaultNormalizedValue);
    }
    ASSERT_EQ(all.parameters().getParameterCount(), 16 * 130);
    ASSERT_EQ(all.process(*instance->processor(), 256), kResultOk);
    EXPECT_EQ(all.output().getEventCount(), 0);

    EXPECT_EQ(play({{3, 64, 127, 5}, {3, 64, 127, 6}}), (std::vector<Controller>{{3, 64, 127, 5}}));
    EXPECT_TRUE(play({{3, 64, 127, 0}}).empty());
    ASSERT_EQ(all.process(*instance->processor(), 256), kResultOk);
    EXPECT_EQ(all.output().getEventCount(), 0) << "the defaults again, after a change";
    EXPECT_EQ(play({{3, 64, 0, 1}, {3, 64, 127, 2}}), (std::vector<Controller>{{3, 64, 0, 1}, {3, 64, 127, 2}}));
}

// Messages that act each time they come (data entry, parameter-number
// selects, channel modes such as all notes off) go out every time.
TEST_F(ControllerOutputTest, MessagesThatActEachTimeAreNeverDropped) {
    const std::vector<Controller> twice{{0, 101, 0, 0}, {0, 100, 0, 1}, {0, 6, 2, 2},  {0, 101, 0, 3},
                                        {0, 100, 0, 4}, {0, 6, 2, 5},   {0, 123, 0, 6}};
    EXPECT_EQ(play(twice), twice);
    EXPECT_EQ(play({{0, 123, 0, 0}, {0, 120, 0, 1}}), (std::vector<Controller>{{0, 123, 0, 0}, {0, 120, 0, 1}}));
}

// What the repeat filter must let through although the value is the one
// last sent: the second half of a 14-bit pair (controllers 32-63) after a
// new first half (0-31), which makes the receiver take the second half as 0,
// and every value after Reset All Controllers on its channel.
struct RepeatCase {
    const char* name;
    std::vector<std::pair<std::vector<Controller>, std::vector<Controller>>> blocks;  // in, out
};

class RepeatFilterTest : public ControllerOutputTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatFilterTest, SendsWhatTheReceiverNoLongerHolds) {
    int n = 0;
    for (const auto& [in, out] : GetParam().blocks) EXPECT_EQ(play(in), out) << "block " << n++;
}

const std::vector<Controller> kPairs{{0, 1, 64, 0}, {0, 33, 5, 1}, {0, 0, 0, 2}, {0, 32, 5, 3}};

INSTANTIATE_TEST_SUITE_P(
    MidiControllers, RepeatFilterTest,
    ::testing::Values(
        RepeatCase{"LsbAfterANewMsb",
                   {{kPairs, kPairs},
                    {{{0, 1, 65, 0}, {0, 33, 5, 1}, {0, 0, 1, 2}, {0, 32, 5, 3}},
                     {{0, 1, 65, 0}, {0, 33, 5, 1}, {0, 0, 1, 2}, {0, 32, 5, 3}}}}},
        RepeatCase{"LsbAfterAnMsbOfAnEarlierBlock",
                   {{kPairs, kPairs}, {{{0, 1, 70, 4}}, {{0, 1, 70, 4}}}, {{{0, 33, 5, 6}}, {{0, 33, 5, 6}}}}},
        RepeatCase{"LsbAfterAnUnchangedMsbIsARepeat", {{kPairs, kPairs}, {kPairs, {}}}},
        RepeatCase{"MsbOfAnotherChannelOrPair",
                   {{kPairs, kPairs}, {{{1, 1, 70, 0}, {0, 2, 9, 1}, {0, 33, 5, 2}}, {{1, 1, 70, 0}, {0, 2, 9, 1}}}}},
        RepeatCase{
            "ValuesAfterAReset",
            {{{{0, 1, 64, 0}, {0, 64, 127, 1}, {0, 129, 9000, 2}}, {{0, 1, 64, 0}, {0, 64, 127, 1}, {0, 129, 9000, 2}}},
             {{{0, 121, 0, 0}, {0, 1, 64, 1}, {0, 64, 127, 2}, {0, 129, 9000, 3}},
              {{0, 121, 0, 0}, {0, 1, 64, 1}, {0, 64, 127, 2}, {0, 129, 9000, 3}}}}},
        RepeatCase{"AResetOfAnotherChannel",
                   {{{{0, 64, 127, 0}}, {{0, 64, 127, 0}}}, {{{1, 121, 0, 0}, {0, 64, 127, 1}}, {{1, 121, 0, 0}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerOutputTest, AnActivationStartsWithNothingSent) {
    EXPECT_EQ(play({{0, 64, 127, 0}}).size(), 1u);
    EXPECT_TRUE(play({{0, 64, 127, 0}}).empty());
    instance->stopProcessing();
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    EXPECT_EQ(play({{0, 64, 127, 0}}).size(), 1u);
}

// A controller the host's list refused was not sent, so the same value
// goes out when it comes again.
TEST_F(ControllerOutputTest, ARefusedControllerIsNotTakenAsSent) {
    block.output().rejectAddNumber(0);
    EXPECT_TRUE(play({{0, 64, 127, 0}}).empty());
    EXPECT_EQ(play({{0, 64, 127, 0}}), (std::vector<Controller>{{0, 64, 127, 0}}));
}

// Controllers and passed-through events leave merged by offset; a
// controller goes before an event at the same offset.
TEST_F(ControllerOutputTest, InOrderWithPassedThroughEvents) {
    Event on{};
    on.type = Event::kNoteOnEvent;
    on.sampleOffset = 10;
    on.noteOn.pitch = 60;
    Event off = on;
    off.type = Event::kNoteOffEvent;
    off.sampleOffset = 20;
    off.noteOff.pitch = 60;
    block.input().addEvent(on);
    block.input().addEvent(off);
    play({{0, 64, 127, 5}, {0, 64, 0, 20}, {0, 1, 3, 30}});
    std::vector<std::pair<int, int>> typesAndOffsets;
    for (const Event& e : block.output().all()) typesAndOffsets.emplace_back(e.type, e.sampleOffset);
    const int cc = Event::kLegacyMIDICCOutEvent;
    EXPECT_EQ(typesAndOffsets,
              (std::vector<std::pair<int, int>>{
                  {cc, 5}, {Event::kNoteOnEvent, 10}, {cc, 20}, {Event::kNoteOffEvent, 20}, {cc, 30}}));
}

TEST_F(ControllerOutputTest, GoOutAlsoWithoutAProcessContext) {
    block.setContextPresent(false);
    EXPECT_EQ(play({{0, 11, 99, 4}}), (std::vector<Controller>{{0, 11, 99, 4}}));
}

// A host flushing parameters in a block without samples gets their
// controllers at offset 0; in a block without an output list none can
// leave, so none is taken as sent.
TEST_F(ControllerOutputTest, GoOutInABlockWithoutSamplesAndWaitWithoutAList) {
    EXPECT_EQ(play(block, {{0, 11, 99, 4}}, 0), (std::vector<Controller>{{0, 11, 99, 0}}));
    block.setEventListsPresent(true, false);
    play({{0, 7, 50, 3}});
    block.setEventListsPresent(true, true);
    EXPECT_EQ(play({{0, 7, 50, 3}}), (std::vector<Controller>{{0, 7, 50, 3}}));
}

// In the keyboard modes the pedal goes through as it came, and a key let go
// while it is down still ends its chord's notes at once: the synthesizer
// behind sustains them itself; the plug-in holds nothing back.
class PedalWithKeysTest : public ControllerOutputTest, public ::testing::WithParamInterface<KeyboardMode> {};

TEST_P(PedalWithKeysTest, AKeyLetGoUnderThePedalEndsItsChord) {
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    const int key = GetParam() == KeyboardMode::chords ? 60 : 48;
    sendKeyTable(*point, keyTable(GetParam(), {{key, {60, 64, 67}}}));
    auto typesAndOffsets = [&] {
        std::vector<std::pair<int, int>> out;
        for (const Event& e : block.output().all()) out.emplace_back(e.type, e.sampleOffset);
        return out;
    };
    const int cc = Event::kLegacyMIDICCOutEvent;
    const int noteOn = Event::kNoteOnEvent;

    Event press = keyEvent(true, key, 10);
    Event lift = keyEvent(false, key, 40);
    block.input().addEvent(press);
    EXPECT_EQ(play({{0, 64, 127, 5}}), (std::vector<Controller>{{0, 64, 127, 5}}));
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{on(60, 0, 10), on(64, 1, 10), on(67, 2, 10)}));
    EXPECT_EQ(typesAndOffsets(), (std::vector<std::pair<int, int>>{{cc, 5}, {noteOn, 10}, {noteOn, 10}, {noteOn, 10}}));

    block.input().clear();
    block.input().addEvent(lift);
    EXPECT_TRUE(play({}).empty());
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{off(60, 0, 40), off(64, 1, 40), off(67, 2, 40)}));

    block.input().clear();
    EXPECT_EQ(play({{0, 64, 0, 7}}), (std::vector<Controller>{{0, 64, 0, 7}}));
    EXPECT_EQ(typesAndOffsets(), (std::vector<std::pair<int, int>>{{cc, 7}})) << "nothing held back for the pedal";
}

INSTANTIATE_TEST_SUITE_P(MidiControllers, PedalWithKeysTest,
                         ::testing::Values(KeyboardMode::chords, KeyboardMode::saved), [](const auto& info) {
                             return std::string(info.param == KeyboardMode::chords ? "Chords" : "Saved");
                         });

// A host of its own: points as it gives them, out of order, outside the
// block, some unreadable.
struct RawQueue final : host::HostObject<IParamValueQueue> {
    struct Point {
        int32 offset;
        double value;
        tresult answer = kResultOk;
    };
    RawQueue(ParamID id, std::vector<Point> points) : id(id), points(std::move(points)) {}
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return claimed > 0 ? claimed : static_cast<int32>(points.size()); }
    tresult getPoint(int32 index, int32& offset, ParamValue& value) override {
        ++reads;
        if (static_cast<std::size_t>(index) >= points.size()) return kResultFalse;
        const Point& p = points[static_cast<std::size_t>(index)];
        offset = p.offset;
        value = p.value;
        return p.answer;
    }
    tresult addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
    ParamID id;
    std::vector<Point> points;
    int32 claimed = 0;  // a count other than the points'
    long reads = 0;
};

struct RawChanges final : host::HostObject<IParameterChanges> {
    int32 getParameterCount() override { return static_cast<int32>(queues.size()) + 1; }
    IParamValueQueue* getParameterData(int32 index) override {
        return index < static_cast<int32>(queues.size()) ? queues[static_cast<std::size_t>(index)].get() : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID&, int32&) override { return nullptr; }
    std::vector<host::Ref<RawQueue>> queues;
};

TEST_F(ControllerOutputTest, StrayOffsetsStayInsideTheBlockAndInOrder) {
    const ParamID wheel = mappedId(*mapping, 0, 1);
    const ParamID bend = mappedId(*mapping, 0, kPitchBend);
    auto changes = host::Ref<RawChanges>::adopt(new RawChanges);
    changes->queues.push_back(host::Ref<RawQueue>::adopt(new RawQueue(
        wheel,
        {{-5, 1 / 127.0}, {100, 2 / 127.0}, {50, 3 / 127.0}, {60, 9 / 127.0, kResultFalse}, {9999, 4 / 127.0}})));
    changes->queues.push_back(host::Ref<RawQueue>::adopt(new RawQueue(bend, {{70, 0.0}})));
    ProcessData& data = block.prepare(128);
    data.inputParameterChanges = changes.get();
    ASSERT_EQ(instance->processor()->process(data), kResultOk);
    EXPECT_EQ(controllerEvents(block.output().all()),
              (std::vector<Controller>{{0, 1, 1, 0}, {0, 129, 0, 70}, {0, 1, 2, 100}, {0, 1, 3, 100}, {0, 1, 4, 127}}));
}

// A queue that claims far more points than it has: the processor reads a
// bounded number of them and sends what it could read.
TEST_F(ControllerOutputTest, AQueueClaimingBillionsOfPointsIsReadOnlyInPart) {
    auto changes = host::Ref<RawChanges>::adopt(new RawChanges);
    auto queue = host::Ref<RawQueue>::adopt(new RawQueue(mappedId(*mapping, 2, 64), {{3, 1.0}, {9, 0.0}}));
    queue->claimed = 1 << 30;
    changes->queues.push_back(queue);
    ProcessData& data = block.prepare(128);
    data.inputParameterChanges = changes.get();
    ASSERT_EQ(instance->processor()->process(data), kResultOk);
    EXPECT_EQ(controllerEvents(block.output().all()), (std::vector<Controller>{{2, 64, 127, 3}, {2, 64, 0, 9}}));
    EXPECT_LE(queue->reads, 1 << 16);
}

// More controllers changed in one block than the processor takes: the
// first 256 queues leave whole and in order, the rest are left out, and no
// cursor is written past the last.
TEST_F(ControllerOutputTest, ABlockOfMoreQueuesThanTakenSendsTheFirst) {
    host::ProcessBlock many(256, 512, 320, 4);
    std::vector<Controller> in;
    for (int q = 0; q < 300; ++q) in.push_back({q / 100, q % 100, 1 + q % 120, (q * 7) % 256});
    std::vector<Controller> first(in.begin(), in.begin() + 256);
    std::stable_sort(first.begin(), first.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    EXPECT_EQ(play(many, in), first);
}

// Queues whose points interleave irregularly, some at one offset: every
// point leaves in offset order and, at one offset, in the order of the
// queues, with few queues (merged in order as they are) and with more
// than are merged so (first by the earliest, then in order).
TEST_F(ControllerOutputTest, IrregularQueuesLeaveInOffsetAndQueueOrder) {
    for (const int queues : {3, 7, 13}) {
        host::ProcessBlock b(1024, 1024, 64, 64);
        std::mt19937 random(static_cast<unsigned>(queues));
        std::vector<Controller> in;  // queue by queue, each in offset order
        for (int q = 0; q < queues; ++q) {
            std::vector<int> offsets(40);
            for (int& o : offsets) o = static_cast<int>(random() % 96);
            std::sort(offsets.begin(), offsets.end());
            const int control = q < 10 ? 1 + q : 64 + q;  // none of 32-63, which would go last
            for (int i = 0; i < 40; ++i) in.push_back({q % 4, control, (i * 37 + q) % 128, offsets[std::size_t(i)]});
        }
        std::vector<Controller> expected = in;
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
        EXPECT_EQ(play(b, in, 96), expected) << queues << " queues";
    }
}

// Thousands of changes in one block: all leave (the list has room), in
// offset order, each controller's values in the order they came.
TEST_F(ControllerOutputTest, ThousandsOfChangesStayInOrder) {
    host::ProcessBlock big(4096, 8192, 64, 128);
    std::mt19937 random(18);
    std::vector<Controller> in;
    for (int q = 0; q < 40; ++q) {
        std::vector<int> offsets(100);
        for (int& o : offsets) o = static_cast<int>(random() % 4096);
        std::sort(offsets.begin(), offsets.end());
        const int channel = q % 16;
        const int control = q < 32 ? q * 4 : (q % 2 == 0 ? kPitchBend : kAfterTouch);
        for (int i = 0; i < 100; ++i) {
            const int max = control == kPitchBend ? 16383 : 127;
            in.push_back({channel, control, (i * 37 + q) % (max + 1), offsets[static_cast<std::size_t>(i)]});
        }
    }
    const auto out = play(big, in, 4096);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](auto& a, auto& b) { return a.offset < b.offset; }));
    auto byController = [](std::vector<Controller> v) {
        std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) {
            return std::pair(a.channel, a.control) < std::pair(b.channel, b.control);
        });
        return v;
    };
    EXPECT_EQ(byController(out), byController(in));
}

}  // namespace
}  // namespace vl::test
