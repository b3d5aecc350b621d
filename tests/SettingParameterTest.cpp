// The settings as a host sees them through its parameters: what each one
// reports, its values and texts, the model following the host, the host
// following the model, and the sound following an automated change from
// its sample offset on.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "chords/KeyTableBuilder.h"
#include "controller/SettingParameters.h"
#include "controller/VSTController.h"
#include "support/BundleFixture.h"
#include "support/ControllerEvents.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"
#include "support/RecordingComponentHandler.h"
#include "support/StateStreams.h"
#include "vst3/helpers/UString.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr ParamID kScale = 1, kTranspose = 2, kOctave = 3, kVoicing = 4, kKeys = 5, kStrum = 6, kDirection = 7,
                  kHumanize = 8, kLowest = 9, kHighest = 10, kFollow = 11;

class SettingParameterTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        instance = makeInstance();
        ASSERT_TRUE(instance);
        controller = pluginObject<VSTController>(instance->controller());
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        instance.reset();
        BundleTest::TearDown();
    }

    IEditController& edit() { return *instance->controller(); }
    ChoiceModel& model() { return controller->getChoices(); }
    std::string text(ParamID id, double value) {
        String128 s{};
        EXPECT_EQ(edit().getParamStringByValue(id, value, s), kResultTrue) << id << " " << value;
        return utf16ToUtf8(s, 128);
    }
    tresult valueOf(ParamID id, const std::string& typed, double& value) {
        String128 s{};
        utf8ToUtf16(typed.c_str(), s, 128);
        return edit().getParamValueByString(id, s, value);
    }

    std::unique_ptr<host::PluginInstance> instance;
    VSTController* controller = nullptr;
};

// Each parameter as a host lists it, and every step's text read back to the step.
TEST_F(SettingParameterTest, EveryParameterReportsItselfAndEveryStepReadsBack) {
    struct Expected {
        ParamID id;
        std::string titleWord;
        std::string unit;
        int32 steps;
        bool list;
        std::vector<std::string> someTexts;  // from step 0
    };
    const std::vector<Expected> expected{
        {kScale, "Scale", "", 3, true, {"Major", "Natural Minor", "Harmonic Minor", "Melodic Minor"}},
        {kTranspose, "Transpose", "", 11, true, {"C", "Db", "D"}},
        {kOctave, "Octave", "oct", 10, false, {"-5", "-4"}},
        {kVoicing, "Voicing", "", 6, true, {"Off", "Last Up", "Alt Up", "Drop 2", "Drop 3", "Wide", "Lead"}},
        {kKeys, "Keyboard", "", 2, true, {"Off", "Chords", "Saved"}},
        {kStrum, "Strum", "ms", 20, false, {"0", "5", "10"}},
        {kDirection, "Strum", "", 3, true, {"Up", "Down", "Alternate", "Random"}},
        {kHumanize, "Humanize", "ms", 6, false, {"0", "5"}},
        {kLowest, "Lowest", "", 127, false, {"0", "1"}},
        {kHighest, "Highest", "", 127, false, {"0", "1"}},
        {kFollow, "Follow", "", 1, true, {"Off", "On"}},
    };
    const ChoiceState defaults = defaultChoices(model().scaleShapes());
    ASSERT_GE(edit().getParameterCount(), static_cast<int32>(expected.size()));
    for (int32 index = 0; index < static_cast<int32>(expected.size()); ++index) {
        const Expected& e = expected[static_cast<std::size_t>(index)];
        SCOPED_TRACE(e.titleWord + " " + std::to_string(e.id));
        ParameterInfo info{};
        ASSERT_EQ(edit().getParameterInfo(index, info), kResultTrue);
        EXPECT_EQ(info.id, e.id) << "ids in index order, fixed";
        EXPECT_EQ(utf16ToUtf8(info.title, 128).rfind(e.titleWord, 0), 0u) << utf16ToUtf8(info.title, 128);
        EXPECT_NE(info.shortTitle[0], 0);
        EXPECT_EQ(utf16ToUtf8(info.units, 128), e.unit);
        EXPECT_EQ(info.stepCount, e.steps);
        EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | (e.list ? ParameterInfo::kIsList : 0));
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue,
                         SettingParameters::valueIn(defaults, static_cast<Setting>(index)));
        EXPECT_DOUBLE_EQ(edit().getParamNormalized(e.id), info.defaultNormalizedValue)
            << "a fresh model is the default";

        std::set<std::string> texts;
        for (int32 k = 0; k <= e.steps; ++k) {
            const double value = static_cast<double>(k) / e.steps;
            const std::string shown = text(e.id, value);
            if (k < static_cast<int32>(e.someTexts.size())) {
                EXPECT_EQ(shown, e.someTexts[static_cast<std::size_t>(k)]);
            }
            EXPECT_TRUE(texts.insert(shown).second) << "each step its own text: " << shown;
            double back = -1.0;
            ASSERT_EQ(valueOf(e.id, shown, back), kResultTrue) << shown;
            EXPECT_DOUBLE_EQ(back, value) << shown;
            EXPECT_DOUBLE_EQ(edit().plainParamToNormalized(e.id, edit().normalizedParamToPlain(e.id, value)), value);
            // Halfway to the next step is still this one, just short of it.
            if (k < e.steps) {
                EXPECT_EQ(text(e.id, value + 0.49 / e.steps), shown);
            }
        }
        String128 s{};
        for (double bad : {-0.01, 1.01, std::nan("")})
            EXPECT_EQ(edit().getParamStringByValue(e.id, bad, s), kResultFalse) << bad;
    }
}

TEST_F(SettingParameterTest, TextsAreReadAsAPersonTypesThem) {
    struct Case {
        ParamID id;
        std::string typed;
        double value;  // -1: refused
    };
    const std::vector<Case> cases{
        {kTranspose, "c#", 1.0 / 11}, {kTranspose, " eb ", 3.0 / 11}, {kTranspose, "H", -1},
        {kOctave, "+3", 8.0 / 10},    {kOctave, "3 oct", 8.0 / 10},   {kOctave, "6", -1},
        {kStrum, "37", 7.0 / 20},     {kStrum, "40 ms", 8.0 / 20},    {kStrum, "101", -1},
        {kStrum, "fast", -1},         {kVoicing, "drop 3", 4.0 / 6},  {kVoicing, "4", -1},
        {kKeys, "SAVED", 1.0},        {kScale, "melodic minor", 1.0}, {kHighest, "", -1},
        {kLowest, "127", 1.0},
    };
    for (const Case& c : cases) {
        double value = -1.0;
        const tresult result = valueOf(c.id, c.typed, value);
        if (c.value < 0) {
            EXPECT_EQ(result, kResultFalse) << c.id << " '" << c.typed << "'";
            continue;
        }
        EXPECT_EQ(result, kResultTrue) << c.id << " '" << c.typed << "'";
        EXPECT_DOUBLE_EQ(value, c.value) << c.id << " '" << c.typed << "'";
    }
}

// The host's value goes into the model and comes back from it; nothing
// goes back to the host as an edit.
TEST_F(SettingParameterTest, TheHostsValueIsTheModelsChoice) {
    auto handler = host::Ref<RecordingComponentHandler>::adopt(new RecordingComponentHandler);
    ASSERT_EQ(edit().setComponentHandler(handler.get()), kResultTrue);
    struct Case {
        ParamID id;
        double value;
        std::function<int(const ChoiceState&)> field;
        int plain;
    };
    const std::vector<Case> cases{
        {kScale, 2.0 / 3, [](const ChoiceState& c) { return c.scale; }, 2},
        {kTranspose, 5.0 / 11, [](const ChoiceState& c) { return c.transpose; }, 5},
        {kOctave, 0.0, [](const ChoiceState& c) { return c.octave; }, -5},
        {kVoicing, 1.0, [](const ChoiceState& c) { return c.voicing; }, 6},
        {kKeys, 0.5, [](const ChoiceState& c) { return c.keyboardMode; }, 1},
        {kStrum, 0.5, [](const ChoiceState& c) { return c.strumMs; }, 50},
        {kDirection, 1.0 / 3, [](const ChoiceState& c) { return c.strumDirection; }, 1},
        {kHumanize, 1.0, [](const ChoiceState& c) { return c.humanizeMs; }, 30},
        {kLowest, 10.0 / 127, [](const ChoiceState& c) { return c.velocityMin; }, 10},
        {kHighest, 100.0 / 127, [](const ChoiceState& c) { return c.velocityMax; }, 100},
        {kFollow, 1.0, [](const ChoiceState& c) { return c.follow ? 1 : 0; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(edit().setParamNormalized(c.id, c.value), kResultTrue);
        EXPECT_EQ(c.field(model().state()), c.plain);
        EXPECT_DOUBLE_EQ(edit().getParamNormalized(c.id), c.value);
    }
    EXPECT_EQ(controller->getContext().getConfig().scaleIndex, 2) << "the editor's configuration follows the scale";

    // A bound moved past the other takes it along; the other reports it.
    EXPECT_EQ(edit().setParamNormalized(kLowest, 120.0 / 127), kResultTrue);
    EXPECT_EQ(model().state().velocityMax, 120);
    EXPECT_EQ(edit().setParamNormalized(kHighest, 5.0 / 127), kResultTrue);
    EXPECT_EQ(model().state().velocityMin, 5);
    EXPECT_DOUBLE_EQ(edit().getParamNormalized(kLowest), 5.0 / 127);

    // A host sends every value again after a load: the scale it has keeps its blocks.
    ASSERT_TRUE(model().setInversion(3, 2));
    handler->calls.clear();  // the user's change, marked dirty
    EXPECT_EQ(edit().setParamNormalized(kScale, 2.0 / 3), kResultTrue);
    EXPECT_EQ(model().block(3).inversion, 2);

    const std::uint64_t revision = model().revision();
    for (double bad : {-0.01, 1.01, std::nan("")}) EXPECT_EQ(edit().setParamNormalized(kOctave, bad), kResultFalse);
    EXPECT_EQ(model().revision(), revision) << "a refused value changes nothing";
    EXPECT_TRUE(handler->calls.empty()) << "the host's own changes are not reported back to it";
    edit().setComponentHandler(nullptr);
}

// The editor's changes (the model's, as its keys make them) reach the host
// as edits, and everything else as a mark that the project changed.
TEST_F(SettingParameterTest, TheUsersChangesReachTheHost) {
    using Call = RecordingComponentHandler::Call;
    auto handler = host::Ref<RecordingComponentHandler>::adopt(new RecordingComponentHandler);
    ASSERT_EQ(edit().setComponentHandler(handler.get()), kResultTrue);
    ASSERT_TRUE(model().stepTranspose(-1));  // C down to B an octave lower: two parameters
    EXPECT_EQ(handler->calls, (std::vector<Call>{{"begin", kTranspose},
                                                 {"perform", kTranspose, 1.0},
                                                 {"end", kTranspose},
                                                 {"begin", kOctave},
                                                 {"perform", kOctave, 4.0 / 10},
                                                 {"end", kOctave}}));
    handler->calls.clear();
    ASSERT_TRUE(model().setVelocityRange(63, 70));
    EXPECT_EQ(handler->calls.size(), 3u) << "only the bound that changed";

    handler->calls.clear();
    ASSERT_TRUE(model().setInversion(0, 2));
    ASSERT_TRUE(model().addSavedChord("x", {}));
    EXPECT_EQ(handler->calls, (std::vector<Call>{{"dirty", 0, 1.0}})) << "once until the project is saved";
    (void)savedState(edit());
    handler->calls.clear();
    ASSERT_TRUE(model().setCamera({10.0f, 0.0f, 1.0f, false}));
    EXPECT_EQ(handler->calls, (std::vector<Call>{{"dirty", 0, 1.0}}));

    // A host without IComponentHandler2 still gets the edits.
    auto plain = host::Ref<RecordingComponentHandler>::adopt(new RecordingComponentHandler(false));
    ASSERT_EQ(edit().setComponentHandler(plain.get()), kResultTrue);
    ASSERT_TRUE(model().setOrder(3));
    ASSERT_TRUE(model().setStrumMs(10));
    EXPECT_EQ(plain->calls, (std::vector<Call>{{"begin", kStrum}, {"perform", kStrum, 2.0 / 20}, {"end", kStrum}}));
    edit().setComponentHandler(nullptr);
}

// A host that hands each edit straight back through setParamNormalized,
// inside performEdit: the user's change stands, each parameter is reported
// once, and the keys play it.
TEST_F(SettingParameterTest, AnEditHandedStraightBackStandsAsTheUserMadeIt) {
    using Call = RecordingComponentHandler::Call;
    auto handler = host::Ref<RecordingComponentHandler>::adopt(new RecordingComponentHandler);
    handler->onPerform = [this](ParamID id, ParamValue value) {
        EXPECT_EQ(edit().setParamNormalized(id, value), kResultTrue) << id;
    };
    ASSERT_EQ(edit().setComponentHandler(handler.get()), kResultTrue);
    ASSERT_TRUE(instance->startProcessing(48000.0, 256));
    ASSERT_TRUE(model().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    ASSERT_TRUE(controller->getContext().selectScale(1));
    ASSERT_TRUE(model().stepTranspose(-1));
    ASSERT_TRUE(model().setVelocityRange(100, 110));
    const ChoiceState made = model().state();
    EXPECT_EQ(made.scale, 1);
    EXPECT_EQ(made.transpose, 11);
    EXPECT_EQ(made.octave, -1);
    EXPECT_EQ(made.velocityMin, 100);
    EXPECT_EQ(made.velocityMax, 110);
    std::vector<ParamID> performed;
    for (const Call& c : handler->calls)
        if (c.what == "perform") performed.push_back(c.id);
    EXPECT_EQ(performed, (std::vector<ParamID>{kKeys, kScale, kTranspose, kOctave, kLowest, kHighest}));

    host::ProcessBlock block(256, 64, 16, 16);
    Event key = keyEvent(true, 62, 10);
    block.input().addEvent(key);
    ASSERT_EQ(block.process(*instance->processor(), 256), kResultOk);
    const KeyTable table = buildKeyTable(made, controller->getContext().getConfig());
    std::vector<int> expected(table.keys[62].pitches.begin(), table.keys[62].pitches.begin() + table.keys[62].count);
    std::vector<int> pitches;
    for (const NoteEvent& e : noteEvents(block.output().all())) pitches.push_back(e.pitch);
    std::sort(expected.begin(), expected.end());
    std::sort(pitches.begin(), pitches.end());
    EXPECT_EQ(pitches, expected);
    edit().setComponentHandler(nullptr);
}

// After a restore every parameter reports the restored choice, and the host
// is asked to read them again; a refused stream changes nothing and asks
// nothing. A stream written before the parameters existed is one of these.
TEST_F(SettingParameterTest, ARestoreBringsTheParametersAndTellsTheHost) {
    auto other = makeInstance();
    ASSERT_TRUE(other);
    auto* source = pluginObject<VSTController>(other->controller());
    changeEverything(source->getChoices());
    const Bytes saved = savedState(*other->controller());
    nlohmann::json fields = fieldsOf(saved);
    fields.erase("strum");
    fields.erase("humanizeMs");
    const Bytes older = streamOf(fields.dump(), 2);

    auto handler = host::Ref<RecordingComponentHandler>::adopt(new RecordingComponentHandler);
    ASSERT_EQ(edit().setComponentHandler(handler.get()), kResultTrue);
    for (const Bytes* stream : {&saved, &older}) {
        for (StateEntry entry : {StateEntry::kControllerSetComponentState, StateEntry::kControllerSetState}) {
            SCOPED_TRACE(entryName(entry));
            handler->calls.clear();
            ASSERT_EQ(restore(*instance->component(), edit(), entry, *stream), kResultOk);
            const ChoiceState& restored = model().state();
            for (int32 i = 0; i < SettingParameters::kCount; ++i)
                EXPECT_DOUBLE_EQ(edit().getParamNormalized(settingId(static_cast<Setting>(i))),
                                 SettingParameters::valueIn(restored, static_cast<Setting>(i)));
            EXPECT_DOUBLE_EQ(edit().getParamNormalized(kScale), 2.0 / 3);
            EXPECT_DOUBLE_EQ(edit().getParamNormalized(kStrum), stream == &saved ? 35.0 / 100 : 0.0);
            EXPECT_EQ(handler->calls, (std::vector<RecordingComponentHandler::Call>{
                                          {"restart", 0, static_cast<double>(kParamValuesChanged)}}));
        }
    }
    handler->calls.clear();
    const Bytes broken(saved.begin(), saved.end() - 3);
    EXPECT_EQ(restore(*instance->component(), edit(), StateEntry::kControllerSetState, broken), kResultFalse);
    EXPECT_TRUE(handler->calls.empty());
    edit().setComponentHandler(nullptr);
}

// Keys and automated changes on one timeline, played through the processor
// alone (the controller hears nothing of the changes) in blocks of a size.
class AutomationTest : public SettingParameterTest, public ::testing::WithParamInterface<int> {
protected:
    struct Point {
        int at;  // samples from the start
        ParamID id = 0;
        double value = 0.0;
        int pitch = -1;  // a key pressed, not a change
        bool lift = false;
    };
    // The note events, each as (on, pitch, sample from the start); the
    // controllers sent into `controllers`, where given.
    std::vector<std::tuple<bool, int, int>> play(const std::vector<Point>& points, int length,
                                                 std::vector<Controller>* controllers = nullptr) {
        const int size = GetParam();
        host::ProcessBlock block(size, 64, 16, 16);
        std::vector<std::tuple<bool, int, int>> heard;
        for (int start = 0; start < length; start += size) {
            block.input().clear();
            block.parameters().clear();
            for (const Point& p : points) {
                if (p.at < start || p.at >= start + size) continue;
                if (p.pitch < 0)
                    block.parameters().add(p.id, p.at - start, p.value);
                else {
                    Event e = keyEvent(!p.lift, p.pitch, p.at - start);
                    block.input().addEvent(e);
                }
            }
            EXPECT_EQ(block.process(*instance->processor(), size), kResultOk);
            for (const NoteEvent& e : noteEvents(block.output().all()))
                heard.emplace_back(e.on, e.pitch, start + e.sampleOffset);
            if (controllers != nullptr)
                for (Controller c : controllerEvents(block.output().all())) {
                    c.offset += start;
                    controllers->push_back(c);
                }
        }
        return heard;
    }
    // What a key plays under the model's choices with one setting changed,
    // as the editor builds it on a context of its own.
    std::vector<int> chordOf(int key, ParamID id, double value) {
        VSTStateContext context;
        context.getChoices().replace(model().state());
        context.selectScale(model().state().scale);
        Setting s = Setting::scale;
        EXPECT_TRUE(SettingParameters::find(id, s));
        EXPECT_TRUE(SettingParameters::apply(context, s, value));
        const KeyTable table = buildKeyTable(context.getChoices().state(), context.getConfig());
        const KeyChord& chord = table.keys[static_cast<std::size_t>(key)];
        if (table.mode == KeyboardMode::off || !chord.mapped) return {key};  // it passes through
        return {chord.pitches.begin(), chord.pitches.begin() + chord.count};
    }
    static std::vector<int> onsAt(const std::vector<std::tuple<bool, int, int>>& heard, int at) {
        std::vector<int> pitches;
        for (const auto& [on, pitch, when] : heard)
            if (on && when == at) pitches.push_back(pitch);
        return pitches;
    }
};

// A key at 200 after a change at 100 plays under the new value, a key at
// 50 under the old, whatever the block size.
TEST_P(AutomationTest, AKeyAfterAChangePlaysTheNewChoice) {
    ASSERT_TRUE(instance->startProcessing(48000.0, GetParam()));
    struct Case {
        ParamID id;
        double value;
    };
    for (const Case& c : {Case{kScale, 2.0 / 3}, Case{kTranspose, 2.0 / 11}, Case{kOctave, 3.0 / 10},
                          Case{kVoicing, 3.0 / 6}, Case{kKeys, 1.0}}) {
        SCOPED_TRACE("parameter " + std::to_string(c.id));
        // Each case from the same start: chords mode on the default choices.
        ASSERT_EQ(restore(*instance->component(), edit(), StateEntry::kComponentSetState,
                          encodeState(defaultChoices(model().scaleShapes()))),
                  kResultOk);
        model().replace(defaultChoices(model().scaleShapes()));
        ASSERT_TRUE(model().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
        (void)play({}, 64);  // the restore's release
        const std::vector<int> before = chordOf(62, c.id, edit().getParamNormalized(c.id));
        const std::vector<int> after = chordOf(64, c.id, c.value);
        const auto heard = play(
            {{50, 0, 0, 62}, {100, c.id, c.value}, {200, 0, 0, 64}, {300, 0, 0, 62, true}, {300, 0, 0, 64, true}}, 400);
        auto sorted = [](std::vector<int> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(onsAt(heard, 50)), sorted(before));
        EXPECT_EQ(sorted(onsAt(heard, 200)), sorted(after));
        EXPECT_NE(sorted(before), sorted(chordOf(62, c.id, c.value))) << "the case shows a change";
        if (c.id == kKeys) {
            std::vector<int> ended;
            for (const auto& [on, pitch, when] : heard)
                if (!on && when == 100) ended.push_back(pitch);
            EXPECT_EQ(sorted(ended), sorted(before)) << "the mode's change releases the key's chord where it comes";
        }
        // Nothing is left sounding.
        std::map<int, int> sounding;
        for (const auto& [on, pitch, when] : heard) sounding[pitch] += on ? 1 : -1;
        for (const auto& [pitch, count] : sounding) EXPECT_EQ(count, 0) << pitch;
        EXPECT_EQ(model().state().keyboardMode, 1) << "the controller was not told";
    }
}

// A strum set at 100 strums the chord of a key at 200 (D minor, sharing no
// pitch with the C major still sounding), not of a key at 50.
TEST_P(AutomationTest, AStrumSetAtAnOffsetStrumsTheChordsAfterIt) {
    ASSERT_TRUE(instance->startProcessing(48000.0, GetParam()));
    ASSERT_TRUE(model().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    const auto heard = play({{50, 0, 0, 60}, {100, kStrum, 0.2}, {200, 0, 0, 62}}, 2400);
    EXPECT_EQ(onsAt(heard, 50).size(), 3u);
    for (int note = 0; note < 3; ++note) EXPECT_EQ(onsAt(heard, 200 + 960 * note).size(), 1u) << "20 ms at 48 kHz";
}

// The settings and the MIDI controllers share a block's changes: a strum
// set between two controllers' queues strums the key after it, and both
// controllers leave at their offsets.
TEST_P(AutomationTest, ASettingAmongControllersIsFollowedAndTheControllersLeave) {
    ASSERT_TRUE(instance->startProcessing(48000.0, GetParam()));
    ASSERT_TRUE(model().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    auto mapping = host::queryRef<IMidiMapping>(instance->controller());
    ASSERT_TRUE(mapping);
    const Controller wheel{0, 1, 5, 10}, bend{3, kPitchBend, 12288, 150};
    std::vector<Controller> sent;
    const auto heard = play({{wheel.offset, mappedId(*mapping, 0, 1), normalizedOf(wheel)},
                             {100, kStrum, 0.2},
                             {bend.offset, mappedId(*mapping, 3, kPitchBend), normalizedOf(bend)},
                             {200, 0, 0, 62}},
                            2400, &sent);
    for (int note = 0; note < 3; ++note) EXPECT_EQ(onsAt(heard, 200 + 960 * note).size(), 1u) << "20 ms at 48 kHz";
    EXPECT_EQ(sent, (std::vector<Controller>{wheel, bend}));
}

// Keys held while every setting that shapes them is automated: a key's
// release ends exactly what its press started, a change of mode ends what
// the keys hold where it comes, and no note-off names a note not sounding.
TEST_P(AutomationTest, AHeldKeyEndsWhatItStartedWhateverChangedMeanwhile) {
    ASSERT_TRUE(instance->startProcessing(48000.0, GetParam()));
    ASSERT_TRUE(model().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    (void)play({}, 64);
    const double lead = static_cast<double>(kVoicingModeLead) / (kVoicingModeCount - 1);
    const auto heard = play({{10, 0, 0, 60},
                             {20, kTranspose, 3.0 / 11},
                             {30, 0, 0, 62},
                             {40, kOctave, 7.0 / 10},
                             {50, kScale, 1.0 / 3},
                             {60, kVoicing, lead},
                             {70, 0, 0, 60, true},
                             {80, kKeys, 0.0},
                             {90, 0, 0, 64},
                             {100, kKeys, 0.5},
                             {110, 0, 0, 62, true},
                             {120, 0, 0, 64, true},
                             {130, 0, 0, 65},
                             {140, kScale, 2.0 / 3},
                             {150, kKeys, 1.0},
                             {160, 0, 0, 65, true}},
                            200);
    std::map<int, int> sounding;
    std::vector<int> startedAt10, endedAt70;
    for (const auto& [on, pitch, when] : heard) {
        if (on && when == 10) startedAt10.push_back(pitch);
        if (!on && when == 70) endedAt70.push_back(pitch);
        if (!on) {
            EXPECT_GT(sounding[pitch], 0) << "a note-off of " << pitch << " at " << when << " ends nothing";
        }
        sounding[pitch] += on ? 1 : -1;
    }
    std::sort(startedAt10.begin(), startedAt10.end());
    std::sort(endedAt70.begin(), endedAt70.end());
    EXPECT_FALSE(startedAt10.empty());
    EXPECT_EQ(endedAt70, startedAt10);
    for (const auto& [pitch, count] : sounding) EXPECT_EQ(count, 0) << pitch;
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, AutomationTest, ::testing::Values(1, 64, 4096));

// A value the host automates in the processor stays while the user changes
// something else in the editor: the controller sends only what changed.
TEST_F(SettingParameterTest, AnAutomatedValueOutlastsAnotherChangeInTheEditor) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 256));
    ASSERT_TRUE(model().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    host::ProcessBlock block(256, 64, 16, 16);
    block.parameters().add(kTranspose, 0, 7.0 / 11);
    ASSERT_EQ(block.process(*instance->processor(), 256), kResultOk);
    block.parameters().clear();
    ASSERT_TRUE(model().setStrumDirection(2));
    ASSERT_TRUE(model().setInversion(5, 1));
    Event key = keyEvent(true, 60, 10);
    block.input().addEvent(key);
    ASSERT_EQ(block.process(*instance->processor(), 256), kResultOk);
    VSTStateContext context;
    context.getChoices().replace(model().state());
    context.getChoices().setTranspose(7);
    const KeyTable table = buildKeyTable(context.getChoices().state(), context.getConfig());
    std::vector<int> expected(table.keys[60].pitches.begin(), table.keys[60].pitches.begin() + table.keys[60].count);
    std::vector<int> pitches;
    for (const NoteEvent& e : noteEvents(block.output().all())) pitches.push_back(e.pitch);
    std::sort(expected.begin(), expected.end());
    std::sort(pitches.begin(), pitches.end());
    EXPECT_EQ(pitches, expected) << "transposed to G, with the block's new inversion";
}

// Follow mode automated: off at an offset ends the progression's chord
// there; on again, it plays from the next block.
TEST_F(SettingParameterTest, FollowAutomatedOffEndsTheProgressionsChordAtItsOffset) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 256));
    ASSERT_TRUE(model().addSavedChord("c", {note(60), note(64)}));
    ASSERT_TRUE(model().setFollow(true));
    host::ProcessBlock block(256, 64, 16, 16);
    ProcessContext& context = block.context();
    context.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    context.tempo = 120.0;
    context.projectTimeMusic = 0.0;
    const auto run = [&](double follow, int offset) {
        block.parameters().clear();
        if (follow >= 0) block.parameters().add(kFollow, offset, follow);
        EXPECT_EQ(block.process(*instance->processor(), 256), kResultOk);
        context.projectTimeMusic += 256 * context.tempo / 60.0 / 48000.0;
        std::vector<std::tuple<bool, int, int>> heard;
        for (const NoteEvent& e : noteEvents(block.output().all())) heard.emplace_back(e.on, e.pitch, e.sampleOffset);
        std::sort(heard.begin(), heard.end());
        return heard;
    };
    using Heard = std::vector<std::tuple<bool, int, int>>;
    EXPECT_EQ(run(-1, 0), (Heard{{true, 60, 0}, {true, 64, 0}}));
    EXPECT_EQ(run(0.0, 100), (Heard{{false, 60, 100}, {false, 64, 100}}));
    EXPECT_EQ(run(-1, 0), Heard{});
    EXPECT_EQ(run(1.0, 0), (Heard{{true, 60, 0}, {true, 64, 0}}));
    EXPECT_TRUE(model().state().follow) << "the controller was not told";
}

// A host's queue as it hands it over, readable or not, its count its own.
struct RawQueue final : host::HostObject<IParamValueQueue> {
    RawQueue(ParamID id, std::vector<std::pair<int32, double>> points, int32 claimed)
        : id(id), points(std::move(points)), claimed(claimed) {}
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return claimed; }
    tresult getPoint(int32 index, int32& offset, ParamValue& value) override {
        ++reads;
        if (index < 0 || static_cast<std::size_t>(index) >= points.size()) return kResultFalse;
        offset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return kResultOk;
    }
    tresult addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
    ParamID id;
    std::vector<std::pair<int32, double>> points;
    int32 claimed;
    long reads = 0;
};

struct RawChanges final : host::HostObject<IParameterChanges> {
    int32 getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* getParameterData(int32 index) override {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<std::size_t>(index)].get() : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID&, int32&) override { return nullptr; }
    void add(ParamID id, std::vector<std::pair<int32, double>> points, int32 claimed = -1) {
        const auto count = claimed >= 0 ? claimed : static_cast<int32>(points.size());
        queues.push_back(host::Ref<RawQueue>::adopt(new RawQueue(id, std::move(points), count)));
    }
    std::vector<host::Ref<RawQueue>> queues;
};

// What a host gets wrong in a block's changes changes no setting: a value
// that is NaN or outside 0..1, an id no setting has, a queue claiming far
// more points than it holds (read in part, the block on time). The values
// it does hold count, also from points out of order.
TEST_F(SettingParameterTest, AHostsStrayPointsChangeNoSetting) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 256));
    ASSERT_TRUE(model().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    host::ProcessBlock block(256, 64, 16, 16);
    ASSERT_EQ(block.process(*instance->processor(), 256), kResultOk);  // the key chords arrive
    auto changes = host::Ref<RawChanges>::adopt(new RawChanges);
    changes->add(kScale, {{10, std::nan("")}, {20, 1.5}});
    changes->add(kOctave, {{10, -0.25}, {20, std::numeric_limits<double>::infinity()}});
    changes->add(kVoicing, {{10, -std::numeric_limits<double>::infinity()}});
    changes->add(0x4F550000, {{10, 1.0}});
    changes->add(64, {{10, 1.0}});
    changes->add(kTranspose, {{30, 2.0 / 11}, {5, 4.0 / 11}}, 1 << 30);
    Event key = keyEvent(true, 60, 100);
    block.input().addEvent(key);
    ProcessData& data = block.prepare(256);
    data.inputParameterChanges = changes.get();
    ASSERT_EQ(instance->processor()->process(data), kResultOk);
    EXPECT_LE(changes->queues.back()->reads, 1 << 16);

    VSTStateContext context;
    context.getChoices().replace(model().state());
    context.getChoices().setTranspose(4);  // the last point, read at 30 as its offset cannot go back
    const KeyTable table = buildKeyTable(context.getChoices().state(), context.getConfig());
    std::vector<int> expected(table.keys[60].pitches.begin(), table.keys[60].pitches.begin() + table.keys[60].count);
    std::vector<int> pitches;
    for (const NoteEvent& e : noteEvents(block.output().all()))
        if (e.on) pitches.push_back(e.pitch);
    std::sort(expected.begin(), expected.end());
    std::sort(pitches.begin(), pitches.end());
    EXPECT_EQ(pitches, expected) << "in the model's scale, octave and voicing, transposed to E";
}

}  // namespace
}  // namespace vl::test
