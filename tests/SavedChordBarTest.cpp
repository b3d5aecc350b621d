#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include "blocks/InterfaceFont.h"
#include "blocks/SavedChordBar.h"
#include "controller/VSTStateContext.h"
#include "hosts/common/GlDriverPin.h"
#include "support/RecordingMessenger.h"

#include <X11/Xlib.h>

namespace vl {
namespace {

const sf::Color kCyan{0, 255, 255, 255};
const sf::Color kSelectedFill{0, 255, 255, 64};

std::vector<MidiNote> notes(std::initializer_list<std::pair<int, int>> pitchAndVelocity) {
    std::vector<MidiNote> out;
    for (auto [pitch, velocity] : pitchAndVelocity) {
        MidiNote note{};
        note.flag = 1;
        note.pitch = static_cast<std::uint8_t>(pitch);
        note.velocity = static_cast<std::uint8_t>(velocity);
        out.push_back(note);
    }
    return out;
}

bool sameNotes(const std::vector<MidiNote>& a, const std::vector<MidiNote>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].flag != b[i].flag || a[i].channel != b[i].channel || a[i].pitch != b[i].pitch ||
            a[i].velocity != b[i].velocity || a[i].noteId != b[i].noteId)
            return false;
    }
    return true;
}

sf::Event press(sf::Mouse::Button button, sf::Vector2f at) {
    sf::Event e{};
    e.type = sf::Event::MouseButtonPressed;
    e.mouseButton = {button, static_cast<int>(at.x), static_cast<int>(at.y)};
    return e;
}

sf::Event moveTo(sf::Vector2f at) {
    sf::Event e{};
    e.type = sf::Event::MouseMoved;
    e.mouseMove = {static_cast<int>(at.x), static_cast<int>(at.y)};
    return e;
}

class SavedChordBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drawing needs an OpenGL context, hence a display; without one this
        // fails. The connection stays open while the test runs: an X server
        // resets when its last client leaves, and refuses connections meanwhile.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run the tests under xvfb-run";
        texture.emplace();
        ASSERT_TRUE(target().create(1280, 768));
        host::pinGlDriver();
        context.getFrameStats().uiView = target().getDefaultView();
        context.setMidiMessenger(&messenger);
    }

    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    void save(const std::string& label, std::vector<MidiNote> chord) {
        context.getChoices().addSavedChord(label, std::move(chord));
    }
    void saveThree() {
        save("C\nmaj", notes({{60, 90}, {64, 71}, {67, 127}}));
        save("Dm", notes({{62, 63}, {65, 100}, {69, 64}}));
        save("Em7", notes({{64, 80}, {67, 81}, {71, 82}, {74, 83}}));
    }

    // The centre of button i, in pixels of the target.
    sf::Vector2f centreOf(std::size_t i) const {
        const sf::RectangleShape& rect = bar.getButtons().at(i)->rect;
        return rect.getPosition() + rect.getSize() / 2.0f;
    }
    const SavedChordButton* button(std::size_t i) const { return bar.getButtons().at(i).get(); }
    std::vector<std::string> shownLabels() const {
        std::vector<std::string> out;
        for (const auto& b : bar.getButtons()) out.push_back(b->caption.getString().toAnsiString());
        return out;
    }
    int highlighted() const {
        int found = -1;
        for (std::size_t i = 0; i < bar.getButtons().size(); ++i) {
            if (button(i)->rect.getFillColor() == kSelectedFill) {
                EXPECT_EQ(found, -1) << "two buttons highlighted";
                found = static_cast<int>(i);
            } else {
                EXPECT_EQ(button(i)->rect.getFillColor(), sf::Color::Transparent);
            }
        }
        EXPECT_EQ(bar.getSelected(), found < 0 ? nullptr : button(static_cast<std::size_t>(found)));
        return found;
    }

    // Made in SetUp, once the display is known to be there: SFML aborts
    // when a render target is made without one.
    Display* display = nullptr;
    std::optional<sf::RenderTexture> texture;
    sf::RenderTexture& target() { return *texture; }
    VSTStateContext context;
    test::RecordingMessenger messenger;
    SavedChordBar bar{context};
};

TEST_F(SavedChordBarTest, ShowsTheSavedChordsInARowAlongTheBottom) {
    bar.update(target());
    EXPECT_TRUE(bar.getButtons().empty());
    saveThree();
    bar.update(target());
    ASSERT_EQ(bar.getButtons().size(), 3u);
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"C\nmaj", "Dm", "Em7"}));
    for (std::size_t i = 0; i < 3; ++i) {
        const SavedChordButton& b = *button(i);
        EXPECT_EQ(b.rect.getPosition(), sf::Vector2f(76.0f * static_cast<float>(i), 768.0f - 51.0f));
        EXPECT_EQ(b.rect.getSize(), sf::Vector2f(75.0f, 50.0f));
        EXPECT_EQ(b.rect.getOutlineColor(), kCyan);
        EXPECT_EQ(b.rect.getOutlineThickness(), 1.0f);
        EXPECT_EQ(b.caption.getPosition(), b.rect.getPosition());
        EXPECT_EQ(b.caption.getCharacterSize(), 14u);
        EXPECT_EQ(b.caption.getFillColor(), kCyan);
        EXPECT_EQ(b.caption.getFont(), &interfaceFont());
    }
    EXPECT_EQ(highlighted(), -1);

    // An update with nothing changed keeps the buttons, highlight included.
    bar.select(bar.getButtons()[1].get());
    const SavedChordButton* second = button(1);
    bar.update(target());
    EXPECT_EQ(button(1), second);
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(SavedChordBarTest, LeftClickSendsTheSavedNotesAsTheyWereSaved) {
    saveThree();
    save("empty", {});
    bar.update(target());
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(1))));
    }
    ASSERT_EQ(messenger.calls.size(), 2u);
    for (const auto& call : messenger.calls) {
        EXPECT_FALSE(call.stop);
        EXPECT_TRUE(sameNotes(call.notes, context.getChoices().state().savedChords[1].notes));
    }
    EXPECT_EQ(highlighted(), 1);

    // An empty saved chord goes out as an empty chord.
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(3))));
    ASSERT_EQ(messenger.calls.size(), 3u);
    EXPECT_TRUE(messenger.calls.back().notes.empty());
    EXPECT_EQ(highlighted(), 3);

    // Without a messenger the click still selects.
    context.setMidiMessenger(nullptr);
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(0))));
    EXPECT_EQ(messenger.calls.size(), 3u);
    EXPECT_EQ(highlighted(), 0);
}

TEST_F(SavedChordBarTest, OnlyLeftAndMiddlePressesOnAButtonAreConsumed) {
    saveThree();
    bar.update(target());
    const sf::Vector2f onButton = centreOf(2);
    sf::Event release = press(sf::Mouse::Left, onButton);
    release.type = sf::Event::MouseButtonReleased;
    sf::Event key{};
    key.type = sf::Event::KeyPressed;
    key.key.code = sf::Keyboard::R;
    sf::Event wheel{};
    wheel.type = sf::Event::MouseWheelScrolled;
    wheel.mouseWheelScroll = {sf::Mouse::VerticalWheel, 1.0f, static_cast<int>(onButton.x),
                              static_cast<int>(onButton.y)};
    const sf::Event ignored[] = {press(sf::Mouse::Right, onButton), press(sf::Mouse::XButton1, onButton),
                                 press(sf::Mouse::XButton2, onButton), release, key, wheel,
                                 // Outside the row: above it, right of the last button, below the window.
                                 press(sf::Mouse::Left, {100.0f, 700.0f}), press(sf::Mouse::Left, {240.0f, 740.0f}),
                                 press(sf::Mouse::Middle, {240.0f, 740.0f}), moveTo({600.0f, 300.0f})};
    for (const sf::Event& event : ignored)
        EXPECT_FALSE(bar.handleEvent(target(), event)) << "event kind " << event.type;
    EXPECT_TRUE(messenger.calls.empty());
    EXPECT_EQ(context.getChoices().state().savedChords.size(), 3u);
    EXPECT_EQ(highlighted(), -1);

    // Edges of the last button, outline included ([151, 228) x [716, 768)):
    // top inclusive, right and bottom exclusive.
    EXPECT_EQ(bar.buttonAt(target(), {227, 716}), 2);
    EXPECT_EQ(bar.buttonAt(target(), {228, 740}), -1);
    EXPECT_EQ(bar.buttonAt(target(), {200, 715}), -1);
    EXPECT_EQ(bar.buttonAt(target(), {200, 767}), 2);
    EXPECT_EQ(bar.buttonAt(target(), {200, 768}), -1);
    // Neighbouring outlines overlap by one pixel; the earlier button wins.
    EXPECT_EQ(bar.buttonAt(target(), {151, 740}), 1);
}

TEST_F(SavedChordBarTest, MiddleClickDeletesAndRebuildsAtOnce) {
    saveThree();
    bar.update(target());
    bar.handleEvent(target(), moveTo(centreOf(2)));
    ASSERT_EQ(highlighted(), 2);
    const std::uint32_t revision = context.getChoices().savedChordsRevision();

    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Middle, centreOf(0))));
    EXPECT_TRUE(messenger.calls.empty());
    EXPECT_EQ(context.getChoices().savedChordsRevision(), revision + 1);
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Dm", "Em7"}));
    EXPECT_EQ(button(0)->rect.getPosition(), sf::Vector2f(0.0f, 717.0f));
    EXPECT_EQ(button(1)->rect.getPosition(), sf::Vector2f(76.0f, 717.0f));
    EXPECT_EQ(highlighted(), -1);

    // The former second chord now plays from the first place.
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(0))));
    ASSERT_EQ(messenger.calls.size(), 1u);
    EXPECT_EQ(messenger.calls[0].notes.front().pitch, 62);
    // The raised revision makes the next update rebuild once more.
    bar.update(target());
    EXPECT_EQ(highlighted(), -1);
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Dm", "Em7"}));
}

TEST_F(SavedChordBarTest, ResizingMovesTheRowToTheNewBottomEdge) {
    saveThree();
    bar.update(target());
    sf::RenderTexture smaller;
    ASSERT_TRUE(smaller.create(800, 600));
    context.getFrameStats().uiView = smaller.getDefaultView();
    bar.update(smaller);
    ASSERT_EQ(bar.getButtons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(button(i)->rect.getPosition(), sf::Vector2f(76.0f * static_cast<float>(i), 549.0f));
    }
    EXPECT_EQ(context.getChoices().state().savedChords.size(), 3u);
    EXPECT_EQ(bar.buttonAt(smaller, {10, 560}), 0);
    EXPECT_EQ(bar.buttonAt(smaller, {10, 740}), -1);
}

TEST_F(SavedChordBarTest, HoverMovesTheHighlightAndClearHoverRemovesIt) {
    saveThree();
    bar.update(target());
    EXPECT_TRUE(bar.handleEvent(target(), moveTo(centreOf(1))));
    EXPECT_EQ(highlighted(), 1);
    EXPECT_TRUE(bar.handleEvent(target(), moveTo(centreOf(2))));
    EXPECT_EQ(highlighted(), 2);
    // Off the bar the event is left to the scene, which then calls clearHover.
    EXPECT_FALSE(bar.handleEvent(target(), moveTo({640.0f, 200.0f})));
    EXPECT_EQ(highlighted(), 2);
    bar.clearHover();
    EXPECT_EQ(highlighted(), -1);
    bar.clearHover();
    EXPECT_EQ(highlighted(), -1);

    bar.select(bar.getButtons()[0].get());
    bar.select(bar.getButtons()[0].get());
    EXPECT_EQ(highlighted(), 0);
    bar.select(nullptr);
    EXPECT_EQ(highlighted(), -1);
}

TEST_F(SavedChordBarTest, HitsFollowTheScreenViewNotTheTargetsView) {
    saveThree();
    bar.update(target());
    // The grid's camera, panned and zoomed, is still set on the target().
    sf::View camera = target().getDefaultView();
    camera.move(-300.0f, 250.0f);
    camera.zoom(0.4f);
    target().setView(camera);
    for (std::size_t i = 0; i < 3; ++i) {
        const sf::Vector2f centre = centreOf(i);
        EXPECT_EQ(bar.buttonAt(target(), {static_cast<int>(centre.x), static_cast<int>(centre.y)}),
                  static_cast<int>(i));
    }
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(2))));
    ASSERT_EQ(messenger.calls.size(), 1u);
    EXPECT_TRUE(sameNotes(messenger.calls[0].notes, context.getChoices().state().savedChords[2].notes));
}

TEST_F(SavedChordBarTest, ButtonsOfChordsAnotherEditorErasedAreNoHit) {
    saveThree();
    bar.update(target());
    // A second editor of the same controller deletes the two newest chords;
    // this bar has not updated since.
    context.getChoices().eraseSavedChord(2);
    context.getChoices().eraseSavedChord(1);
    ASSERT_EQ(bar.getButtons().size(), 3u);
    EXPECT_FALSE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(2))));
    EXPECT_FALSE(bar.handleEvent(target(), press(sf::Mouse::Middle, centreOf(1))));
    EXPECT_FALSE(bar.handleEvent(target(), moveTo(centreOf(1))));
    EXPECT_TRUE(messenger.calls.empty());
    EXPECT_EQ(context.getChoices().state().savedChords.size(), 1u);

    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(0))));
    ASSERT_EQ(messenger.calls.size(), 1u);
    EXPECT_TRUE(sameNotes(messenger.calls[0].notes, context.getChoices().state().savedChords[0].notes));
    bar.update(target());
    EXPECT_EQ(bar.getButtons().size(), 1u);
}

// The choices keep at most 255 saved chords (what a state holds); the bar
// shows every one of them.
TEST_F(SavedChordBarTest, ShowsEverySavedChordUpToTheMostTheChoicesKeep) {
    for (int i = 0; i < 300; ++i) save(std::to_string(i), notes({{i % 128, 1 + i % 127}}));
    ASSERT_EQ(context.getChoices().state().savedChords.size(), kMaxSavedChords) << "later saves are refused";
    bar.update(target());
    ASSERT_EQ(bar.getButtons().size(), kMaxSavedChords);
    EXPECT_EQ(button(254)->caption.getString().toAnsiString(), "254");
    EXPECT_EQ(button(254)->rect.getPosition().x, 76.0f * 254.0f);

    // Buttons past the right edge come into reach only through another
    // screen view; the index stays the chord's own.
    sf::View shifted = target().getDefaultView();
    shifted.move(76.0f * 230.0f, 0.0f);
    context.getFrameStats().uiView = shifted;
    const sf::Vector2f centre = centreOf(240) - sf::Vector2f(76.0f * 230.0f, 0.0f);
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centre)));
    ASSERT_EQ(messenger.calls.size(), 1u);
    EXPECT_TRUE(sameNotes(messenger.calls[0].notes, context.getChoices().state().savedChords[240].notes));
    EXPECT_EQ(highlighted(), 240);
}

TEST_F(SavedChordBarTest, DrawsTheButtonsWhereTheirHitTestsAre) {
    saveThree();
    bar.update(target());
    bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(1)));
    sf::View camera = target().getDefaultView();
    camera.move(-200.0f, 90.0f);
    camera.zoom(2.0f);
    target().setView(camera);

    target().clear(sf::Color::Black);
    target().draw(bar);
    target().display();
    EXPECT_EQ(target().getView().getCenter(), camera.getCenter()) << "the target's view is restored";
    EXPECT_EQ(target().getView().getSize(), camera.getSize());
    const sf::Image image = target().getTexture().copyToImage();

    auto near = [](sf::Color a, sf::Color b) {
        return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
    };
    const sf::Color highlight{0, 64, 64};  // the selected fill over black
    // A point in the lower right of each box, clear of its caption.
    for (std::size_t i = 0; i < 3; ++i) {
        const sf::Vector2f inside = button(i)->rect.getPosition() + sf::Vector2f(65.0f, 42.0f);
        const sf::Vector2i pixel{static_cast<int>(inside.x), static_cast<int>(inside.y)};
        EXPECT_EQ(bar.buttonAt(target(), pixel), static_cast<int>(i));
        const sf::Color seen = image.getPixel(static_cast<unsigned>(pixel.x), static_cast<unsigned>(pixel.y));
        EXPECT_TRUE(near(seen, i == 1 ? highlight : sf::Color::Black))
            << "button " << i << " at " << pixel.x << "," << pixel.y << ": " << int(seen.r) << " " << int(seen.g) << " "
            << int(seen.b);
    }
    // The outline is the first pixel row and column outside each box.
    EXPECT_TRUE(near(image.getPixel(75, 740), kCyan));
    EXPECT_TRUE(near(image.getPixel(100, 716), kCyan));
    EXPECT_TRUE(near(image.getPixel(100, 767), kCyan));
    EXPECT_TRUE(near(image.getPixel(100, 715), sf::Color::Black));
    EXPECT_TRUE(near(image.getPixel(300, 740), sf::Color::Black));
}

}  // namespace
}  // namespace vl
