// The controller's parameters as a validating host checks them: count, the
// info at every index and none past it, unique ids that IMidiMapping hands
// out one to one, hidden and not automatable, defaults reported whatever is
// set, and the value, text and plain conversions.
#include <cmath>
#include <set>

#include "controller/SettingParameters.h"
#include "hosts/common/HostMemoryStream.h"
#include "support/BundleFixture.h"
#include "support/ControllerEvents.h"
#include "vst3/helpers/UString.h"
#include "vst3/vst/IMidiMapping.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Channels count from 0 in calls and from 1 in titles. With the 130 controls below, this makes 16
// × 130 = 2080 parameters.
constexpr int32 kChannels = 16;
constexpr int32 kControls = 130;  // control changes, channel pressure, pitch bend

// Makes a fresh plug-in instance for each test and asks its controller for IMidiMapping, so both
// interfaces the tests use belong to the same object.
class MidiParameterTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        instance = makeInstance();
        ASSERT_TRUE(instance);
        mapping = host::queryRef<IMidiMapping>(instance->controller());
        ASSERT_TRUE(mapping);
    }
    void TearDown() override {
        // Let go in the reverse order of SetUp: the mapping is an interface of the instance's
        // controller, so it goes before the instance, and the instance before what the base
        // fixture holds.
        mapping.reset();
        instance.reset();
        BundleTest::TearDown();
    }

    // Valid only after SetUp has got past its check of `instance`, since the controller pointer is
    // dereferenced without another look.
    IEditController& edit() { return *instance->controller(); }
    // The id a host would get for this pair on bus 0. A refused pair fails the test but doesn't
    // stop it; the caller then goes on with what `id` holds, kNoParamId if nothing was written.
    ParamID idOf(int channel, int control) {
        ParamID id = kNoParamId;
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, static_cast<int16>(channel), static_cast<int16>(control), id),
                  kResultTrue);
        return id;
    }
    // The MIDI parameters among the controller's: every index past the
    // settings' (the others are the processor's read-only outputs, tested
    // with what they report).
    std::vector<ParameterInfo> allInfos() {
        std::vector<ParameterInfo> infos;
        const int32 count = edit().getParameterCount();
        // Relies on the settings taking the first kCount indices. A parameter placed among them
        // would be missed here, and a setting placed after them would be counted as MIDI.
        for (int32 i = SettingParameters::kCount; i < count; ++i) {
            ParameterInfo info{};
            EXPECT_EQ(edit().getParameterInfo(i, info), kResultTrue) << i;
            if ((info.flags & ParameterInfo::kIsReadOnly) == 0) infos.push_back(info);
        }
        return infos;
    }

    std::unique_ptr<host::PluginInstance> instance;
    host::Ref<IMidiMapping> mapping;
};

TEST_F(MidiParameterTest, EveryIndexHasInfoAndNoneBeyond) {
    const auto infos = allInfos();
    // Asserted first, because the loop below would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(infos.size(), static_cast<std::size_t>(kChannels * kControls));
    std::set<ParamID> ids;
    for (const ParameterInfo& info : infos) {
        SCOPED_TRACE(info.id);
        EXPECT_TRUE(ids.insert(info.id).second) << "ids are unique";
        EXPECT_LE(info.id, 0x7FFFFFFFu) << "the plug-in's id range";
        EXPECT_NE(info.title[0], 0);
        EXPECT_NE(info.shortTitle[0], 0);
        // Compared for equality rather than by bit, so an additional flag fails too.
        EXPECT_EQ(info.flags, ParameterInfo::kIsHidden) << "hidden, not automatable, not read-only";
        // The highest value of seven bits, or of fourteen for pitch bend.
        EXPECT_TRUE(info.stepCount == 127 || info.stepCount == 16383) << info.stepCount;
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
        EXPECT_EQ(info.unitId, kRootUnitId);
    }
    ParameterInfo info{};
    // One below the range, the first index past its end, and one far beyond.
    for (int32 index : {-1, edit().getParameterCount(), 1 << 30})
        EXPECT_EQ(edit().getParameterInfo(index, info), kResultFalse) << index;
}

// Each (channel, controller) gets one parameter and each parameter one
// (channel, controller); its title names both.
TEST_F(MidiParameterTest, MappingCoversEveryControllerOnBusZeroOnly) {
    std::set<ParamID> listed;
    for (const ParameterInfo& info : allInfos()) listed.insert(info.id);
    std::set<ParamID> mapped;
    for (int channel = 0; channel < kChannels; ++channel)
        for (int control = 0; control < kControls; ++control) mapped.insert(idOf(channel, control));
    // There are as many pairs as listed parameters, 2080. If two pairs shared an id, some listed
    // id would be left without a pair and the sets would differ, so equality means one to one.
    EXPECT_EQ(mapped, listed);

    // Channel 3 counted from 0, which the title below shows as channel 4.
    const ParamID bend = idOf(3, kPitchBend);
    for (const ParameterInfo& info : allInfos()) {
        if (info.id != bend) continue;
        EXPECT_EQ(utf16ToUtf8(info.title, 128), "MIDI pitch bend, channel 4");
        EXPECT_EQ(info.stepCount, 16383);
    }

    struct Unmapped {
        int32 bus;
        int16 channel;
        int16 control;
    };
    // Each entry has one argument out of range and the others valid: the bus, then the channel,
    // then the control. 130 is the first number past pitch bend, and polyphonic pressure lies
    // beyond it.
    for (const Unmapped& u : {Unmapped{1, 0, 64}, Unmapped{-1, 0, 64}, Unmapped{0, 16, 64}, Unmapped{0, -1, 64},
                              Unmapped{0, 0, 130}, Unmapped{0, 0, kCtrlPolyPressure}, Unmapped{0, 0, -1}}) {
        // A recognisable start value, to show that a refusal leaves the caller's id as it was.
        ParamID id = 12345;
        EXPECT_EQ(mapping->getMidiControllerAssignment(u.bus, u.channel, u.control, id), kResultFalse)
            << u.bus << " " << u.channel << " " << u.control;
        EXPECT_EQ(id, 12345u) << "nothing written";
    }
}

// What a host saves is what the controller reports: always the defaults.
TEST_F(MidiParameterTest, ReportsTheDefaultWhateverIsSet) {
    for (const ParameterInfo& info : allInfos()) {
        EXPECT_EQ(edit().getParamNormalized(info.id), info.defaultNormalizedValue) << info.id;
        // Setting succeeds although the value isn't kept. Two different values are set, so at
        // least one of them differs from the default, whatever that is.
        EXPECT_EQ(edit().setParamNormalized(info.id, 1.0), kResultTrue);
        EXPECT_EQ(edit().setParamNormalized(info.id, 0.25), kResultTrue);
        EXPECT_EQ(edit().getParamNormalized(info.id), info.defaultNormalizedValue) << info.id;
    }
    const ParamID sustain = idOf(0, kCtrlSustainOnOff);
    // Refused rather than clamped. NaN matters here because it compares false with both bounds, so
    // a test for "below 0 or above 1" would let it through.
    for (double bad : {-0.01, 1.01, std::nan(""), static_cast<double>(INFINITY)})
        EXPECT_EQ(edit().setParamNormalized(sustain, bad), kResultFalse) << bad;
    // The id kControls past channel 0's first belongs to no parameter, so ids can't be numbered
    // straight through at 130 a channel. The one after the last channel's pitch bend is free as
    // well.
    const ParamID notParameters[] = {0, 63, 0x4D42FFFF, idOf(0, 0) + kControls, idOf(15, 129) + 1, kNoParamId};
    for (ParamID id : notParameters) {
        EXPECT_EQ(edit().setParamNormalized(id, 0.5), kResultFalse) << id;
        // An unknown id reads as 0.0, because this call has no way to report a failure.
        EXPECT_EQ(edit().getParamNormalized(id), 0.0) << id;
    }
}

// One value in two forms, normalised and as text. The text doubles as the expected plain value, so
// it has to be a whole number that std::stod can read.
struct TextCase {
    int control;
    double normalized;
    const char16_t* text;
};

// Adds the case parameter to the fixture above, so each TextCase runs with an instance of its own.
class MidiParameterTextTest : public MidiParameterTest, public ::testing::WithParamInterface<TextCase> {};

// The MIDI value as a host shows it, read back to the same normalised
// value, and the same as the plain value.
TEST_P(MidiParameterTextTest, ShowsAndReadsTheMidiValue) {
    const TextCase& c = GetParam();
    const ParamID id = idOf(9, c.control);
    String128 text{};
    ASSERT_EQ(edit().getParamStringByValue(id, c.normalized, text), kResultTrue);
    EXPECT_EQ(std::u16string(text), c.text);
    ParamValue back = -1.0;
    ASSERT_EQ(edit().getParamValueByString(id, text, back), kResultTrue);
    // Starting from -1.0, a call that claimed success without writing would fail here. For 64 /
    // 127 the text is "64", which must read back as 64 / 127.
    EXPECT_DOUBLE_EQ(back, c.normalized);
    const double plain = edit().normalizedParamToPlain(id, c.normalized);
    EXPECT_DOUBLE_EQ(plain, std::stod(utf16ToUtf8(c.text, 128)));
    // Closes the circle the other way: 8192 / 16383 becomes 8192.0 as a plain value, and that
    // gives the same normalised value again.
    EXPECT_DOUBLE_EQ(edit().plainParamToNormalized(id, plain), c.normalized);
}

// Both ends and a value inside, for seven and fourteen bits. Pitch bend's 8192 is slightly more
// than half of 16383, so its normalised value isn't exactly 0.5.
INSTANTIATE_TEST_SUITE_P(MidiParameters, MidiParameterTextTest,
                         ::testing::Values(TextCase{64, 0.0, u"0"}, TextCase{64, 1.0, u"127"},
                                           TextCase{1, 64.0 / 127.0, u"64"}, TextCase{kAfterTouch, 5.0 / 127.0, u"5"},
                                           TextCase{kPitchBend, 0.0, u"0"},
                                           TextCase{kPitchBend, 8192.0 / 16383.0, u"8192"},
                                           TextCase{kPitchBend, 1.0, u"16383"}));

TEST_F(MidiParameterTest, RefusesTextsAndValuesThatAreNoMidiValue) {
    const ParamID wheel = idOf(0, 1);
    const ParamID bend = idOf(0, kPitchBend);
    struct Bad {
        ParamID id;
        const char16_t* text;
    };
    // Most of these fail as numbers, being blank, signed, fractional, with a letter, or one past
    // the highest value. "0000001" would be 1 and is refused all the same, for its length. The
    // last has a valid text but an id that is no parameter.
    for (const Bad& b : {Bad{wheel, u""}, Bad{wheel, u"  "}, Bad{wheel, u"128"}, Bad{wheel, u"-1"}, Bad{wheel, u"1.5"},
                         Bad{wheel, u"12a"}, Bad{wheel, u"0000001"}, Bad{bend, u"16384"}, Bad{0, u"1"}}) {
        // The call takes a pointer to non-const characters, so the literal is copied into a string
        // that may be written to.
        std::u16string copy(b.text);
        ParamValue value = 0.75;
        EXPECT_NE(edit().getParamValueByString(b.id, copy.data(), value), kResultTrue) << utf16ToUtf8(b.text, 128);
        EXPECT_EQ(value, 0.75) << "nothing written";
    }
    // Spaces around a number are accepted, though spaces alone were refused above.
    std::u16string spaced(u" 100 ");
    ParamValue value = 0.0;
    EXPECT_EQ(edit().getParamValueByString(wheel, spaced.data(), value), kResultTrue);
    EXPECT_DOUBLE_EQ(value, 100.0 / 127.0);

    String128 text{};
    for (double bad : {-0.5, 1.5, std::nan("")})
        EXPECT_EQ(edit().getParamStringByValue(wheel, bad, text), kResultFalse) << bad;
    EXPECT_EQ(edit().getParamValueByString(wheel, nullptr, value), kResultFalse);
}

// Neither side saves what the parameters were set to or what went through
// them: the states are those of an untouched instance.
TEST_F(MidiParameterTest, ValuesAreNotSavedInEitherState) {
    // Returns the result code with the bytes, so the comparisons at the end also notice a save
    // that starts to fail. It is generic because the component and the controller are different
    // types that both have getState().
    auto save = [](auto& side) {
        auto stream = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream);
        const tresult result = side.getState(stream.get());
        return std::pair(result, stream->bytes());
    };
    // Both states are taken before anything is set or processed, as the reference for the end of
    // the test.
    const auto component = save(*instance->component());
    const auto controller = save(edit());

    for (const ParameterInfo& info : allInfos()) edit().setParamNormalized(info.id, 0.75);
    ASSERT_TRUE(instance->startProcessing(48000.0, 256));
    host::ProcessBlock block(256, 512, 256, 4);
    std::vector<Controller> moved;
    for (int channel = 0; channel < kChannels; ++channel)
        for (int control : {1, 7, 64, int{kAfterTouch}, int{kPitchBend}})
            moved.push_back({channel, control, 100, channel});
    addControllers(*mapping, block.parameters(), moved);
    ASSERT_EQ(block.process(*instance->processor(), 256), kResultOk);
    // Shows that the values really passed through the processor. Without this, equal states below
    // could simply mean that nothing had arrived.
    ASSERT_EQ(controllerEvents(block.output().all()).size(), moved.size());

    EXPECT_EQ(save(*instance->component()), component);
    EXPECT_EQ(save(edit()), controller);
}

}  // namespace
}  // namespace vl::test
