// The scene: camera pan and zoom, the routing of events, the scale switch
// and the one-time set-up of camera and screen view.
#include <cmath>

#include "blocks/NoteChordBlock.h"
#include "blocks/SavedChordBar.h"
#include "blocks/ScaleBlock.h"
#include "gui/VSTPluginScene.h"
#include "support/BlockFixture.h"

namespace vl::test {
namespace {

class SceneTest : public BlockTest {
protected:
    void SetUp() override {
        BlockTest::SetUp();
        context.getCameraState() = CameraState{};  // as a new context has it
        context.getCameraState().view.setSize(kWidth, kHeight);
        // The world's origin stays in the middle of the window, one unit a
        // pixel: the fit, which would move it, has tests of its own.
        context.getChoices().setCamera({0.0f, 0.0f, 1.0f, false});
        scene = std::make_unique<VSTPluginScene>(plugin);
        scene->init(target);
    }
    void send(const sf::Event& e) { scene->handleEvent(target, e); }
    static sf::Event wheel(sf::Mouse::Wheel w, float delta, sf::Vector2i at) {
        sf::Event e{};
        e.type = sf::Event::MouseWheelScrolled;
        e.mouseWheelScroll.wheel = w;
        e.mouseWheelScroll.delta = delta;
        e.mouseWheelScroll.x = at.x;
        e.mouseWheelScroll.y = at.y;
        return e;
    }
    CameraState& camera() { return context.getCameraState(); }
    // A camera the editors take, as from a restored state.
    void restoreCamera(const CameraChoice& chosen) {
        ChoiceState state = context.getChoices().state();
        state.camera = chosen;
        context.getChoices().replace(state);
    }

    std::unique_ptr<VSTPluginScene> scene;
};

TEST_F(SceneTest, FirstInitCentresTheWorldAndLaterOnesShowTheChosenCamera) {
    EXPECT_TRUE(camera().initialized);
    EXPECT_EQ(camera().view.getCenter(), sf::Vector2f(0, 0));
    EXPECT_EQ(camera().view.getSize(), sf::Vector2f(kWidth, kHeight));
    EXPECT_EQ(context.getFrameStats().uiView.getCenter(), sf::Vector2f(kWidth / 2, kHeight / 2));
    context.getChoices().setCamera({30.0f, 40.0f, 2.0f, false});
    camera().dragging = true;
    VSTPluginScene second(context);
    second.init(target);
    EXPECT_EQ(camera().view.getCenter(), sf::Vector2f(30, 40));
    EXPECT_EQ(camera().view.getSize(), sf::Vector2f(2 * kWidth, 2 * kHeight));
    EXPECT_FALSE(camera().dragging) << "a drag cut short by a closed editor does not go on";
}

TEST_F(SceneTest, WheelZoomsAboutThePointerWithinItsBounds) {
    const sf::Vector2i pointer{900, 200};
    const sf::Vector2f under = target.mapPixelToCoords(pointer, camera().view);
    for (int i = 0; i < 31; ++i) send(wheel(sf::Mouse::VerticalWheel, 1, pointer));
    EXPECT_NEAR(camera().zoom, 0.0521f, 0.0001f);
    const sf::Vector2f after = target.mapPixelToCoords(pointer, camera().view);
    EXPECT_NEAR(after.x, under.x, 0.05f);
    EXPECT_NEAR(after.y, under.y, 0.05f);
    const sf::View before = camera().view;
    send(wheel(sf::Mouse::VerticalWheel, 1, pointer));  // would give 0.0474
    EXPECT_NEAR(camera().zoom, 0.0521f, 0.0001f);
    EXPECT_EQ(camera().view.getSize(), before.getSize());

    restoreCamera({0.0f, 0.0f, 1.0f, false});
    for (int i = 0; i < 41; ++i) send(wheel(sf::Mouse::VerticalWheel, -1, pointer));
    EXPECT_NEAR(camera().zoom, 49.79f, 0.01f);
    send(wheel(sf::Mouse::VerticalWheel, -1, pointer));  // would give 54.76
    EXPECT_NEAR(camera().zoom, 49.79f, 0.01f);
    send(wheel(sf::Mouse::VerticalWheel, 0, pointer));
    EXPECT_NEAR(camera().zoom, 49.79f, 0.01f);
}

TEST_F(SceneTest, RightDragPansAndNeverReachesTheBoxes) {
    const sf::Vector2i box0 = pixelOf({-25, -25});
    send(press(box0, sf::Mouse::Right));
    EXPECT_TRUE(camera().dragging);
    send(move(box0 + sf::Vector2i(100, 50)));
    EXPECT_EQ(camera().view.getCenter(), sf::Vector2f(-100, -50)) << "the grid follows the mouse";
    EXPECT_EQ(scene->editorContext().hovered(), nullptr) << "moves while dragging only pan";
    send(release(box0 + sf::Vector2i(100, 50), sf::Mouse::Right));
    EXPECT_FALSE(camera().dragging);
    EXPECT_TRUE(messenger.calls.empty());
    // Without the right button held, moves reach the blocks; zoomed, pans are in world units.
    send(move(pixelOf({-25, -25})));
    EXPECT_NE(scene->editorContext().hovered(), nullptr);
    restoreCamera({-100.0f, -50.0f, 2.0f, false});
    send(press({10, 10}, sf::Mouse::Right));
    send(move({20, 10}));
    EXPECT_EQ(camera().view.getCenter(), sf::Vector2f(-120, -50));
}

TEST_F(SceneTest, ReleasingCCyclesTheFourScalesAndRebuildsTheBlock) {
    const char* names[] = {"Natural Minor", "Harmonic Minor", "Melodic Minor", "Major"};
    for (const char* name : names) {
        const ScaleBlock* old = scene->scaleBlock();
        send(keyDown(sf::Keyboard::C));
        EXPECT_EQ(scene->scaleBlock(), old) << "the press goes to the blocks";
        sf::Event up = keyUp(sf::Keyboard::C);
        up.key.control = true;  // any modifiers
        send(up);
        EXPECT_EQ(context.getConfig().scaleName, name);
        ASSERT_NE(scene->scaleBlock(), nullptr);
        EXPECT_EQ(scene->scaleBlock()->statusText(ScaleBlock::kScaleNameRow).getString(),
                  "C " + std::string(name) + " [c]");
    }
}

TEST_F(SceneTest, HoveredBoxIsForgottenWhenTheScaleSwitches) {
    send(move(pixelOf({-25, -25})));
    ASSERT_NE(scene->editorContext().hovered(), nullptr);
    send(keyUp(sf::Keyboard::C));
    EXPECT_EQ(scene->editorContext().hovered(), nullptr);
}

TEST_F(SceneTest, TheBarTakesPressesAndMovesOverItsButtonsBeforeTheGridBeneath) {
    // Nine saved chords reach x 608..683 on the bottom row, over the lowest
    // chord boxes of the first column of the grid.
    for (int i = 0; i < 9; ++i) {
        MidiNote n;
        n.pitch = static_cast<std::uint8_t>(40 + i);
        n.velocity = 99;
        context.getChoices().addSavedChord("saved " + std::to_string(i), {n});
    }
    scene->update(target, sf::Time::Zero);
    const sf::Vector2i shared{620, 750};
    ASSERT_EQ(scene->savedChordBar()->buttonAt(target, shared), 8);
    ASSERT_EQ(scene->scaleBlock()->noteBlocks()[2]->chordBoxAt(target, shared, sf::Transform()), 8);

    send(move(pixelOf({-25, -25})));
    ASSERT_NE(scene->editorContext().hovered(), nullptr);
    send(move(shared));
    EXPECT_EQ(scene->editorContext().hovered(), nullptr) << "the bar took the move: the grid shows no hover";
    EXPECT_NE(scene->savedChordBar()->getSelected(), nullptr);

    send(press(shared));
    ASSERT_EQ(messenger.calls.size(), 1u);
    EXPECT_EQ(messenger.calls[0].notes, context.getChoices().state().savedChords[8].notes)
        << "the saved chord, not the box";

    // Events the grid consumes, or nobody does, clear the bar's highlight.
    send(move(pixelOf({-25, -25})));
    EXPECT_EQ(scene->savedChordBar()->getSelected(), nullptr);
    send(move(shared));
    send(keyUp(sf::Keyboard::Space));
    EXPECT_EQ(scene->savedChordBar()->getSelected(), nullptr);
}

TEST_F(SceneTest, ALeftReleaseStopsTheChordWhereverItIsAndWithoutAScaleBlock) {
    struct Case {
        const char* where;
        sf::Vector2i at;
        bool withoutScaleBlock;
    };
    const Case cases[] = {
        {"over a chord box", pixelOf({-25, -25}), false},
        {"over nothing", {5, 300}, false},
        {"over the bar's row", {40, 750}, false},
        {"with no scale block", pixelOf({-25, -25}), true},
    };
    MidiNote note;
    note.pitch = 60;
    note.velocity = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.withoutScaleBlock) {
            // A configuration the blocks cannot index: the scene builds none.
            context.getConfig().layout[0].defaultLayer = 200;
            ++context.getConfig().revision;
            scene->update(target, sf::Time::Zero);
            ASSERT_EQ(scene->scaleBlock(), nullptr);
        }
        messenger.sendNotes({note});
        send(release(c.at, sf::Mouse::Right));
        EXPECT_TRUE(messenger.playing) << "a right release is no stop";
        send(release(c.at));
        EXPECT_FALSE(messenger.playing);
        ASSERT_FALSE(messenger.calls.empty());
        EXPECT_TRUE(messenger.calls.back().stop);
    }
}

TEST_F(SceneTest, ASecondEditorFollowsAScaleSwitchMadeInTheFirst) {
    VSTPluginScene other(plugin);
    other.init(target);
    send(keyUp(sf::Keyboard::C));  // Natural Minor has more chord groups than Major
    ASSERT_EQ(context.getConfig().scaleName, "Natural Minor");
    other.update(target, sf::Time::Zero);
    ASSERT_NE(other.scaleBlock(), nullptr);
    EXPECT_EQ(other.scaleBlock()->statusText(ScaleBlock::kScaleNameRow).getString(), "C Natural Minor [c]");
    // Its blocks index the new groups: every chord box plays.
    for (int i = 0; i < 10; ++i) {
        const sf::Vector2f box = i < 4 ? sf::Vector2f(-25 + 50 * i, -25) : sf::Vector2f(-25, 25);
        other.handleEvent(target, press(pixelOf(box)));
    }
    EXPECT_EQ(messenger.calls.size(), 10u);
}

// Two editors of one plug-in: what each hovers stays with it, also when one
// switches to a scale with fewer chord groups than the other still shows.
TEST_F(SceneTest, EachEditorKeepsItsOwnHover) {
    send(keyUp(sf::Keyboard::C));  // both on Natural Minor: block 0 shows group 6 of 13
    auto other = std::make_unique<VSTPluginScene>(plugin);
    other->init(target);
    const sf::Vector2i box0 = pixelOf({-25, -25});
    send(move(box0));
    const NoteChordBlock& hoveredHere = *scene->scaleBlock()->noteBlocks()[0]->getComponents().chordBoxes[0];
    ASSERT_EQ(scene->editorContext().hovered(), &hoveredHere.getComponents());
    const sf::Color highlight = hoveredHere.getComponents().boxRect.getFillColor();

    // The other editor goes on to Major (6 groups) and hovers there.
    for (int i = 0; i < 3; ++i) other->handleEvent(target, keyUp(sf::Keyboard::C));
    ASSERT_EQ(context.getConfig().scaleName, "Major");
    EXPECT_NO_THROW(other->handleEvent(target, move(box0)));
    EXPECT_NO_THROW(other->handleEvent(target, move(pixelOf({25, -25}))));
    ASSERT_NE(other->editorContext().hovered(), nullptr);
    EXPECT_EQ(scene->editorContext().hovered(), &hoveredHere.getComponents()) << "this editor's hover is its own";
    EXPECT_EQ(hoveredHere.getComponents().boxRect.getFillColor(), highlight);

    // This editor follows the switch: its old blocks go, and with them its hover.
    scene->update(target, sf::Time::Zero);
    EXPECT_EQ(scene->editorContext().hovered(), nullptr);
    send(move(box0));
    ASSERT_NE(scene->editorContext().hovered(), nullptr);
    // A closed editor leaves nothing the other one reaches.
    other.reset();
    send(move(pixelOf({25, -25})));
    EXPECT_NE(scene->editorContext().hovered(), nullptr);
}

TEST_F(SceneTest, KeysActOnTheBlockUnderThePointerAfterPansAndScaleSwitches) {
    auto inversionOf = [&](std::size_t k) { return scene->scaleBlock()->noteBlocks()[k]->getInversion(); };
    // Over the note box of position 0; a right drag takes the grid along, so
    // the pointer stays over the same block, which never saw those moves.
    const sf::Vector2i start = pixelOf({50, 20});
    send(move(start));
    send(press(start, sf::Mouse::Right));
    send(move(start + sf::Vector2i(205, 0)));
    send(release(start + sf::Vector2i(205, 0), sf::Mouse::Right));
    send(keyDown(sf::Keyboard::I));
    EXPECT_EQ(inversionOf(0), 1);
    EXPECT_EQ(inversionOf(3), 0) << "position 3 lies under where the drag started";

    // A new scale block knows where the pointer is without a further move.
    send(keyUp(sf::Keyboard::C));
    send(keyDown(sf::Keyboard::I));
    EXPECT_EQ(inversionOf(0), 1);
}

TEST(SceneWithBrokenScale, AFailedSwitchKeepsThePreviousScalePlayable) {
    static const std::string broken = R"({"name":"Broken","layout":{"intervals":[{"defaultLayer":7,)"
                                      R"("intervalFromTonic":0,"isIncluded":true}]},"chordGroups":[]})";
    DocumentSet documents = compiledInDocuments();
    documents.scales[1] = {broken.data(), broken.size()};
    VSTStateContext context(documents);
    RecordingMessenger messenger;
    context.setMidiMessenger(&messenger);
    sf::RenderTexture target;
    ASSERT_TRUE(makeTarget(target, 1280, 768));
    context.getCameraState().view.setSize(1280, 768);
    context.getChoices().setCamera({0.0f, 0.0f, 1.0f, false});  // the origin in the middle, for the press below
    VSTPluginScene scene(context);
    scene.init(target);

    sf::Event up{};
    up.type = sf::Event::KeyReleased;
    up.key.code = sf::Keyboard::C;
    scene.handleEvent(target, up);
    EXPECT_EQ(context.getConfig().scaleName, "Major");
    ASSERT_NE(scene.scaleBlock(), nullptr);
    sf::Event press{};
    press.type = sf::Event::MouseButtonPressed;
    press.mouseButton = {sf::Mouse::Left, 640 - 25, 384 - 25};
    scene.handleEvent(target, press);
    EXPECT_EQ(messenger.calls.size(), 1u) << "the rebuilt block still plays";
    scene.handleEvent(target, up);  // the same switch fails the same way, again harmlessly
    EXPECT_EQ(context.getConfig().scaleName, "Major");
    ASSERT_NE(scene.scaleBlock(), nullptr);
}

}  // namespace
}  // namespace vl::test
