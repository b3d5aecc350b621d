#include <gtest/gtest.h>

#include <cmath>

#include "config/ScaleShape.h"
#include "controller/VSTStateContext.h"

namespace vl {
namespace {

TEST(VSTStateContext, StartsFromItsDefaults) {
    VSTStateContext context;
    EXPECT_EQ(context.getLayoutMode(), 1);
    EXPECT_TRUE(context.getSavedChords().chords.empty());
    EXPECT_EQ(context.getSavedChords().revision, 0u);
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
    ctx.getVoicingSettings().octave = 3;
    EXPECT_EQ(ctx.getVoicingSettings().octave, 3);
    ctx.setLayoutMode(0);
    EXPECT_EQ(ctx.getLayoutMode(), 0);
    ctx.setLayoutMode(7);
    EXPECT_EQ(ctx.getLayoutMode(), 7) << "stored as given";
    CameraState camera;
    camera.zoom = 2.5f;
    camera.view.setCenter(1.0f, 2.0f);
    ctx.setCameraState(camera);
    camera.zoom = 9.0f;
    EXPECT_EQ(ctx.getCameraState().zoom, 2.5f) << "a copy is stored";
    EXPECT_EQ(ctx.getCameraState().view.getCenter(), sf::Vector2f(1.0f, 2.0f));
    ctx.getConfig().selectNextScale();
    EXPECT_EQ(ctx.getConfig().scaleName, "Natural Minor");
}

TEST(SavedChordList, AddAndEraseRaiseTheRevision) {
    SavedChordList list;
    MidiNote n;
    n.pitch = 60;
    list.addSavedChord("first", {n});
    n.pitch = 62;
    list.addSavedChord("second", {n, n});
    list.eraseSavedChord(0);
    ASSERT_EQ(list.chords.size(), 1u);
    EXPECT_EQ(list.chords.front().label, "second");
    EXPECT_EQ(list.chords.front().notes.size(), 2u);
    EXPECT_EQ(list.revision, 3u);
    list.eraseSavedChord(5);
    EXPECT_EQ(list.chords.size(), 1u);
    EXPECT_EQ(list.revision, 3u) << "an index past the end changes nothing";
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
        if (i > 0) config.selectNextScale();
        EXPECT_EQ(shapes[i].groupCount, config.chordGroups.size()) << config.scaleName;
        EXPECT_EQ(shapes[i].chordBoxCount, config.sizes.chordBoxCount) << config.scaleName;
        ASSERT_EQ(shapes[i].defaultGroups.size(), config.layout.size()) << config.scaleName;
        for (std::size_t k = 0; k < config.layout.size(); ++k)
            EXPECT_EQ(shapes[i].defaultGroups[k], config.layout[k].defaultLayer) << config.scaleName << " " << k;
    }
}

struct CountingObserver final : IChoiceObserver {
    void onChoicesChanged(const ChoiceModel& model) override { seen.push_back(model.revision()); }
    std::vector<std::uint64_t> seen;
};

// One step of a value box or of the I and L keys, from a value to the next.
struct StepCase {
    const char* what;
    bool group;
    int from;
    int delta;
    int to;
};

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
    EXPECT_FALSE(model.setVoicing(6));
    EXPECT_FALSE(model.setVelocityRange(90, 80));
    EXPECT_FALSE(model.setVelocityRange(0, 128));
    EXPECT_FALSE(model.setLayoutMode(2));
    EXPECT_FALSE(model.setKeyboardMode(3));
    EXPECT_FALSE(model.setCamera({0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(model.setCamera({std::nanf(""), 0.0f, 1.0f}));
    EXPECT_FALSE(model.eraseSavedChord(0));
    EXPECT_FALSE(model.setOctave(0)) << "already 0";
    EXPECT_EQ(model.state(), before);
    EXPECT_EQ(model.revision(), 0u);
    EXPECT_TRUE(observer.seen.empty());

    EXPECT_TRUE(model.setOctave(2));
    EXPECT_TRUE(model.addSavedChord("a", {}));
    EXPECT_EQ(observer.seen, (std::vector<std::uint64_t>{1, 2})) << "told after the change";
    EXPECT_EQ(model.savedChordsRevision(), 1u);
    model.removeObserver(&observer);
    EXPECT_TRUE(model.setOctave(3));
    EXPECT_EQ(observer.seen.size(), 2u);
}

TEST(ChoiceModel, ASwitchedScaleStartsItsBlocksOnTheirFirstGroups) {
    ChoiceModel model(compiledInScaleShapes());
    model.setInversion(3, 5);
    model.setGroup(3, 5);
    ASSERT_TRUE(model.setScale(1));
    EXPECT_EQ(model.state().blocks, defaultBlocks(compiledInScaleShapes()[1]));
}

TEST(ChoiceModel, SavedChordsKeepWhatTheStateCanHold) {
    ChoiceModel model(compiledInScaleShapes());
    MidiNote n;
    n.pitch = 70;
    n.noteId = 9;
    ASSERT_TRUE(model.addSavedChord(std::string(200, 'x'), std::vector<MidiNote>(12, n)));
    const SavedChord& saved = model.state().savedChords.front();
    EXPECT_EQ(saved.label.size(), kMaxSavedChordLabel);
    ASSERT_EQ(saved.notes.size(), kMaxSavedChordNotes);
    EXPECT_EQ(saved.notes[0].noteId, 0);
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
        const StateCheck check = model.decode(bytes.data(), bytes.size(), decoded);
        EXPECT_TRUE(check) << check.reason;
        EXPECT_EQ(decoded, model.state());
    }
}

}  // namespace
}  // namespace vl
