/*
 * Drives a bar of saved-chord buttons against an off-screen SFML target and checks its layout, hit
 * testing, highlighting, scrolling and drawing. The shared fixture owns the display, the target, a
 * controller context, a messenger that records what is sent, and the bar built on that context. A
 * test stores chords in the context's choices, calls update so the bar builds a button for each,
 * then passes mouse events to the bar and reads back the buttons, the choices and the recorded
 * calls. Choices changed from outside the bar show in it after the next update. The bar's geometry
 * follows the target's size and the context's uiView, so a test that changes the target sets both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include "blocks/InterfaceColours.h"
#include "blocks/InterfaceFont.h"
#include "blocks/SavedChordBar.h"
#include "controller/VSTStateContext.h"
#include "hosts/common/GlDriverPin.h"
#include "processor/ProgressionOutputs.h"
#include "support/RecordingMessenger.h"

#include <X11/Xlib.h>

namespace vl {
namespace {

// Takes plain ints so chords can be written as literals; the casts narrow them to eight bits, so
// values must stay in the MIDI range 0 to 127. Channel and noteId are left as value-initialisation
// sets them.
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

// Order matters: the same notes in another sequence count as different. The size check comes first
// because the loop indexes b by a's length.
bool sameNotes(const std::vector<MidiNote>& a, const std::vector<MidiNote>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].flag != b[i].flag || a[i].channel != b[i].channel || a[i].pitch != b[i].pitch ||
            a[i].velocity != b[i].velocity || a[i].noteId != b[i].noteId)
            return false;
    }
    return true;
}

// SFML mouse events carry whole pixels, so the position is truncated: a centre at x 37.5 is
// pressed at pixel 37.
sf::Event press(sf::Mouse::Button button, sf::Vector2f at) {
    sf::Event e{};
    e.type = sf::Event::MouseButtonPressed;
    e.mouseButton = {button, static_cast<int>(at.x), static_cast<int>(at.y)};
    return e;
}

// A positive delta is the wheel turned up, which moves the bar towards its first row; a negative
// one moves it towards the last.
sf::Event wheel(float delta, sf::Vector2f at) {
    sf::Event e{};
    e.type = sf::Event::MouseWheelScrolled;
    e.mouseWheelScroll = {sf::Mouse::VerticalWheel, delta, static_cast<int>(at.x), static_cast<int>(at.y)};
    return e;
}

sf::Event moveTo(sf::Vector2f at) {
    sf::Event e{};
    e.type = sf::Event::MouseMoved;
    e.mouseMove = {static_cast<int>(at.x), static_cast<int>(at.y)};
    return e;
}

// Members are built in declaration order, so the context exists before the bar that is constructed
// from it, and outlives it on destruction.
class SavedChordBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drawing needs an OpenGL context, hence a display; without one this
        // fails. The connection stays open while the test runs: an X server
        // resets when its last client leaves, and refuses connections meanwhile.
        display = XOpenDisplay(nullptr);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
        // is why TearDown checks the pointer before closing it.
        ASSERT_NE(display, nullptr) << "no X display: run the tests under xvfb-run";
        texture.emplace();
        ASSERT_TRUE(target().create(1280, 768));
        host::pinGlDriver();
        // Hit tests go through this view, not the one set on the target. For the default view of a
        // 1280 by 768 target, view coordinates and pixels are the same numbers.
        context.getFrameStats().uiView = target().getDefaultView();
        context.setMidiMessenger(&messenger);
    }

    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    void save(const std::string& label, std::vector<MidiNote> chord) {
        context.getChoices().addSavedChord(label, std::move(chord));
    }
    // The three chords differ in pitch, velocity and, for the last, note count, so a click that
    // sends the wrong chord fails sameNotes. The first label holds a line feed to show what the
    // bar does with it.
    void saveThree() {
        save("C\nmaj", notes({{60, 90}, {64, 71}, {67, 127}}));
        save("Dm", notes({{62, 63}, {65, 100}, {69, 64}}));
        save("Em7", notes({{64, 80}, {67, 81}, {71, 82}, {74, 83}}));
    }

    // The centre of button i, in pixels of the target.
    sf::Vector2f centreOf(std::size_t i) const {
        // The position is the box's top left corner, outline left out. Button 0 on the 768 high
        // target sits at (0, 717) and measures 75 by 50, so its centre is (37.5, 742). An index
        // past the last button throws.
        const sf::RectangleShape& rect = bar.getButtons().at(i)->rect;
        return rect.getPosition() + rect.getSize() / 2.0f;
    }
    // The pointer is good until the bar rebuilds its buttons; fetch it again after an update that
    // follows a change, or after a middle click.
    const SavedChordButton* button(std::size_t i) const { return bar.getButtons().at(i).get(); }
    std::vector<std::string> shownLabels() const {
        std::vector<std::string> out;
        for (const auto& b : bar.getButtons()) out.push_back(b->caption.getString().toAnsiString());
        return out;
    }
    // Finds the highlight by colour: a fill other than the background counts. It also checks that
    // at most one button differs and that getSelected names the same one, or null when none does.
    // A sounding chord's tint would count as well, so tests that set one compare fills themselves.
    int highlighted() const {
        int found = -1;
        for (std::size_t i = 0; i < bar.getButtons().size(); ++i) {
            // Opaque, highlighted or not: a grid panned beneath does not show through.
            const sf::Color fill = button(i)->rect.getFillColor();
            EXPECT_EQ(fill.a, 255) << "button " << i;
            if (fill != kBackground) {
                EXPECT_EQ(found, -1) << "two buttons highlighted";
                found = static_cast<int>(i);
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
    // With no chords saved an update is valid and leaves the bar without buttons.
    bar.update(target());
    EXPECT_TRUE(bar.getButtons().empty());
    saveThree();
    bar.update(target());
    ASSERT_EQ(bar.getButtons().size(), 3u);
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Cmaj", "Dm", "Em7"})) << "one line where it fits";
    for (std::size_t i = 0; i < 3; ++i) {
        const SavedChordButton& b = *button(i);
        // Boxes are 75 wide and 50 high, and a step of 76 by 51 leaves one pixel between them for
        // the outline. The lowest row therefore starts 51 above the bottom edge, at 717.
        EXPECT_EQ(b.rect.getPosition(), sf::Vector2f(76.0f * static_cast<float>(i), 768.0f - 51.0f));
        EXPECT_EQ(b.rect.getSize(), sf::Vector2f(75.0f, 50.0f));
        EXPECT_EQ(b.rect.getOutlineColor(), kCyan);
        EXPECT_EQ(b.rect.getOutlineThickness(), 1.0f);
        EXPECT_EQ(b.caption.getPosition(), b.rect.getPosition());
        EXPECT_EQ(b.caption.getCharacterSize(), 14u);
        EXPECT_EQ(b.caption.getFillColor(), kCyan);
        // Compares addresses: sf::Text keeps a pointer to its font rather than a copy, so the
        // captions must all point at the one shared font.
        EXPECT_EQ(b.caption.getFont(), &interfaceFont());
    }
    EXPECT_EQ(highlighted(), -1);

    // An update with nothing changed keeps the buttons, highlight included.
    bar.select(bar.getButtons()[1].get());
    // The same address after the update shows that the button was kept, not replaced by an equal
    // one.
    const SavedChordButton* second = button(1);
    bar.update(target());
    EXPECT_EQ(button(1), second);
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(SavedChordBarTest, LeftClickSendsTheSavedNotesAsTheyWereSaved) {
    saveThree();
    save("empty", {});
    bar.update(target());
    // The second press lands on a button that is already selected; it must send the chord again
    // rather than do nothing or toggle the selection.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(1))));
    }
    ASSERT_EQ(messenger.calls.size(), 2u);
    for (const auto& call : messenger.calls) {
        EXPECT_FALSE(call.stop);
        EXPECT_TRUE(sameNotes(call.notes, context.getChoices().state().savedChords[1].notes));
    }
    // No mouse move came before the presses, so the press itself sets the highlight.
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
    // Pressed and released events share the mouseButton member of the event union, so changing the
    // type is enough.
    sf::Event release = press(sf::Mouse::Left, onButton);
    release.type = sf::Event::MouseButtonReleased;
    sf::Event key{};
    key.type = sf::Event::KeyPressed;
    key.key.code = sf::Keyboard::R;
    // This local hides the wheel helper for the rest of the test. A bar with a single row has
    // nothing to scroll, so the wheel is left to others even over a button; with more rows than
    // fit, the bar consumes it.
    sf::Event wheel{};
    wheel.type = sf::Event::MouseWheelScrolled;
    wheel.mouseWheelScroll = {sf::Mouse::VerticalWheel, 1.0f, static_cast<int>(onButton.x),
                              static_cast<int>(onButton.y)};
    const sf::Event ignored[] = {press(sf::Mouse::Right, onButton), press(sf::Mouse::XButton1, onButton),
                                 press(sf::Mouse::XButton2, onButton), release, key, wheel,
                                 // Outside the row: above it, right of the last button, below the window.
                                 press(sf::Mouse::Left, {100.0f, 700.0f}), press(sf::Mouse::Left, {240.0f, 740.0f}),
                                 press(sf::Mouse::Middle, {240.0f, 740.0f}), moveTo({600.0f, 300.0f})};
    // The checks after the loop matter as much as the return value: an ignored event must not
    // send, delete or highlight either.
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
    // Hovering first gives the deletion a highlight to lose. The highlighted button is not the one
    // deleted, so what clears it is the rebuild.
    bar.handleEvent(target(), moveTo(centreOf(2)));
    ASSERT_EQ(highlighted(), 2);
    const std::uint32_t revision = context.getChoices().savedChordsRevision();

    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Middle, centreOf(0))));
    EXPECT_TRUE(messenger.calls.empty());
    EXPECT_EQ(context.getChoices().savedChordsRevision(), revision + 1);
    // No update has run since the click, so these labels and positions come from a rebuild inside
    // handleEvent. Otherwise a second click before the next update would meet buttons whose
    // indices no longer match the chords.
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Dm", "Em7"}));
    EXPECT_EQ(button(0)->rect.getPosition(), sf::Vector2f(0.0f, 717.0f));
    EXPECT_EQ(button(1)->rect.getPosition(), sf::Vector2f(76.0f, 717.0f));
    EXPECT_EQ(highlighted(), -1);

    // The former second chord now plays from the first place.
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(0))));
    ASSERT_EQ(messenger.calls.size(), 1u);
    // 62 is the lowest note of "Dm", which moved from index 1 to 0.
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
    // The bar reads both the target's size and this view, so they change together, as in SetUp.
    // The saved chords stay the same, so the size alone has to trigger the new layout.
    context.getFrameStats().uiView = smaller.getDefaultView();
    bar.update(smaller);
    ASSERT_EQ(bar.getButtons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // 600 less the row's 51 gives 549.
        EXPECT_EQ(button(i)->rect.getPosition(), sf::Vector2f(76.0f * static_cast<float>(i), 549.0f));
    }
    EXPECT_EQ(context.getChoices().state().savedChords.size(), 3u);
    EXPECT_EQ(bar.buttonAt(smaller, {10, 560}), 0);
    // This pixel lay on button 0 while the target was 768 high; a hit here would mean the old
    // layout is still in use.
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
    // Leaving the bar does not drop the highlight by itself: handleEvent returns false and changes
    // nothing until clearHover is called.
    EXPECT_EQ(highlighted(), 2);
    bar.clearHover();
    EXPECT_EQ(highlighted(), -1);
    bar.clearHover();
    EXPECT_EQ(highlighted(), -1);

    // Selecting the same button twice keeps it highlighted, so select sets a state and does not
    // toggle; null is the way to clear it.
    bar.select(bar.getButtons()[0].get());
    bar.select(bar.getButtons()[0].get());
    EXPECT_EQ(highlighted(), 0);
    bar.select(nullptr);
    EXPECT_EQ(highlighted(), -1);
}

// Each button shows its chord's length in its lower right corner, clear of
// the caption also when the caption takes every line the button has.
TEST_F(SavedChordBarTest, EachButtonShowsItsLengthClearOfItsCaption) {
    for (const char* label : {"Cmaj:0", "AbMin11\nUpper\nbVII:0", "EbMin9\nUpper\nV:0", "C\nDbminmaj9b13:3",
                              "Gbmaj7#11(add13)omit5:7", "Ebmin11 Upper bVII Close:4", "Abmaj13#11 Upper Drop Two:11"})
        save(label, {});
    // Chords 1 and 2 get lengths of their own and the others keep the default of 4 beats. The
    // number after the colon in a label has no part in the length: the label ending in ":3" still
    // shows 4.
    context.getChoices().setSavedChordBeats(1, 16);
    context.getChoices().setSavedChordBeats(2, 1);
    bar.update(target());
    const char* lengths[] = {"4", "16", "1", "4", "4", "4", "4"};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const SavedChordButton& b = *button(i);
        EXPECT_EQ(b.length.getString().toAnsiString(), lengths[i]);
        EXPECT_GE(b.length.getCharacterSize(), SavedChordBar::kLengthSize);
        const sf::FloatRect box = b.rect.getGlobalBounds();
        const sf::FloatRect ink = b.length.getGlobalBounds();
        // Both opposite corners inside the box mean the whole text is inside. The bounds of a
        // shape include its outline.
        EXPECT_TRUE(box.contains(ink.left, ink.top) && box.contains(ink.left + ink.width, ink.top + ink.height));
        EXPECT_GT(ink.left, box.left + box.width / 2) << "in the right half";
        EXPECT_GT(ink.top, box.top + box.height / 2) << "in the lower half";
        EXPECT_FALSE(b.caption.getGlobalBounds().intersects(ink)) << b.caption.getString().toAnsiString();
    }
}

// The chord the processor reports sounding is tinted, apart from the hover's
// tint, and keeps it when the hover passes over it and leaves.
TEST_F(SavedChordBarTest, TheSoundingChordIsTintedBesideTheHover) {
    saveThree();
    bar.update(target());
    // Taken after the first update, so building the bar does not count as the change looked for
    // below.
    const std::uint32_t frames = context.getFrameStats().shownChanges;
    // The value is the chord's index plus one, divided by kMaxSavedChords, which leaves 0 for no
    // chord sounding. Here 2 / kMaxSavedChords means index 1.
    ASSERT_TRUE(context.outputValues().receive(kSoundingChordParamId, 2.0 / kMaxSavedChords));
    bar.update(target());
    EXPECT_EQ(bar.soundingIndex(), 1);
    EXPECT_NE(context.getFrameStats().shownChanges, frames) << "a new frame shows it";
    const sf::Color tint = button(1)->rect.getFillColor();
    EXPECT_NE(tint, kBackground);
    EXPECT_EQ(tint.a, 255);
    bar.handleEvent(target(), moveTo(centreOf(1)));
    EXPECT_NE(button(1)->rect.getFillColor(), tint) << "the hover shows over it";
    bar.handleEvent(target(), moveTo(centreOf(2)));
    EXPECT_EQ(button(1)->rect.getFillColor(), tint);
    bar.clearHover();
    EXPECT_EQ(button(2)->rect.getFillColor(), kBackground);
    // Saving a chord makes the next update build new buttons with fresh fills, so the tint has to
    // be applied again from the sounding index.
    context.getChoices().addSavedChord("new", {});
    bar.update(target());
    EXPECT_EQ(button(1)->rect.getFillColor(), tint) << "a rebuilt bar keeps it";
    ASSERT_TRUE(context.outputValues().receive(kSoundingChordParamId, 0.0));
    bar.update(target());
    EXPECT_EQ(bar.soundingIndex(), -1);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(button(i)->rect.getFillColor(), kBackground) << i;
}

TEST_F(SavedChordBarTest, HitsFollowTheScreenViewNotTheTargetsView) {
    saveThree();
    bar.update(target());
    // The grid's camera, panned and zoomed, is still set on the target().
    sf::View camera = target().getDefaultView();
    camera.move(-300.0f, 250.0f);
    // The view is now centred on (340, 634) and covers 512 by 307.2. Mapped through it, pixel (37,
    // 742) on button 0 would become about (99, 777), below the row, so a bar that used the
    // target's view would miss.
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
    // The bar still has three buttons for one chord, so each event must check the button's index
    // against the choices. Without that, a press would read past the end of the saved chords.
    ASSERT_EQ(bar.getButtons().size(), 3u);
    EXPECT_FALSE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(2))));
    EXPECT_FALSE(bar.handleEvent(target(), press(sf::Mouse::Middle, centreOf(1))));
    EXPECT_FALSE(bar.handleEvent(target(), moveTo(centreOf(1))));
    EXPECT_TRUE(messenger.calls.empty());
    EXPECT_EQ(context.getChoices().state().savedChords.size(), 1u);

    // Button 0 still has its chord, so it works even before the bar catches up.
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(0))));
    ASSERT_EQ(messenger.calls.size(), 1u);
    EXPECT_TRUE(sameNotes(messenger.calls[0].notes, context.getChoices().state().savedChords[0].notes));
    bar.update(target());
    EXPECT_EQ(bar.getButtons().size(), 1u);
}

// The choices keep at most 255 saved chords (what a state holds); the bar
// shows every one of them, scrolling its rows.
TEST_F(SavedChordBarTest, EverySavedChordTheChoicesKeepIsReachedByScrolling) {
    // Pitch and velocity vary with the index within MIDI's range, so neighbouring chords differ:
    // chord 240 has pitch 112 and velocity 114.
    for (int i = 0; i < 300; ++i) save(std::to_string(i), notes({{i % 128, 1 + i % 127}}));
    ASSERT_EQ(context.getChoices().state().savedChords.size(), kMaxSavedChords) << "later saves are refused";
    bar.update(target());
    ASSERT_EQ(bar.getButtons().size(), kMaxSavedChords);
    EXPECT_EQ(button(254)->caption.getString().toAnsiString(), "254");
    // Sixteen to a row; at most six rows (40 % of 768) show, the last ones first.
    EXPECT_EQ(bar.rowCount(), 16);
    EXPECT_EQ(bar.height(), 6 * 51.0f);
    EXPECT_EQ(bar.firstShownRow(), 10);

    // The wheel over the bar scrolls a row a notch; every chord shows on
    // some row and is hit where it shows, by its own index.
    std::vector<bool> reached(kMaxSavedChords, false);
    const sf::Vector2f overBar{1000.0f, 760.0f};
    // Eleven rounds look at first rows 10 down to 0, each before its own notch. The last notch
    // comes when row 0 already shows and is still consumed, so the wheel does not fall through to
    // what lies under the bar.
    for (int notch = 0; notch <= 10; ++notch) {
        for (std::size_t i = 0; i < kMaxSavedChords; ++i) {
            // Buttons on rows scrolled out of sight stay in the list, so indices keep matching the
            // chords; shown tells which have a place on screen.
            if (!button(i)->shown) continue;
            const sf::Vector2f c = centreOf(i);
            EXPECT_EQ(bar.buttonAt(target(), {static_cast<int>(c.x), static_cast<int>(c.y)}), static_cast<int>(i));
            EXPECT_GE(c.y, 768.0f - bar.height());
            reached[i] = true;
        }
        EXPECT_EQ(bar.handleEvent(target(), wheel(1.0f, overBar)), true);
    }
    EXPECT_EQ(static_cast<std::size_t>(std::count(reached.begin(), reached.end(), true)), kMaxSavedChords);
    EXPECT_EQ(bar.firstShownRow(), 0);
    EXPECT_FALSE(bar.scrollRows(-1)) << "no row above the first";
    EXPECT_TRUE(bar.handleEvent(target(), wheel(-1.0f, overBar)));
    EXPECT_EQ(bar.firstShownRow(), 1);
    EXPECT_FALSE(bar.handleEvent(target(), wheel(-1.0f, {1000.0f, 300.0f}))) << "the wheel above the bar";

    // From row 1, twelve more would be 13; the bar stops at 10, where the last row is at the
    // bottom, and still returns true because it moved.
    ASSERT_TRUE(bar.scrollRows(12));  // as far as it goes: rows 10 to 15
    EXPECT_EQ(bar.firstShownRow(), 10);
    // Index 144 is the first button of row 9, the row just above those showing.
    EXPECT_FALSE(button(16 * 9)->shown);
    const sf::Vector2f centre = centreOf(240);
    EXPECT_TRUE(bar.handleEvent(target(), press(sf::Mouse::Left, centre)));
    ASSERT_EQ(messenger.calls.size(), 1u);
    EXPECT_TRUE(sameNotes(messenger.calls[0].notes, context.getChoices().state().savedChords[240].notes));
    EXPECT_EQ(highlighted(), 240);
}

// Rows as wide as the window holds, growing upwards, oldest at the top left.
struct BarLayoutCase {
    unsigned width, height;
    int chords;
    // For 700 by 450 and 40 chords: 9 buttons of 76 take 684 of the width, 40 chords need 5 rows,
    // and 40 % of the height is 180, which holds 3 rows of 51.
    int perRow, rows, shownRows;
};

class SavedChordBarLayoutTest : public SavedChordBarTest, public ::testing::WithParamInterface<BarLayoutCase> {};

TEST_P(SavedChordBarLayoutTest, FillsRowsAsWideAsTheWindowUpwardsFromTheBottom) {
    const BarLayoutCase c = GetParam();
    // Replaces the target made in SetUp with one of the case's size; uiView has to follow it.
    texture.emplace();
    ASSERT_TRUE(target().create(c.width, c.height));
    context.getFrameStats().uiView = target().getDefaultView();
    for (int i = 0; i < c.chords; ++i) save("c" + std::to_string(i), notes({{60, 90}}));
    bar.update(target());
    EXPECT_EQ(bar.rowCount(), c.rows);
    EXPECT_EQ(bar.height(), 51.0f * static_cast<float>(c.shownRows));
    const float top = static_cast<float>(c.height) - 51.0f * static_cast<float>(c.shownRows);
    for (int i = 0; i < c.chords; ++i) {
        // Counted from the first row showing, so it is negative for rows scrolled off the top. At
        // 700 by 450 with 40 chords the first shown row is 2, and chord 39 gets row 4 - 2 = 2 and
        // column 3, at x 228 and y 297 + 102 = 399.
        const int row = i / c.perRow - bar.firstShownRow();
        const SavedChordButton& b = *button(static_cast<std::size_t>(i));
        EXPECT_EQ(b.shown, row >= 0 && row < c.shownRows) << i;
        if (!b.shown) continue;
        EXPECT_EQ(b.rect.getPosition(),
                  sf::Vector2f(76.0f * static_cast<float>(i % c.perRow), top + 51.0f * static_cast<float>(row)))
            << i;
        if (c.perRow > 1) {  // one button wider than the window is all that can be done
            // The allowance of one pixel is for the outline: the box itself must fit, but the last
            // column's right outline may fall outside.
            EXPECT_LE(b.rect.getPosition().x + 76.0f, static_cast<float>(c.width) + 1.0f)
                << "off the right edge: " << i;
        }
    }
}

// The 60 by 100 case is the lower limit: neither a whole button nor a whole row within 40 % of the
// height fits, yet one of each is shown.
INSTANTIATE_TEST_SUITE_P(Sizes, SavedChordBarLayoutTest,
                         ::testing::Values(BarLayoutCase{1280, 768, 40, 16, 3, 3}, BarLayoutCase{700, 450, 20, 9, 3, 3},
                                           BarLayoutCase{700, 450, 40, 9, 5, 3}, BarLayoutCase{480, 320, 7, 6, 2, 2},
                                           BarLayoutCase{60, 100, 2, 1, 2, 1}),
                         [](const auto& info) {
                             // GoogleTest needs unique names of letters, digits and underscores.
                             // The chord count is part of the name because 700 by 450 occurs
                             // twice.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
                                    std::to_string(info.param.chords);
                         });

TEST_F(SavedChordBarTest, ACaptionTooWideForItsButtonIsDrawnSmaller) {
    save("Cmaj:0", {});
    save("Gbmaj7#11(add13):7", {});
    save("C\nDbminmaj9b13:3", {});
    bar.update(target());
    EXPECT_EQ(button(0)->caption.getCharacterSize(), 14u) << "a caption that fits keeps its size";
    // Neither label contains a space, so making the text smaller is what remains when it is too
    // wide. The right edge checked is that of the 75 wide box.
    for (std::size_t i : {1u, 2u}) {
        const sf::Text& caption = button(i)->caption;
        EXPECT_LT(caption.getCharacterSize(), 14u) << i;
        EXPECT_LE(caption.getGlobalBounds().left + caption.getGlobalBounds().width,
                  button(i)->rect.getPosition().x + 75.0f)
            << i;
    }
}

// Labels as the chord boxes make them: the note, the box's label with the
// line feeds it has for the box's width, the inversion. On the bar a caption
// is one line where it fits, else broken between words only, else one line
// drawn smaller; never below a readable size.
struct CaptionCase {
    const char* label;
    // The expected text can have fewer or more line feeds than the label: "Gquar\ntal:0" loses the
    // one inside its word, while "Bbsus4 +0:0" gets one in place of its space.
    const char* caption;
    bool fullSize;
};

class SavedChordCaptionTest : public SavedChordBarTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(SavedChordCaptionTest, BreaksOnlyBetweenWordsAndStaysReadable) {
    constexpr unsigned kReadable = 9;
    const CaptionCase& c = GetParam();
    save(c.label, {});
    bar.update(target());
    const sf::Text& caption = button(0)->caption;
    EXPECT_EQ(caption.getString().toAnsiString(), c.caption);
    // Compares two booleans, so a caption that shrinks needlessly fails just like one that should
    // have shrunk and did not.
    EXPECT_EQ(caption.getCharacterSize() == SavedChordBar::kCaptionSize, c.fullSize) << caption.getCharacterSize();
    EXPECT_GE(caption.getCharacterSize(), kReadable);
    const sf::FloatRect ink = caption.getGlobalBounds();
    const sf::Vector2f corner = button(0)->rect.getPosition();
    EXPECT_LE(ink.left + ink.width, corner.x + SavedChordBar::kButtonWidth - 2.0f);
    EXPECT_LE(ink.top + ink.height, corner.y + SavedChordBar::kButtonHeight);
}

// The cases are named by index because the labels contain colons, spaces and line feeds, which
// GoogleTest does not allow in a test name.
INSTANTIATE_TEST_SUITE_P(SavedChordBar, SavedChordCaptionTest,
                         ::testing::Values(CaptionCase{"Gsus\n2:0", "Gsus2:0", true},
                                           CaptionCase{"Gquar\ntal:0", "Gquartal:0", false},
                                           CaptionCase{"Bbsus4 +0:0", "Bbsus4\n+0:0", true},
                                           CaptionCase{"Gbsus2\n+10:0", "Gbsus2\n+10:0", true},
                                           CaptionCase{"BbminMaj7:0", "BbminMaj7:0", false},
                                           CaptionCase{"EbMin9\nUpper\nV:0", "EbMin9\nUpper\nV:0", true},
                                           CaptionCase{"AbMin11\nUpper\nbVII:0", "AbMin11\nUpper\nbVII:0", true}),
                         [](const auto& info) { return "Label" + std::to_string(info.index); });

TEST_F(SavedChordBarTest, DrawsTheButtonsWhereTheirHitTestsAre) {
    saveThree();
    bar.update(target());
    bar.handleEvent(target(), press(sf::Mouse::Left, centreOf(1)));
    sf::View camera = target().getDefaultView();
    camera.move(-200.0f, 90.0f);
    camera.zoom(2.0f);
    // Drawing starts with a foreign camera set. The bar has to draw through its own view and then
    // put this one back, or whatever is drawn next would be misplaced.
    target().setView(camera);

    target().clear(sf::Color::Black);
    target().draw(bar);
    // A render texture's contents are ready to be read only after display, so this must come
    // before the copy to an image.
    target().display();
    EXPECT_EQ(target().getView().getCenter(), camera.getCenter()) << "the target's view is restored";
    EXPECT_EQ(target().getView().getSize(), camera.getSize());
    const sf::Image image = target().getTexture().copyToImage();

    auto near = [](sf::Color a, sf::Color b) {
        // Allows one step per channel for rounding when colours are blended. The unsigned bytes
        // are promoted to int before subtracting, so a negative difference does not wrap around.
        return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
    };
    // The selected tint over the background: the boxes are opaque, the
    // black they are drawn on does not show through.
    const sf::Color highlight{24, 88, 88};
    // A point low in each box, clear of its caption and its length.
    for (std::size_t i = 0; i < 3; ++i) {
        const sf::Vector2f inside = button(i)->rect.getPosition() + sf::Vector2f(40.0f, 44.0f);
        const sf::Vector2i pixel{static_cast<int>(inside.x), static_cast<int>(inside.y)};
        // Ties the two halves together: the pixel whose colour is read next is also the one the
        // hit test assigns to this button.
        EXPECT_EQ(bar.buttonAt(target(), pixel), static_cast<int>(i));
        const sf::Color seen = image.getPixel(static_cast<unsigned>(pixel.x), static_cast<unsigned>(pixel.y));
        EXPECT_TRUE(near(seen, i == 1 ? highlight : kBackground))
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
