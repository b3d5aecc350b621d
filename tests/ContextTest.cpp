#include <gtest/gtest.h>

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
