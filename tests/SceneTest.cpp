// The scene: camera pan and zoom, the routing of events, the scale switch
// and the one-time set-up of camera and screen view.
#include <cmath>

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
        scene = std::make_unique<VSTPluginScene>(context);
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

    std::unique_ptr<VSTPluginScene> scene;
};

TEST_F(SceneTest, FirstInitCentresTheWorldAndLaterOnesChangeNothing) {
    EXPECT_TRUE(camera().initialized);
    EXPECT_EQ(camera().view.getCenter(), sf::Vector2f(0, 0));
    EXPECT_EQ(camera().view.getSize(), sf::Vector2f(kWidth, kHeight));
    EXPECT_EQ(context.getFrameStats().uiView.getCenter(), sf::Vector2f(kWidth / 2, kHeight / 2));
    camera().view.move(30, 40);
    camera().dragging = true;
    VSTPluginScene second(context);
    second.init(target);
    EXPECT_EQ(camera().view.getCenter(), sf::Vector2f(30, 40));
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

    camera() = CameraState{};
    camera().view.setSize(kWidth, kHeight);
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
    EXPECT_EQ(context.getHovered(), nullptr) << "moves while dragging only pan";
    send(release(box0 + sf::Vector2i(100, 50), sf::Mouse::Right));
    EXPECT_FALSE(camera().dragging);
    EXPECT_TRUE(messenger.calls.empty());
    // Without the right button held, moves reach the blocks; zoomed, pans are in world units.
    send(move(pixelOf({-25, -25})));
    EXPECT_NE(context.getHovered(), nullptr);
    camera().zoom = 2.0f;
    camera().view.zoom(2.0f);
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
        EXPECT_EQ(scene->scaleBlock()->statusText(ScaleBlock::kScaleNameRow).getString(), std::string(name) + " [c]");
    }
}

TEST_F(SceneTest, HoveredBoxIsForgottenWhenTheScaleSwitches) {
    send(move(pixelOf({-25, -25})));
    ASSERT_NE(context.getHovered(), nullptr);
    send(keyUp(sf::Keyboard::C));
    EXPECT_EQ(context.getHovered(), nullptr);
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
    ASSERT_TRUE(target.create(1280, 768));
    context.getCameraState().view.setSize(1280, 768);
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
