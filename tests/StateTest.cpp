// The user's choices saved with the host's project and restored, as a host
// does it: both halves' states through host streams, in the host's order.
#include <random>

#include "choices/StateCodec.h"
#include "controller/VSTController.h"
#include "processor/VSTProcessor.h"
#include "support/BundleFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"
#include "support/StateStreams.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Saves the plug-in's choices from one running instance and restores them into another, through
// the calls a host makes on component and controller. The usual path is: change the model of the
// first instance, take bytes from either half, pass them as they are or altered to the second,
// then compare models and saved bytes. The two halves must stay in agreement, so many tests
// restore one and read the other. Refusals are checked against a state that was already changed,
// since falling back to the defaults would also be a change. The instances must be released before
// the base fixture is torn down.
class StateTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        first = makeInstance();
        second = makeInstance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // both pointers without a check of their own. TearDown still runs, and resetting an empty
        // pointer does nothing.
        ASSERT_TRUE(first && second);
    }
    // The reverse of SetUp: the instances go first and the base last, because makeInstance() comes
    // from the base fixture.
    void TearDown() override {
        first.reset();
        second.reset();
        BundleTest::TearDown();
    }

    // Reaches past the host's interfaces to the live model inside the controller. It is a
    // reference, so a setter called on it changes the instance itself, and a state read from it
    // has to be copied if it is to be compared after a later change.
    static ChoiceModel& model(host::PluginInstance& instance) {
        return pluginObject<VSTController>(instance.controller())->getChoices();
    }
    static Bytes componentState(host::PluginInstance& instance) { return savedState(*instance.component()); }
    static Bytes controllerState(host::PluginInstance& instance) { return savedState(*instance.controller()); }
    // The entry picks which of the three restoring calls is made; both halves are handed over so
    // that a loop can go through the entries without a branch.
    static tresult restoreInto(host::PluginInstance& instance, StateEntry entry, const Bytes& bytes) {
        return restore(*instance.component(), *instance.controller(), entry, bytes);
    }

    std::unique_ptr<host::PluginInstance> first;
    std::unique_ptr<host::PluginInstance> second;
};

// Comparing with the second instance as well shows that the bytes depend on the choices alone and
// on nothing that differs from one instance to the next.
TEST_F(StateTest, AFreshInstanceSavesTheSameStateOnBothSidesAndTakesItBack) {
    const Bytes component = componentState(*first);
    EXPECT_EQ(component, controllerState(*first));
    EXPECT_EQ(component, componentState(*second));
    // Held by value: a reference into the model would follow the restores below and then be
    // compared with itself.
    const ChoiceState before = model(*first).state();
    for (StateEntry entry :
         {StateEntry::kComponentSetState, StateEntry::kControllerSetComponentState, StateEntry::kControllerSetState})
        EXPECT_EQ(restoreInto(*first, entry, component), kResultOk) << entryName(entry);
    EXPECT_EQ(model(*first).state(), before);
}

// No block is processed and no restore is called between the change and the comparison, so the
// processor must have the new choices by the time the setter returns. The last check keeps the
// test from passing when both halves still hold the defaults.
TEST_F(StateTest, EveryChangeOfTheModelReachesTheProcessorsState) {
    ChoiceModel& choices = model(*first);
    changeEverything(choices);
    EXPECT_EQ(componentState(*first), controllerState(*first));
    // Removing an entry from the middle of the list is a change of its own kind, so it is checked
    // apart from the setters.
    choices.eraseSavedChord(1);
    EXPECT_EQ(componentState(*first), controllerState(*first));
    EXPECT_NE(componentState(*first), componentState(*second));
}

// Which of the two states a host keeps, and the calls it restores them with.
struct RestoreCase {
    const char* name;
    bool keepsComponent;
    bool keepsController;
};

class StateRoundTrip : public StateTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(StateRoundTrip, TheSecondInstanceEndsAsTheFirst) {
    changeEverything(model(*first));
    const Bytes component = componentState(*first);
    const Bytes controller = controllerState(*first);
    // Without this, a restore that did nothing could pass: the second instance has to start out
    // different from the first.
    ASSERT_NE(component, componentState(*second));

    // The host's order: the component, the controller with the same bytes, then the controller's own.
    if (GetParam().keepsComponent) {
        ASSERT_EQ(restoreInto(*second, StateEntry::kComponentSetState, component), kResultOk);
        ASSERT_EQ(restoreInto(*second, StateEntry::kControllerSetComponentState, component), kResultOk);
    }
    if (GetParam().keepsController) {
        ASSERT_EQ(restoreInto(*second, StateEntry::kControllerSetState, controller), kResultOk);
    }

    // These checks are the same for each case, so a half that got no call from the host must be
    // brought up to date by the other. With the controller's state alone, for example, the
    // component must still save the project's bytes.
    EXPECT_EQ(model(*second).state(), model(*first).state());
    EXPECT_EQ(componentState(*second), component);
    EXPECT_EQ(controllerState(*second), controller);
    const IContext& context = pluginObject<VSTController>(second->controller())->getContext();
    // The scale's name comes from the configuration, not from the model, so this shows that what
    // is derived from the choices was renewed too. The cast is there because the reference is
    // const and getConfig() is called on it as non-const.
    EXPECT_EQ(const_cast<IContext&>(context).getConfig().scaleName, "Harmonic Minor");
}

// The fourth combination, keeping neither state, is left out: nothing would be restored and the
// instances could not match.
INSTANTIATE_TEST_SUITE_P(Hosts, StateRoundTrip,
                         ::testing::Values(RestoreCase{"BothStates", true, true},
                                           RestoreCase{"ComponentStateOnly", true, false},
                                           RestoreCase{"ControllerStateOnly", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad stream: how it is made from a valid one, and what the codec must answer.
struct BadStream {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    Bytes (*make)(const Bytes& valid);
};

// Changes one field and leaves the rest valid, so a refusal can be traced to that field. The path
// must name a field that exists: with a JSON pointer, operator[] adds a missing key instead of
// failing, and the stream would then differ in another way than meant.
Bytes editField(const Bytes& valid, const char* pointer, nlohmann::json value) {
    nlohmann::json fields = fieldsOf(valid);
    fields[nlohmann::json::json_pointer(pointer)] = std::move(value);
    return streamOf(fields.dump());
}

// Works on the written text for what a JSON value cannot carry: dump() would write a NaN as null,
// and 1e999 fits no double. The searched text must match dump()'s compact form, which has no space
// after the colon, and the value that changeEverything() sets, such as a zoom of 2.5.
Bytes withText(const Bytes& valid, const std::string& from, const std::string& to) {
    std::string text = fieldsOf(valid).dump();
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    return streamOf(text);
}

Bytes manyChords(const Bytes& valid, std::size_t count, std::size_t notes) {
    nlohmann::json fields = fieldsOf(valid);
    nlohmann::json chord = {{"label", "x"}, {"notes", nlohmann::json::array()}};
    for (std::size_t i = 0; i < notes; ++i)
        chord["notes"].push_back({{"channel", 0}, {"pitch", 60}, {"velocity", 100}});
    fields["savedChords"] = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) fields["savedChords"].push_back(chord);
    return streamOf(fields.dump());
}

// Each entry starts from the same changed state and spoils it in one way. Many numbers lie just
// outside their range, such as 6 and -6 for the octave, so that a limit moved by one is noticed.
// The names become test names and must be unique and free of spaces.
const BadStream kBadStreams[] = {
    {"Empty", [](const Bytes&) { return Bytes{}; }},
    {"HeaderOnly", [](const Bytes& v) { return Bytes(v.begin(), v.begin() + kStateHeaderSize); }},
    {"WrongMagic",
     [](const Bytes& v) {
         // The rest of the stream stays valid, so the first byte alone has to be enough for the
         // refusal.
         Bytes b = v;
         b[0] = 'X';
         return b;
     }},
    {"NewerVersion", [](const Bytes& v) { return streamOf(fieldsOf(v).dump(), kStateVersion + 1); }},
    {"VersionZero", [](const Bytes& v) { return streamOf(fieldsOf(v).dump(), 0); }},
    {"NotJson", [](const Bytes&) { return streamOf("{\"scale\": 0,"); }},
    {"NotAnObject", [](const Bytes&) { return streamOf("[1, 2, 3]"); }},
    {"DeeplyNested", [](const Bytes&) { return streamOf(std::string(400000, '[') + std::string(400000, ']')); }},
    {"DeeplyNestedField",
     [](const Bytes& v) {
         // A parser or a destructor that recurses once per level could run out of stack here. The
         // 600000 brackets are fewer than the 1048576 bytes of a MiB, so the depth is tried
         // without an oversized stream.
         return withText(v, "\"order\":5", "\"order\":" + std::string(300000, '[') + std::string(300000, ']'));
     }},
    {"TrailingGarbage", [](const Bytes& v) { return streamOf(fieldsOf(v).dump() + "}"); }},
    {"FieldMissing",
     [](const Bytes& v) {
         // A field that is absent is refused and not filled with its default. The leniency towards
         // older streams, tested further down, depends on the version number in the header.
         nlohmann::json f = fieldsOf(v);
         f.erase("octave");
         return streamOf(f.dump());
     }},
    {"ScaleFour", [](const Bytes& v) { return editField(v, "/scale", 4); }},
    {"ScaleNegative", [](const Bytes& v) { return editField(v, "/scale", -1); }},
    {"ScaleAsText", [](const Bytes& v) { return editField(v, "/scale", "0"); }},
    {"GroupPastTheScale", [](const Bytes& v) { return editField(v, "/blocks/3/group", 13); }},
    {"InversionEight", [](const Bytes& v) { return editField(v, "/blocks/0/inversion", 8); }},
    {"ChordBoxTen", [](const Bytes& v) { return editField(v, "/blocks/11/chordBox", 10); }},
    {"ElevenBlocks",
     [](const Bytes& v) {
         // Index 11 is the last of twelve blocks, so the eleven that stay are each valid and their
         // number is what is wrong.
         nlohmann::json f = fieldsOf(v);
         f["blocks"].erase(11);
         return streamOf(f.dump());
     }},
    {"OrderTwelve", [](const Bytes& v) { return editField(v, "/order", 12); }},
    {"OctaveSix", [](const Bytes& v) { return editField(v, "/octave", 6); }},
    {"OctaveMinusSix", [](const Bytes& v) { return editField(v, "/octave", -6); }},
    {"TransposeTwelve", [](const Bytes& v) { return editField(v, "/transpose", 12); }},
    {"TransposeMinusOne", [](const Bytes& v) { return editField(v, "/transpose", -1); }},
    {"TransposeFraction", [](const Bytes& v) { return editField(v, "/transpose", 1.5); }},
    {"VoicingSeven", [](const Bytes& v) { return editField(v, "/voicing", 7); }},
    {"Strum105", [](const Bytes& v) { return editField(v, "/strum/ms", 105); }},
    {"StrumOffTheSteps", [](const Bytes& v) { return editField(v, "/strum/ms", 7); }},
    {"StrumDirectionFour", [](const Bytes& v) { return editField(v, "/strum/direction", 4); }},
    {"StrumWithoutDirection",
     [](const Bytes& v) {
         // The object is still there but half filled: a strum time without its direction must not
         // be completed by a guess.
         nlohmann::json f = fieldsOf(v);
         f["strum"].erase("direction");
         return streamOf(f.dump());
     }},
    {"StrumAsNumber", [](const Bytes& v) { return editField(v, "/strum", 30); }},
    {"StrumMissing",
     [](const Bytes& v) {
         // The same gap is accepted in a version 2 stream; here no older version is given, so it
         // is an error.
         nlohmann::json f = fieldsOf(v);
         f.erase("strum");
         return streamOf(f.dump());
     }},
    {"Humanize35", [](const Bytes& v) { return editField(v, "/humanizeMs", 35); }},
    {"HumanizeOffTheSteps", [](const Bytes& v) { return editField(v, "/humanizeMs", 12); }},
    {"VelocityAbove127", [](const Bytes& v) { return editField(v, "/velocity/max", 128); }},
    {"VelocityMinAboveMax", [](const Bytes& v) { return editField(v, "/velocity/min", 91); }},
    {"VelocityHuge", [](const Bytes& v) { return editField(v, "/velocity/min", 18446744073709551615ull); }},
    {"LayoutModeTwo", [](const Bytes& v) { return editField(v, "/layoutMode", 2); }},
    {"StatusHiddenAsNumber", [](const Bytes& v) { return editField(v, "/statusHidden", 1); }},
    {"KeyboardModeThree", [](const Bytes& v) { return editField(v, "/keyboardMode", 3); }},
    {"ZoomNaN", [](const Bytes& v) { return withText(v, "\"zoom\":2.5", "\"zoom\":NaN"); }},
    {"ZoomInfinite", [](const Bytes& v) { return withText(v, "\"zoom\":2.5", "\"zoom\":1e999"); }},
    {"ZoomZero", [](const Bytes& v) { return editField(v, "/camera/zoom", 0.0); }},
    {"ZoomAboveFifty", [](const Bytes& v) { return editField(v, "/camera/zoom", 50.5); }},
    {"PanBeyondAFloat", [](const Bytes& v) { return editField(v, "/camera/x", 1e300); }},
    {"FittedAsNumber", [](const Bytes& v) { return editField(v, "/camera/fitted", 1); }},
    {"FittedMissing",
     [](const Bytes& v) {
         // Accepted in a version 1 stream, where the value is worked out from the camera's
         // position and zoom, but refused here.
         nlohmann::json f = fieldsOf(v);
         f["camera"].erase("fitted");
         return streamOf(f.dump());
     }},
    {"SavedChordOfNineNotes", [](const Bytes& v) { return manyChords(v, 1, 9); }},
    {"SavedPitch128", [](const Bytes& v) { return editField(v, "/savedChords/0/notes/0/pitch", 128); }},
    {"SavedChannel16", [](const Bytes& v) { return editField(v, "/savedChords/1/notes/0/channel", 16); }},
    {"SavedLabelTooLong", [](const Bytes& v) { return editField(v, "/savedChords/2/label", std::string(129, 'a')); }},
    {"SavedLabelNotText", [](const Bytes& v) { return editField(v, "/savedChords/2/label", 5); }},
    {"SavedLengthZero", [](const Bytes& v) { return editField(v, "/savedChords/0/beats", 0); }},
    {"SavedLength17", [](const Bytes& v) { return editField(v, "/savedChords/1/beats", 17); }},
    {"SavedLengthFraction", [](const Bytes& v) { return editField(v, "/savedChords/1/beats", 2.5); }},
    {"SavedLengthMissing",
     [](const Bytes& v) {
         nlohmann::json f = fieldsOf(v);
         // The first two chords keep their lengths, so the check has to reach the last element of
         // the list.
         f["savedChords"][2].erase("beats");
         return streamOf(f.dump());
     }},
    {"FollowAsNumber", [](const Bytes& v) { return editField(v, "/follow", 1); }},
    {"FollowMissing",
     [](const Bytes& v) {
         nlohmann::json f = fieldsOf(v);
         f.erase("follow");
         return streamOf(f.dump());
     }},
    {"TooManySavedChords", [](const Bytes& v) { return manyChords(v, kMaxSavedChords + 1, 1); }},
    {"LargerThanOneMiB",
     [](const Bytes& v) {
         Bytes b = v;
         b.resize(kMaxStateSize + 1, ' ');  // valid JSON followed by white space
         return b;
     }},
};

class StateRefusal : public StateTest, public ::testing::WithParamInterface<BadStream> {};

// Each entry point refuses it and changes nothing, also in what both sides save.
void expectRefusedEverywhere(host::PluginInstance& instance, const Bytes& bad, const std::string& what) {
    // Everything is recorded before the first attempt and compared after the last, so one attempt
    // that changed something is enough to fail, whichever it was.
    ChoiceModel& choices = pluginObject<VSTController>(instance.controller())->getChoices();
    const ChoiceState before = choices.state();
    // The revision also reveals a change that was made and then undone, which comparing the states
    // would miss.
    const std::uint64_t revision = choices.revision();
    const Bytes component = savedState(*instance.component());
    const Bytes controller = savedState(*instance.controller());
    for (StateEntry entry :
         {StateEntry::kComponentSetState, StateEntry::kControllerSetComponentState, StateEntry::kControllerSetState}) {
        // The exact code matters: bad contents give kResultFalse, while a null stream gives
        // kInvalidArgument.
        EXPECT_EQ(restore(*instance.component(), *instance.controller(), entry, bad), kResultFalse)
            << what << " through " << entryName(entry);
    }
    // The processor checks the state message with the same codec.
    auto processor = host::queryRef<IConnectionPoint>(instance.component());
    // Goes straight to the processor, past the controller. The result is not looked at; what
    // counts is that the comparisons below still hold.
    processor->notify(binaryMessage(kStateMessageId, kStateMessageAttr, &bad).get());
    EXPECT_EQ(choices.state(), before) << what;
    EXPECT_EQ(choices.revision(), revision) << what;
    EXPECT_EQ(savedState(*instance.component()), component) << what;
    EXPECT_EQ(savedState(*instance.controller()), controller) << what;
}

TEST_P(StateRefusal, ChangesNothing) {
    changeEverything(model(*first));
    const Bytes valid = controllerState(*first);
    // The second instance first takes the valid state by both halves, so a refusal that reset it
    // to the defaults would show up as a change.
    ASSERT_EQ(restoreInto(*second, StateEntry::kComponentSetState, valid), kResultOk);
    ASSERT_EQ(restoreInto(*second, StateEntry::kControllerSetState, valid), kResultOk);
    const Bytes bad = GetParam().make(valid);
    // Catches a table entry whose edit writes the value that is there already, which would
    // otherwise test a valid stream.
    ASSERT_NE(bad, valid);
    expectRefusedEverywhere(*second, bad, GetParam().name);
    auto* controller = pluginObject<VSTController>(second->controller());
    // The controller's setState is the last of the three entries tried, so the reason read here
    // belongs to a refused stream.
    EXPECT_FALSE(controller->lastRestore().reason.empty()) << "a refusal says why";
}

INSTANTIATE_TEST_SUITE_P(Streams, StateRefusal, ::testing::ValuesIn(kBadStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// Streams of version 2, written before the strum and the humanizing spread
// existed, lack their fields: they are taken, with neither.
TEST_F(StateTest, AStateWithoutStrumFieldsIsTakenWithoutStrum) {
    // The strum and the spread are set to 35 and 20 in the first instance, so the zeros expected
    // below cannot have been carried over from it.
    changeEverything(model(*first));
    nlohmann::json fields = fieldsOf(controllerState(*first));
    fields.erase("strum");
    fields.erase("humanizeMs");
    for (StateEntry entry : {StateEntry::kComponentSetState, StateEntry::kControllerSetState})
        EXPECT_EQ(restoreInto(*second, entry, streamOf(fields.dump(), 2)), kResultOk) << entryName(entry);
    const ChoiceState& restored = model(*second).state();
    EXPECT_EQ(restored.strumMs, 0);
    EXPECT_EQ(restored.humanizeMs, 0);
    EXPECT_EQ(restored.octave, -3) << "the other fields are read as ever";
}

// Streams of version 3, written before the progression, have no lengths
// and no follow mode: every chord lasts 4 beats and follow mode is off, the
// chords and their order as they were.
TEST_F(StateTest, AStateWithoutLengthsTakesEveryChordAtFourBeatsWithoutFollowing) {
    changeEverything(model(*first));
    nlohmann::json fields = fieldsOf(controllerState(*first));
    fields.erase("follow");
    for (nlohmann::json& chord : fields["savedChords"]) chord.erase("beats");
    for (StateEntry entry : {StateEntry::kComponentSetState, StateEntry::kControllerSetState})
        EXPECT_EQ(restoreInto(*second, entry, streamOf(fields.dump(), 3)), kResultOk) << entryName(entry);
    const ChoiceState& restored = model(*second).state();
    EXPECT_FALSE(restored.follow);
    // Fatal, because the loop below indexes three chords in the restored list.
    ASSERT_EQ(restored.savedChords.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(restored.savedChords[i].beats, kDefaultChordBeats) << i;
        EXPECT_EQ(restored.savedChords[i].notes, model(*first).state().savedChords[i].notes) << i;
    }
    // A field of this version in an older stream is not read.
    fields["follow"] = true;
    // The lengths are still missing, so this stream also has to be taken; the version in the
    // header, not the presence of a field, decides what is read.
    ASSERT_EQ(restoreInto(*second, StateEntry::kControllerSetState, streamOf(fields.dump(), 3)), kResultOk);
    EXPECT_FALSE(model(*second).state().follow);
}

// A host that restores only the component's state: the processor plays
// with the state's strum and spread from the next chord on.
TEST_F(StateTest, TheComponentsStateAloneBringsThePlaySettings) {
    changeEverything(model(*first));
    // The voicing is set by name so that the settings expected below do not hang on what
    // changeEverything() picks for it.
    model(*first).setVoicing(kVoicingModeLead);
    ASSERT_EQ(restoreInto(*second, StateEntry::kComponentSetState, componentState(*first)), kResultOk);
    auto* processor = pluginObject<VSTProcessor>(second->component());
    ASSERT_NE(processor, nullptr);
    // Read directly after setState, with no block processed in between: the strum of 35 ms in
    // random direction and the spread of 20 ms must already be in place.
    EXPECT_EQ(processor->playSettings(), (PlaySettings{35, StrumDirection::kRandom, 20, true}));
}

// Hosts that do not hand each half a stream of its own: one that gives the
// controller's setComponentState the very stream the component has just
// read (now at its end), and one that restores only the component. Either
// way the controller ends with the project's choices (its model, so the
// editor and the key tables too): a key plays what it plays in the project.
struct HalfRestoreCase {
    const char* name;
    bool controllerGetsTheReadStream;
};

class HalfRestore : public StateTest, public ::testing::WithParamInterface<HalfRestoreCase> {
protected:
    // The notes key D3 plays in one block of a running instance.
    static std::vector<NoteEvent> keyD3(host::PluginInstance& instance) {
        host::ProcessBlock block;
        // EXPECT and not ASSERT, since gtest's fatal checks can return only from a function
        // without a result.
        EXPECT_TRUE(instance.startProcessing(48000.0, 512));
        Event key = keyEvent(true, 50, 0);
        block.input().addEvent(key);
        // One block of 256 frames at 48 kHz lasts about 5.3 ms. A strum of 35 ms is 1680 frames,
        // so a strummed chord would not be whole in this output.
        EXPECT_EQ(block.process(*instance.processor(), 256), kResultOk);
        return noteEvents(block.output().all());
    }
};

TEST_P(HalfRestore, TheControllerEndsWithTheProjectsChoices) {
    changeEverything(model(*first));  // keyboard mode "saved": D3 plays the second chord of the bar
    // Not strummed nor humanized, so that the chord starts whole in the key's block.
    ASSERT_TRUE(model(*first).setStrumMs(0));
    ASSERT_TRUE(model(*first).setHumanizeMs(0));
    // Taken after the strum and the spread are set to 0, so the bytes hold the state that the
    // first instance is compared in later.
    const Bytes project = componentState(*first);
    auto stream = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream(project));
    ASSERT_EQ(second->component()->setState(stream.get()), kResultOk);
    if (GetParam().controllerGetsTheReadStream) {
        // The stream is handed on without being rewound, so there is nothing left to read. An
        // empty stream is refused elsewhere, yet this call must succeed and keep what the
        // component brought.
        EXPECT_EQ(second->controller()->setComponentState(stream.get()), kResultOk);
    }

    // In the component-only case the host never calls the controller, so its model must have been
    // filled from the component's side.
    EXPECT_EQ(model(*second).state(), model(*first).state());
    EXPECT_EQ(controllerState(*second), project);
    EXPECT_EQ(componentState(*second), project);
    // What D3 plays where a host restores both halves with streams of their own.
    auto reference = makeInstance();
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->restoreState(project), kResultOk);
    const std::vector<NoteEvent> played = keyD3(*reference);
    auto fresh = makeInstance();
    ASSERT_TRUE(fresh);
    // Proves that the comparison below means something: if a fresh instance played the same notes,
    // the last check would pass without any restore.
    ASSERT_NE(played, keyD3(*fresh)) << "in the project D3 plays a saved chord, not the key as it came";
    EXPECT_EQ(keyD3(*second), played);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HalfRestore,
                         ::testing::Values(HalfRestoreCase{"OneStreamForBothHalves", true},
                                           HalfRestoreCase{"ComponentOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A version 1 stream, written before the camera could follow the fit, has
// no "fitted": a camera where a new one starts was never moved and follows
// the fit, one the user moved stays where it was.
TEST_F(StateTest, AVersionOneCameraFollowsTheFitOnlyWhenNeverMoved) {
    struct Case {
        CameraChoice saved;
        bool fitted;
    };
    // The first camera is the starting one, and each of the others differs from it in a single
    // value: zoom, x or y. One difference must be enough to count as moved.
    for (const Case c : {Case{{0.0f, 0.0f, 1.0f}, true}, Case{{0.0f, 0.0f, 1.5f}, false},
                         Case{{12.0f, 0.0f, 1.0f}, false}, Case{{0.0f, -3.0f, 1.0f}, false}}) {
        ChoiceState state = model(*first).state();
        state.camera = c.saved;
        state.camera.fitted = !c.fitted;  // not what the stream will say
        nlohmann::json fields = fieldsOf(encodeState(state));
        fields["camera"].erase("fitted");
        // The same instance takes all the cases in turn, so each restore also has to replace the
        // result of the one before, as when the first case leaves true and the second must give
        // false.
        ASSERT_EQ(restoreInto(*second, StateEntry::kControllerSetState, streamOf(fields.dump(), 1)), kResultOk);
        const CameraChoice& restored = model(*second).state().camera;
        EXPECT_EQ(restored.fitted, c.fitted) << c.saved.x << " " << c.saved.y << " " << c.saved.zoom;
        // Exact comparison is right here, because 1.0 and 1.5 have exact binary forms and survive
        // the way through text.
        EXPECT_EQ(restored.zoom, c.saved.zoom);
        // Written again, in this version, it says so.
        EXPECT_EQ(fieldsOf(controllerState(*second))["camera"]["fitted"], c.fitted);
    }
}

TEST_F(StateTest, EveryTruncationIsRefused) {
    changeEverything(model(*first));
    const Bytes valid = controllerState(*first);
    // The loop stops before the full length, as the whole stream is valid; a stream that lacks
    // just its last byte must still be refused. The instance keeps its changed state throughout,
    // so each prefix is judged from the same starting point.
    for (std::size_t n = 0; n < valid.size(); ++n)
        expectRefusedEverywhere(*first, Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n)),
                                "the first " + std::to_string(n) + " bytes");
}

TEST_F(StateTest, AStreamReadInSmallPiecesIsReadWhole) {
    changeEverything(model(*first));
    const Bytes valid = controllerState(*first);
    auto stream = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream(valid));
    // A stream may return fewer bytes than were asked for. With at most 7 at a time the reader has
    // to go on until the end and must not take the first short read for the whole state.
    stream->setReadLimit(7);
    ASSERT_EQ(second->controller()->setState(stream.get()), kResultOk);
    EXPECT_EQ(model(*second).state(), model(*first).state());
}

// Random byte changes of a valid state: each is refused and changes nothing,
// or, when it still reads as a state, it is taken whole.
TEST_F(StateTest, SeededMutationsAreRefusedOrTakenWhole) {
    changeEverything(model(*first));
    const Bytes valid = controllerState(*first);
    // The seed is fixed and the standard lays down the sequence of mt19937, so a failing round
    // number leads to the same bytes on the next run.
    std::mt19937 random(13);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        // Each round starts again from the valid bytes; otherwise the edits would pile up and soon
        // no stream would read as a state.
        Bytes bytes = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs a length above zero, which holds because a round removes at most
            // four bytes of a much longer state.
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
                case 0:
                    bytes[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1:
                    bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    break;
                case 2:
                    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    // Inserts one of 20 characters that JSON itself uses, which gives changed
                    // numbers and structure more often than a random byte would. The remainder by
                    // 20 leaves out the literal's closing null.
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 "0123456789-.e\"{}[],:"[random() % 20]);
            }
        }
        ChoiceModel& choices = model(*second);
        // This is not always the starting state: the second instance keeps whatever an earlier
        // round made it accept.
        const ChoiceState before = choices.state();
        const tresult result = restoreInto(*second, StateEntry::kControllerSetState, bytes);
        const tresult component = restoreInto(*second, StateEntry::kComponentSetState, bytes);
        EXPECT_EQ(result, component) << "round " << round << ": both sides judge alike";
        if (result == kResultOk) {
            ++accepted;
            ChoiceState decoded;
            ASSERT_TRUE(choices.decode(bytes.data(), bytes.size(), decoded));
            EXPECT_EQ(choices.state(), decoded) << "round " << round;
            // The component must give back the very bytes it took, even where a number is spelt in
            // another way than the encoder would write it, such as 2.50 for 2.5.
            EXPECT_EQ(componentState(*second), bytes) << "round " << round;
        } else {
            EXPECT_EQ(result, kResultFalse);
            EXPECT_EQ(choices.state(), before) << "round " << round;
        }
    }
    // The number of accepted streams goes into the test report and is not checked.
    RecordProperty("accepted", accepted);
}

// A project loaded while a chord sounds: its note-offs leave in the next process.
class RestoreWhilePlaying : public StateTest, public ::testing::WithParamInterface<std::tuple<StateEntry, bool>> {};

TEST_P(RestoreWhilePlaying, ReleasesTheChord) {
    const auto [entry, valid] = GetParam();
    host::ProcessBlock block;
    ASSERT_TRUE(first->startProcessing(48000.0, 512));
    IMidiMessenger* messenger = pluginObject<VSTController>(first->controller())->getContext().getMidiMessenger();
    ASSERT_NE(messenger, nullptr);
    ASSERT_TRUE(messenger->sendNotes({note(60), note(64), note(67)}));
    block.process(*first->processor(), 256);
    // Fatal, because the release tested below means nothing unless the chord is known to sound.
    ASSERT_EQ(noteEvents(block.output().all()), (std::vector{on(60, 0), on(64, 1), on(67, 2)}));

    // The bytes come from the other instance, so nothing but the restore itself touches the one
    // that is playing.
    changeEverything(model(*second));
    const Bytes bytes = valid ? controllerState(*second) : Bytes{'V', 'L'};
    EXPECT_EQ(restoreInto(*first, entry, bytes), valid ? kResultOk : kResultFalse);
    block.process(*first->processor(), 256);
    // Expected for the refused stream too: even an attempt that changes no choices ends the
    // sounding chord.
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{off(60, 0), off(64, 1), off(67, 2)}));
    block.process(*first->processor(), 256);
    // The note-offs must leave once and not again with each block.
    EXPECT_TRUE(block.output().all().empty());
    // The controller's own restore also forgets the chord it sent.
    if (entry != StateEntry::kComponentSetState) {
        EXPECT_FALSE(messenger->isPlaying());
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, RestoreWhilePlaying,
                         ::testing::Combine(::testing::Values(StateEntry::kComponentSetState,
                                                              StateEntry::kControllerSetComponentState,
                                                              StateEntry::kControllerSetState),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // Spaces are removed because gtest takes only letters, digits and
                             // underscores in a parameter's name; the suffix keeps the two
                             // variants of an entry apart.
                             std::string name = entryName(std::get<0>(info.param));
                             std::erase(name, ' ');
                             return name + (std::get<1>(info.param) ? "Valid" : "Refused");
                         });

// Covers saving as well as restoring: a missing stream is the caller's mistake and gets a code of
// its own, distinct from the kResultFalse of unreadable contents.
TEST_F(StateTest, NullStreamsAreInvalidArguments) {
    EXPECT_EQ(first->component()->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(first->component()->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(first->controller()->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(first->controller()->setComponentState(nullptr), kInvalidArgument);
    EXPECT_EQ(first->controller()->getState(nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace vl::test
