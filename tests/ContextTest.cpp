/*
 * Checks that changes made through ChoiceModel are taken or refused by their ranges, raise a
 * revision, reach observers and show up in the context's voicing settings and loaded scale. The
 * tests drive setters and steppers, then read back through state(), the context's getters or an
 * encode and decode pass. A setter answers true when it changed something, and false when the
 * value is out of range or already held. Revisions count real changes, so a refused edit must
 * leave them alone; a second revision follows the saved chords by themselves. Tests build their
 * own context or model, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/ScaleShape.h"
#include "controller/VSTStateContext.h"

namespace vl {
namespace {

TEST(VSTStateContext, StartsFromItsDefaults) {
    VSTStateContext context;
    const ChoiceState& chosen = context.getChoices().state();
    EXPECT_EQ(chosen.layoutMode, 1);
    EXPECT_TRUE(chosen.savedChords.empty());
    // Filling in the defaults does not count as a change, so the count of revisions begins at 0.
    EXPECT_EQ(context.getChoices().revision(), 0u);
    EXPECT_EQ(chosen, defaultChoices(compiledInScaleShapes()));
    const VoicingSettings& v = context.getVoicingSettings();
    EXPECT_EQ(v.octave, 0);
    EXPECT_EQ(v.transpose, 0);
    EXPECT_EQ(v.voicing, 0);
    EXPECT_EQ(v.velocity.getMinVelocity(), 63);
    EXPECT_EQ(v.velocity.getMaxVelocity(), 127);
    const CameraState& camera = context.getCameraState();
    EXPECT_EQ(camera.zoom, 1.0f);
    EXPECT_FALSE(camera.dragging);
    EXPECT_FALSE(camera.initialized);
    EXPECT_EQ(camera.lastMousePosition, sf::Vector2i(0, 0));
    EXPECT_EQ(camera.view.getCenter(), sf::Vector2f(500.0f, 500.0f));
    EXPECT_EQ(camera.view.getSize(), sf::Vector2f(1000.0f, 1000.0f));
    EXPECT_EQ(context.getFrameStats().uiView.getSize(), sf::Vector2f(1000.0f, 1000.0f));
    EXPECT_EQ(context.getMidiMessenger(), nullptr);
    EXPECT_EQ(context.getConfig().scaleName, "Major");
}

TEST(VSTStateContext, GettersHandOutTheContextsOwnRecords) {
    VSTStateContext context;
    IContext& ctx = context;
    CameraState camera;
    camera.zoom = 2.5f;
    camera.view.setCenter(1.0f, 2.0f);
    ctx.setCameraState(camera);
    camera.zoom = 9.0f;
    EXPECT_EQ(ctx.getCameraState().zoom, 2.5f) << "a copy is stored";
    EXPECT_EQ(ctx.getCameraState().view.getCenter(), sf::Vector2f(1.0f, 2.0f));
}

// What chords are built with and the loaded scale follow every change of the choices.
TEST(VSTStateContext, TheVoicingSettingsAndTheScaleFollowTheChoices) {
    VSTStateContext context;
    ChoiceModel& choices = context.getChoices();
    // Taken before the first change and read after each one. The checks hold only if the context
    // updates this same record in place instead of replacing it.
    const VoicingSettings& v = context.getVoicingSettings();
    choices.setOctave(3);
    choices.setTranspose(5);
    choices.setVoicing(2);
    EXPECT_EQ(v.octave, 3);
    EXPECT_EQ(v.transpose, 5);
    EXPECT_EQ(v.voicing, 2);
    // The order of the pairs matters. Going from 10..20 to 100..127 puts the new minimum above the
    // old maximum, and going on to 30..40 puts the new maximum below the old minimum. A model that
    // set the two ends one by one and checked each against the other would refuse or bend such a
    // step. The last two pairs are ranges of a single value at both ends of the MIDI scale.
    const std::uint8_t ranges[][2] = {{10, 20}, {100, 127}, {30, 40}, {5, 35}, {127, 127}, {0, 0}};
    for (const auto& r : ranges) {
        choices.setVelocityRange(r[0], r[1]);
        EXPECT_EQ(v.velocity.getMinVelocity(), r[0]);
        EXPECT_EQ(v.velocity.getMaxVelocity(), r[1]);
    }
    choices.setScale(3);
    EXPECT_EQ(context.getConfig().scaleName, "Melodic Minor");
    // Selecting through the context must also move the model's own choice, or the saved state
    // would name another scale than the one loaded.
    EXPECT_TRUE(context.selectScale(1));
    EXPECT_EQ(context.getConfig().scaleName, "Natural Minor");
    EXPECT_EQ(choices.state().scale, 1);
    // Scale indices run from 0 to 3. A refused index leaves both the answer false and the earlier
    // choice, 1, in place.
    EXPECT_FALSE(context.selectScale(4));
    EXPECT_EQ(choices.state().scale, 1);
}

TEST(ChoiceModel, SavedChordsAreAddedAndErasedInOrder) {
    ChoiceModel model(compiledInScaleShapes());
    MidiNote n;
    n.pitch = 60;
    model.addSavedChord("first", {n});
    n.pitch = 62;
    model.addSavedChord("second", {n, n});
    model.eraseSavedChord(0);
    const std::vector<SavedChord>& saved = model.state().savedChords;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().label, "second");
    EXPECT_EQ(saved.front().notes.size(), 2u);
    // Two additions and one erasure make three edits. Erasing raises the count too; it does not
    // take back the step of the addition.
    EXPECT_EQ(model.savedChordsRevision(), 3u);
    EXPECT_FALSE(model.eraseSavedChord(5));
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(model.savedChordsRevision(), 3u) << "an index past the end changes nothing";
}

// The progression's edits: lengths stay within 1..16 beats, a move keeps
// the others in order, and every edit that changes something raises the
// saved chords' revision; one that cannot changes nothing.
TEST(ChoiceModel, ProgressionLengthsAndOrderChangeWithinTheirRanges) {
    ChoiceModel model(compiledInScaleShapes());
    for (const char* label : {"a", "b", "c", "d"}) ASSERT_TRUE(model.addSavedChord(label, {}));
    EXPECT_FALSE(model.addSavedChord("e", {}, 0));
    EXPECT_FALSE(model.addSavedChord("e", {}, 17));
    ASSERT_TRUE(model.addSavedChord("e", {}, 16));
    // Writes the progression as label and beats in playing order, so that one string shows
    // lengths, order and count together. It reads the model at each call, not a copy.
    const auto order = [&] {
        std::string labels;
        for (const SavedChord& c : model.state().savedChords) labels += c.label + std::to_string(c.beats) + " ";
        return labels;
    };
    EXPECT_EQ(order(), "a4 b4 c4 d4 e16 ") << "a new chord lasts 4 beats";

    // Each row works on what the row before it left, so rows cannot be reordered or dropped
    // without changing the expected strings after them. In a move the second number is the index
    // the chord ends up at: with b at index 1 of five, moving 1 to 4 gives e a c d b. Rows that
    // expect false repeat the string above them. The lambdas capture nothing, which lets them
    // convert to plain function pointers.
    const struct {
        const char* what;
        bool (*edit)(ChoiceModel&);
        bool changes;
        const char* after;
    } steps[] = {
        {"shorten a", [](ChoiceModel& m) { return m.stepSavedChordBeats(0, -1); }, true, "a3 b4 c4 d4 e16 "},
        {"lengthen e past 16", [](ChoiceModel& m) { return m.stepSavedChordBeats(4, 1); }, false, "a3 b4 c4 d4 e16 "},
        {"b to 1", [](ChoiceModel& m) { return m.setSavedChordBeats(1, 1); }, true, "a3 b1 c4 d4 e16 "},
        {"shorten b below 1", [](ChoiceModel& m) { return m.stepSavedChordBeats(1, -1); }, false, "a3 b1 c4 d4 e16 "},
        {"b to 0", [](ChoiceModel& m) { return m.setSavedChordBeats(1, 0); }, false, "a3 b1 c4 d4 e16 "},
        {"c to 17", [](ChoiceModel& m) { return m.setSavedChordBeats(2, 17); }, false, "a3 b1 c4 d4 e16 "},
        {"c to 4 again", [](ChoiceModel& m) { return m.setSavedChordBeats(2, 4); }, false, "a3 b1 c4 d4 e16 "},
        {"length past the end", [](ChoiceModel& m) { return m.stepSavedChordBeats(5, 1); }, false, "a3 b1 c4 d4 e16 "},
        {"a one right", [](ChoiceModel& m) { return m.moveSavedChord(0, 1); }, true, "b1 a3 c4 d4 e16 "},
        {"e to the front", [](ChoiceModel& m) { return m.moveSavedChord(4, 0); }, true, "e16 b1 a3 c4 d4 "},
        {"b to the end", [](ChoiceModel& m) { return m.moveSavedChord(1, 4); }, true, "e16 a3 c4 d4 b1 "},
        {"to itself", [](ChoiceModel& m) { return m.moveSavedChord(2, 2); }, false, "e16 a3 c4 d4 b1 "},
        {"past the end", [](ChoiceModel& m) { return m.moveSavedChord(4, 5); }, false, "e16 a3 c4 d4 b1 "},
    };
    for (const auto& step : steps) {
        // Both counters are read anew for each row, because a row that changes something must
        // raise each by exactly one, and a refused one by none.
        const std::uint64_t saved = model.savedChordsRevision();
        const std::uint64_t all = model.revision();
        EXPECT_EQ(step.edit(model), step.changes) << step.what;
        EXPECT_EQ(order(), step.after) << step.what;
        EXPECT_EQ(model.savedChordsRevision(), saved + (step.changes ? 1 : 0)) << step.what;
        EXPECT_EQ(model.revision(), all + (step.changes ? 1 : 0)) << step.what;
    }

    EXPECT_FALSE(model.state().follow) << "off by default";
    const std::uint64_t saved = model.savedChordsRevision();
    EXPECT_TRUE(model.setFollow(true));
    EXPECT_FALSE(model.setFollow(true));
    EXPECT_TRUE(model.state().follow);
    EXPECT_EQ(model.savedChordsRevision(), saved) << "follow mode is no edit of the chords";
    // The round trip runs after the edits, so it carries changed lengths, a changed order and
    // follow mode switched on, none of which a freshly built state would show to be lost.
    ChoiceState decoded;
    const auto& bytes = model.encoded();
    ASSERT_TRUE(model.decode(bytes.data(), bytes.size(), decoded));
    EXPECT_EQ(decoded, model.state());
}

// T and G: every press moves the chords one semitone, the transpose
// carrying into the octave; nothing at the octave's limits.
TEST(ChoiceModel, TransposeStepsCarryIntoTheOctave) {
    // Octave and transpose act as one number, 12 times the octave plus the transpose, with the
    // transpose kept in 0..11. One up from 0/11 is 12, which reads 1/0; one down from 0/0 is -1,
    // which reads -1/11. The ends are 5/11 and -5/0, where a step outward does nothing, while -5/1
    // may still go down to -5/0.
    const struct {
        int octave, transpose, direction, octaveAfter, transposeAfter;
    } cases[] = {
        {0, 0, 1, 0, 1},   {0, 11, 1, 1, 0},   {0, 0, -1, -1, 11}, {-1, 11, 1, 0, 0},
        {5, 11, 1, 5, 11}, {-5, 0, -1, -5, 0}, {-5, 1, -1, -5, 0}, {4, 11, 1, 5, 0},
    };
    for (const auto& c : cases) {
        ChoiceModel model(compiledInScaleShapes());
        model.setOctave(static_cast<std::int8_t>(c.octave));
        model.setTranspose(static_cast<std::int8_t>(c.transpose));
        model.stepTranspose(c.direction);
        EXPECT_EQ(model.state().octave, c.octaveAfter) << c.octave << "/" << c.transpose << " by " << c.direction;
        EXPECT_EQ(model.state().transpose, c.transposeAfter) << c.octave << "/" << c.transpose << " by " << c.direction;
    }
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

// What the saved state knows of the scales is what the configuration loads.
TEST(ScaleShape, CompiledInShapesMatchTheLoadedScales) {
    ConfigData config;
    config.loadDefaults();
    const std::vector<ScaleShape>& shapes = compiledInScaleShapes();
    ASSERT_EQ(shapes.size(), kScaleDocumentCount);
    for (std::size_t i = 0; i < kScaleDocumentCount; ++i) {
        // The defaults load the first scale, so the configuration advances from the second round
        // on. This relies on the shapes being listed in the order in which selectNextScale walks
        // the scales.
        if (i > 0) config.selectNextScale();
        EXPECT_EQ(shapes[i].groupCount, config.chordGroups.size()) << config.scaleName;
        EXPECT_EQ(shapes[i].chordBoxCount, config.sizes.chordBoxCount) << config.scaleName;
        // Fatal on a mismatch, because the loop below indexes defaultGroups by the size of the
        // layout.
        ASSERT_EQ(shapes[i].defaultGroups.size(), config.layout.size()) << config.scaleName;
        for (std::size_t k = 0; k < config.layout.size(); ++k)
            EXPECT_EQ(shapes[i].defaultGroups[k], config.layout[k].defaultLayer) << config.scaleName << " " << k;
    }
}

// Keeps the revision it sees at each call. The list thus shows how often the model called and
// whether the revision had already been raised by then.
struct CountingObserver final : IChoiceObserver {
    void onChoicesChanged(const ChoiceModel& model) override { seen.push_back(model.revision()); }
    std::vector<std::uint64_t> seen;
};

// One step of a value box or of the I and L keys, from a value to the next.
struct StepCase {
    const char* what;
    // True steps the block's chord group, false its inversion.
    bool group;
    int from;
    int delta;
    int to;
};

// Wrapping goes one way only: a step past the last value returns to 0, but a step below 0 stays at
// 0. With six groups, 5 plus 1 gives 0; inversions run from 0 to 7, so 7 plus 1 gives 0.
TEST(ChoiceModel, StepsWrapAsTheValueBoxesDo) {
    // Major has six chord groups.
    const StepCase cases[] = {
        {"group up", true, 2, 1, 3},
        {"group past the last", true, 5, 1, 0},
        {"group down", true, 3, -1, 2},
        {"group below 0 stays", true, 0, -1, 0},
        {"inversion up", false, 6, 1, 7},
        {"inversion past 7", false, 7, 1, 0},
        {"inversion below 0", false, 0, -1, 0},
    };
    for (const StepCase& c : cases) {
        ChoiceModel model(compiledInScaleShapes());
        if (c.group)
            model.setGroup(4, static_cast<std::uint8_t>(c.from));
        else
            model.setInversion(4, static_cast<std::uint8_t>(c.from));
        if (c.group)
            model.stepGroup(4, c.delta);
        else
            model.stepInversion(4, c.delta);
        EXPECT_EQ(c.group ? model.block(4).group : model.block(4).inversion, c.to) << c.what;
    }
}

TEST(ChoiceModel, OutOfRangeOrUnchangedValuesChangeNothing) {
    ChoiceModel model(compiledInScaleShapes());
    CountingObserver observer;
    model.addObserver(&observer);
    // A copy, since state() refers to the live record and a reference would be compared with
    // itself at the end.
    const ChoiceState before = model.state();
    EXPECT_FALSE(model.setScale(4));
    EXPECT_FALSE(model.setGroup(0, 6));
    EXPECT_FALSE(model.setGroup(12, 0));
    EXPECT_FALSE(model.setInversion(0, 8));
    EXPECT_FALSE(model.setChordBox(0, 10));
    EXPECT_FALSE(model.setOrder(12));
    EXPECT_FALSE(model.setTranspose(12));
    EXPECT_FALSE(model.setTranspose(-1));
    EXPECT_FALSE(model.setOctave(6));
    EXPECT_FALSE(model.setOctave(-6));
    EXPECT_FALSE(model.setVoicing(7));
    // 105 is a multiple of 5 and fails on the upper limit alone, while 7 lies within the limits
    // and fails on the step. The humanize values 35 and 12 split the two rules in the same way.
    EXPECT_FALSE(model.setStrumMs(105));
    EXPECT_FALSE(model.setStrumMs(7)) << "steps of 5 ms";
    EXPECT_FALSE(model.setStrumDirection(4));
    EXPECT_FALSE(model.setHumanizeMs(35));
    EXPECT_FALSE(model.setHumanizeMs(12));
    EXPECT_FALSE(model.setVelocityRange(90, 80));
    EXPECT_FALSE(model.setVelocityRange(0, 128));
    EXPECT_FALSE(model.setLayoutMode(2));
    EXPECT_FALSE(model.setKeyboardMode(3));
    EXPECT_FALSE(model.setCamera({0.0f, 0.0f, 0.0f}));
    // NaN is unequal to every number, so a test for a changed value would let it through; it takes
    // a check of its own.
    EXPECT_FALSE(model.setCamera({std::nanf(""), 0.0f, 1.0f}));
    EXPECT_FALSE(model.eraseSavedChord(0));
    EXPECT_FALSE(model.setOctave(0)) << "already 0";
    EXPECT_EQ(model.state(), before);
    EXPECT_EQ(model.revision(), 0u);
    EXPECT_TRUE(observer.seen.empty());

    EXPECT_TRUE(model.setOctave(2));
    EXPECT_TRUE(model.addSavedChord("a", {}));
    EXPECT_EQ(observer.seen, (std::vector<std::uint64_t>{1, 2})) << "told after the change";
    // The octave raised just the general revision, and the chord raised both, so the counts are
    // now 2 and 1.
    EXPECT_EQ(model.savedChordsRevision(), 1u);
    // The model was given the observer's address. Once removed, the observer hears nothing of a
    // change that still succeeds.
    model.removeObserver(&observer);
    EXPECT_TRUE(model.setOctave(3));
    EXPECT_EQ(observer.seen.size(), 2u);
}

TEST(ChoiceModel, ASwitchedScaleStartsItsBlocksOnTheirFirstGroups) {
    ChoiceModel model(compiledInScaleShapes());
    model.setInversion(3, 5);
    model.setGroup(3, 5);
    ASSERT_TRUE(model.setScale(1));
    // Whole blocks are compared, so the inversion set on block 3 must be gone as well as its
    // group.
    EXPECT_EQ(model.state().blocks, defaultBlocks(compiledInScaleShapes()[1]));
}

TEST(ChoiceModel, SavedChordsKeepWhatTheStateCanHold) {
    ChoiceModel model(compiledInScaleShapes());
    MidiNote n;
    n.pitch = 70;
    n.noteId = 9;
    // Oversized input is trimmed and still accepted, unlike a number out of range, which is
    // refused. The note's id of 9 is not kept either and reads back as 0.
    ASSERT_TRUE(model.addSavedChord(std::string(200, 'x'), std::vector<MidiNote>(12, n)));
    // Refers into the vector of saved chords, so it is read only before the loop below, whose
    // additions may move the elements.
    const SavedChord& saved = model.state().savedChords.front();
    EXPECT_EQ(saved.label.size(), kMaxSavedChordLabel);
    ASSERT_EQ(saved.notes.size(), kMaxSavedChordNotes);
    EXPECT_EQ(saved.notes[0].noteId, 0);
    // Starts at 1 because the long chord above already fills the first place.
    for (std::size_t i = 1; i < kMaxSavedChords; ++i) ASSERT_TRUE(model.addSavedChord("y", {n}));
    EXPECT_FALSE(model.addSavedChord("one too many", {n}));
    EXPECT_EQ(model.state().savedChords.size(), kMaxSavedChords);
    // What the model holds always passes the codec's check.
    ChoiceState decoded;
    const auto& bytes = model.encoded();
    EXPECT_TRUE(model.decode(bytes.data(), bytes.size(), decoded));
    EXPECT_EQ(decoded, model.state());
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

// Every label the model takes is written so that the state reads back.
TEST(ChoiceModel, LabelsAreKeptAsUtf8ThatReadsBack) {
    // Labels are cut and repaired by bytes. Each byte that is not part of valid UTF-8 becomes one
    // question mark, so a sequence cut after two bytes gives two. The limit is 128 bytes: 127
    // letters plus a two-byte character make 129, and since half a character may not stay, the
    // whole of it goes and 127 are left. Valid control characters, quotes and backslashes are kept
    // as given.
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"Cmaj7\nUpper V:2", "Cmaj7\nUpper V:2"},
        {"quote\" backslash\\ tab\t bell\x07", "quote\" backslash\\ tab\t bell\x07"},
        {"flat \xe2\x99\xad sign", "flat \xe2\x99\xad sign"},
        {"stray \xff\xfe bytes", "stray ?? bytes"},
        {"cut \xe2\x99", "cut ??"},
        {"overlong \xc0\xaf", "overlong ??"},
        {std::string(127, 'a') + "\xc3\xa9", std::string(127, 'a')},
        {std::string(200, 'b'), std::string(128, 'b')},
    };
    for (const auto& c : cases) {
        ChoiceModel model(compiledInScaleShapes());
        ASSERT_TRUE(model.addSavedChord(c.given, {}));
        EXPECT_EQ(model.state().savedChords.front().label, c.kept);
        ChoiceState decoded;
        const auto& bytes = model.encoded();
        // The check converts to true on success and otherwise holds a reason, which is printed
        // when the test fails.
        const StateCheck check = model.decode(bytes.data(), bytes.size(), decoded);
        EXPECT_TRUE(check) << check.reason;
        EXPECT_EQ(decoded, model.state());
    }
}

}  // namespace
}  // namespace vl
