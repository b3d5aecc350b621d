// Value boxes, chord boxes and main note blocks: geometry, hit tests, the
// hover hand-over, names, the layer and inversion controls, play and save.
#include <memory>
#include <string>

#include "blocks/GroupStyleLookup.h"
#include "blocks/IChordObserver.h"
#include "blocks/InterfaceText.h"
#include "blocks/MainNoteBlock.h"
#include "blocks/ValueBox.h"
#include "chords/ChordVoicing.h"
#include "support/BlockFixture.h"

namespace vl::test {
namespace {

// Keeps a copy of each chord in the order played, so a test can compare what the observer saw with
// what the messenger was sent.
struct ChordLog final : IChordObserver {
    void onChord(const std::vector<MidiNote>& notes) override { chords.push_back(notes); }
    std::vector<std::vector<MidiNote>> chords;
};

// Drops the velocities, which are drawn anew for each press, so that two voicings of the same
// chord compare equal.
std::vector<int> pitches(const std::vector<MidiNote>& notes) {
    std::vector<int> out;
    for (const MidiNote& n : notes) out.push_back(n.pitch);
    return out;
}

class ValueBoxTest : public BlockTest {
protected:
    // A box placed at world (0, 0) whose callback keeps every value.
    std::unique_ptr<ValueBox> makeBox() {
        auto box = std::make_unique<ValueBox>(context, 0, false);
        // The callback only records and never corrects the box, so the value shown is the box's
        // own step. It captures the fixture, which outlives the boxes because they are locals of
        // the test bodies.
        box->setOnChange([this](ValueBox&, std::int32_t v) { seen.push_back(v); });
        return box;
    }
    std::vector<std::int32_t> seen;
    // Parent transform for the calls below: with it, a box's own position is its world position.
    const sf::Transform identity;
};

TEST_F(ValueBoxTest, ButtonAreasIncludeTheirOutlines) {
    auto box = makeBox();
    // Half a unit off the pixel grid, so no tested pixel lies on an edge.
    box->setPosition(0.5f, 0.5f);
    // part is 0 for the up button, 1 for the down button and 2 for neither.
    struct Case {
        int x, y, part;
    };
    // In box units: up fill (1,1)-(26,25), down fill (1,26)-(26,49); with the
    // outlines the up button reaches y 26 and the down button starts at y 25,
    // and the box's area ends at y 51, below the down button's outline.
    const Case cases[] = {{10, 10, 0}, {10, 26, 0}, {10, 27, 1}, {10, 50, 1}, {10, 51, 2}, {10, 52, 2},
                          {1, 10, 2},  {2, 10, 0},  {26, 10, 0}, {27, 10, 2}, {10, 1, 2},  {60, 20, 2}};
    // Where the two outlines overlap the up button wins: pixel 26 gives part 0, pixel 27 part 1.
    for (const Case& c : cases)
        EXPECT_EQ(box->partAt(target, pixelOf({float(c.x), float(c.y)}), identity), c.part) << c.x << "," << c.y;
}

TEST_F(ValueBoxTest, PressesStepTheValueThroughTheCallbackAndAreNotConsumed) {
    auto box = makeBox();
    // The press changes the value and still returns false, so a caller cannot tell from the result
    // that the box reacted.
    EXPECT_FALSE(box->handleEvent(target, press(pixelOf({10, 10})), identity));
    EXPECT_EQ(box->getValue(), 1);
    EXPECT_EQ(box->getComponents().valueText.getString(), "1");
    // Any button counts; the box leaves the choice of buttons to its owner.
    EXPECT_FALSE(box->handleEvent(target, press(pixelOf({10, 40}), sf::Mouse::Right), identity));
    EXPECT_FALSE(box->handleEvent(target, press(pixelOf({10, 40})), identity));
    EXPECT_EQ(box->getValue(), -1);
    EXPECT_EQ(box->getComponents().valueText.getString(), "-1");
    // This box stands on the pixel grid, so the pixel is at box unit 50, where the down button's
    // outline ends (fill to 49 plus 1). It counts as outside, and the list below stays at three
    // values.
    EXPECT_FALSE(box->handleEvent(target, press(pixelOf({10, 50})), identity));
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 0, -1}));

    // A correcting callback decides what is shown.
    box->setOnChange([](ValueBox& b, std::int32_t v) { b.setValue(v < 0 ? 0 : v); });
    // The step goes from -1 to -2 and the callback sets 0. The box has to store its own value
    // before it calls back, or the correction would be overwritten.
    box->handleEvent(target, press(pixelOf({10, 40})), identity);
    EXPECT_EQ(box->getValue(), 0);
    EXPECT_EQ(box->getComponents().valueText.getString(), "0");
}

TEST_F(ValueBoxTest, HoverMovesBetweenButtonsAndStaysWhenTheMouseLeaves) {
    auto box = makeBox();
    const GroupStyle& style = groupStyle(context, 0);
    // This reference points into the box and must not be used after the reset at the end of the
    // test.
    auto& c = box->getComponents();
    // The compiled-in theme highlights with a colour other than the plain fill.
    ASSERT_NE(style.valueBoxHighlightColor, style.valueBoxBackgroundColor);

    EXPECT_TRUE(box->handleEvent(target, move(pixelOf({10, 10})), identity));
    // The context holds the address of the box's components, not of the box itself or of one
    // button. Moving from button to button therefore keeps the hovered element and only changes
    // the fills.
    EXPECT_EQ(context.hovered(), &c);
    EXPECT_EQ(c.upButton.getFillColor(), style.valueBoxHighlightColor);
    EXPECT_EQ(c.downButton.getFillColor(), style.valueBoxBackgroundColor);

    EXPECT_TRUE(box->handleEvent(target, move(pixelOf({10, 40})), identity));
    EXPECT_EQ(c.upButton.getFillColor(), style.valueBoxBackgroundColor);
    EXPECT_EQ(c.downButton.getFillColor(), style.valueBoxHighlightColor);

    // Leaving returns false and repaints nothing: the highlight goes only when another element
    // takes over the hover.
    EXPECT_FALSE(box->handleEvent(target, move(pixelOf({80, 80})), identity));
    EXPECT_EQ(c.downButton.getFillColor(), style.valueBoxHighlightColor) << "kept until someone else takes it";

    // Destruction has to clear the context's pointer, which would otherwise dangle.
    box.reset();
    EXPECT_EQ(context.hovered(), nullptr) << "a destroyed box is never left as the hovered element";
}

TEST_F(ValueBoxTest, ValueTextSitsBesideTheButtonsOrLeftOfTheOrigin) {
    ValueBox plain(context, 0, false);
    ValueBox mirrored(context, 0, true);
    // Both boxes show "0", so one width serves for both. The text is placed by its centre: plain,
    // it starts 5 units right of the 25-unit button; mirrored, it ends 5 units left of the origin.
    const float w = plain.getComponents().valueText.getLocalBounds().width;
    EXPECT_FLOAT_EQ(plain.getComponents().valueText.getPosition().x, 25.0f + w / 2.0f + 5.0f);
    EXPECT_FLOAT_EQ(mirrored.getComponents().valueText.getPosition().x, -w / 2.0f - 5.0f);
    EXPECT_FLOAT_EQ(plain.getComponents().valueText.getPosition().y, 25.0f);
    EXPECT_FLOAT_EQ(plain.getComponents().upArrow.getRotation(), 90.0f);
    // Later values keep the origin made for "0".
    const sf::Vector2f origin = plain.getComponents().valueText.getOrigin();
    // With origin and position unchanged, the left edge stays put and the longer text grows to the
    // right instead of being centred again.
    plain.setValue(12);
    EXPECT_EQ(plain.getComponents().valueText.getOrigin(), origin);
}

class MainNoteBlockTest : public BlockTest {
protected:
    std::unique_ptr<MainNoteBlock> makeBlock(std::uint8_t degree, sf::Vector2f at = {0, 0}) {
        // The block keeps a pointer to the fixture's log, so it must not outlive the fixture; the
        // tests hold it in a local.
        auto block = std::make_unique<MainNoteBlock>(context, degree, &log);
        block->setPosition(at);
        return block;
    }
    const ChordStackEntry& entry(std::size_t group, std::size_t box) {
        // at() throws on a bad group or box index, so a changed configuration fails the test
        // instead of reading past the end.
        return context.getConfig().chordGroups.at(group).chordStack.at(box);
    }
    ChordLog log;
    const sf::Transform identity;
};

TEST_F(MainNoteBlockTest, RingAndHitGridFollowTheFixedCells) {
    auto block = makeBlock(0, {300, -200});
    const auto& boxes = block->getComponents().chordBoxes;
    ASSERT_EQ(boxes.size(), 10u);
    // Clockwise from the top left: a grid of four by three 50-unit cells without the two middle
    // ones, (0, 0) and (50, 0), which belong to the note box. 12 - 2 leaves the ten boxes.
    const sf::Vector2f corners[] = {{-50, -50}, {0, -50}, {50, -50}, {100, -50}, {100, 0},
                                    {100, 50},  {50, 50}, {0, 50},   {-50, 50},  {-50, 0}};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(boxes[i]->getPosition(), corners[i]) << "box " << i;
        // The block stands away from the origin, so a hit test that ignored its position would
        // fail here.
        const sf::Vector2f centre = sf::Vector2f(300, -200) + corners[i] + sf::Vector2f(25, 25);
        EXPECT_EQ(block->chordBoxAt(target, pixelOf(centre), identity), static_cast<int>(i));
    }
    struct Case {
        float x, y;
        int box;
    };
    // Cells include their left and top edges but not the right and bottom ones: (-50, -50) is box
    // 0 and (149, 99) box 5, while x = 150 and y = 100 are outside. (10, 10) is the note box,
    // which gives -1 as well.
    const Case cases[] = {{10, 10, -1}, {-40, -40, 0}, {140, 10, 4}, {140, 90, 5},  {-40, 90, 8},
                          {-40, 10, 9}, {-50, -50, 0}, {149, 99, 5}, {150, 10, -1}, {10, 100, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(block->chordBoxAt(target, pixelOf({300 + c.x, -200 + c.y}), identity), c.box) << c.x << "," << c.y;
}

TEST_F(MainNoteBlockTest, HitTestsFollowTheCameraNotTheTargetsView) {
    auto block = makeBlock(0);
    context.getCameraState().view.move(-100, 0);  // panned within this tick, not yet drawn
    context.getCameraState().view.zoom(0.5f);
    // With the default view in the target, a hit test reading that view instead of the camera
    // would map the same pixels to other places.
    target.setView(target.getDefaultView());  // whatever the target held last
    EXPECT_EQ(block->chordBoxAt(target, pixelOf({-25, -25}), identity), 0);
    EXPECT_EQ(block->chordBoxAt(target, pixelOf({125, 75}), identity), 5);
}

TEST_F(MainNoteBlockTest, NamesFollowDegreeAndTransposeAtTheFontsPositions) {
    struct Case {
        std::uint8_t degree;
        std::int8_t transpose;
        std::string flat, sharp;
    };
    // Degree and transpose add up modulo 12: 1 + 11 and 11 + 1 both come back to C. Notes without
    // a second spelling leave the sharp name empty.
    const Case cases[] = {{1, 0, "Db", "C#"}, {0, 0, "C", ""}, {1, 11, "C", ""}, {11, 1, "C", ""}, {6, 0, "Gb", "F#"}};
    for (const Case& c : cases) {
        // Set before the block is made, so the names are already right after construction.
        context.getChoices().setTranspose(c.transpose);
        auto block = makeBlock(c.degree);
        const auto& parts = block->getComponents();
        EXPECT_EQ(parts.noteName.getString().toAnsiString(), c.flat);
        EXPECT_EQ(parts.sharpName.getString().toAnsiString(), c.sharp);
        // 50 is the middle of the 100-unit note box. The offset mixes two widths, the advance
        // width and the bounds of the drawn glyphs, which differ by the space around the letters.
        const float expectedX = 50.0f + advanceWidth(parts.noteName) / 2.0f - parts.noteName.getLocalBounds().width;
        EXPECT_FLOAT_EQ(parts.noteName.getPosition().x, expectedX);
        if (!c.sharp.empty()) {
            EXPECT_FLOAT_EQ(parts.sharpName.getPosition().x,
                            50.0f + advanceWidth(parts.sharpName) / 2.0f - parts.sharpName.getLocalBounds().width);
            EXPECT_FLOAT_EQ(parts.sharpName.getPosition().y, 50.0f - (12 + 5));
        }
    }
    // The advance width is the font's own: glyph advances plus kerning.
    sf::Text ab = makeInterfaceText();
    ab.setString("Db");
    ab.setCharacterSize(12);
    const sf::Font& font = *ab.getFont();
    // Kerning applies between the two letters only; nothing is added after the last one.
    EXPECT_FLOAT_EQ(advanceWidth(ab), font.getGlyph('D', 12, false).advance + font.getKerning('D', 'b', 12) +
                                          font.getGlyph('b', 12, false).advance);
}

TEST_F(MainNoteBlockTest, LayerBoxStepsThroughTheGroupsAndRestyles) {
    auto block = makeBlock(11);  // starts on group 2 in the major scale
    const std::size_t groups = context.getConfig().chordGroups.size();
    ValueBox& layerBox = *block->getComponents().layerBox;
    // Taken before any step, to show at the end that restyling the block leaves its value boxes
    // alone.
    const sf::Color layerBoxColour = layerBox.getComponents().upButton.getOutlineColor();
    const sf::Vector2i up = pixelOf({10, 10});
    const sf::Vector2i down = pixelOf({10, 40});
    ASSERT_EQ(block->getLayer(), 2);
    // From group 2 the up button goes 3, 4, 5 and then 0, so the major scale has six groups. The
    // layer box has to show the wrapped number, not 6.
    for (std::size_t expected : {3u, 4u, 5u, 0u}) {
        block->handleEvent(target, press(up), identity);
        ASSERT_EQ(block->getLayer(), expected % groups);
        EXPECT_EQ(layerBox.getValue(), static_cast<int>(expected));
        const auto& box3 = *block->getComponents().chordBoxes[3];
        EXPECT_EQ(box3.getComponents().labelText.getString().toAnsiString(), entry(expected, 3).label);
        EXPECT_EQ(box3.getComponents().boxRect.getFillColor(), groupStyle(context, expected).backgroundColor);
        EXPECT_EQ(block->getComponents().noteRect.getOutlineColor(), groupStyle(context, expected).outlineColor);
    }
    // Down at 0 stays at 0: only the up direction wraps.
    block->handleEvent(target, press(down), identity);
    EXPECT_EQ(block->getLayer(), 0);
    EXPECT_EQ(layerBox.getValue(), 0);
    EXPECT_EQ(layerBox.getComponents().valueText.getString(), "0");
    EXPECT_EQ(layerBox.getComponents().upButton.getOutlineColor(), layerBoxColour) << "value boxes keep their colours";
}

TEST_F(MainNoteBlockTest, InversionCountsUpToSevenAndWrapsByBoxAndByKey) {
    auto block = makeBlock(0);
    EXPECT_FALSE(block->handleEvent(target, keyDown(sf::Keyboard::I), identity)) << "no pointer seen yet";
    // The inversion box starts at x = 74, so this is 10 units into it, on its up button.
    const sf::Vector2i up = pixelOf({74 + 10, 10});
    const sf::Vector2i down = pixelOf({74 + 10, 40});
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 0}) {
        block->handleEvent(target, press(up), identity);
        EXPECT_EQ(block->getInversion(), expected);
    }
    // As with the layer, stepping down from 0 does not wrap to 7.
    block->handleEvent(target, press(down), identity);
    EXPECT_EQ(block->getInversion(), 0);
    EXPECT_EQ(block->getComponents().inversionBox->getValue(), 0);

    // I acts on the block under the pointer where its editor last saw it
    // (the scene records every position, as here, and passes the move on).
    auto pointAt = [&](sf::Vector2i pixel) {
        // The position has to be recorded before the move is passed on, since the key handling
        // reads it from the context and not from the key event, which carries none.
        context.trackPointer(pixel);
        block->handleEvent(target, move(pixel), identity);
    };
    pointAt(pixelOf({-40, -40}));
    // The key takes the same steps as the box, 7 wrapping to 0, and the box's number has to follow
    // even though it was not pressed.
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 0}) {
        EXPECT_TRUE(block->handleEvent(target, keyDown(sf::Keyboard::I), identity));
        EXPECT_EQ(block->getInversion(), expected);
        EXPECT_EQ(block->getComponents().inversionBox->getValue(), expected);
    }
    // The ring ends at x = 150, so both keys are refused here and change nothing.
    pointAt(pixelOf({170, 40}));  // between blocks
    EXPECT_FALSE(block->handleEvent(target, keyDown(sf::Keyboard::I), identity));
    EXPECT_FALSE(block->handleEvent(target, keyDown(sf::Keyboard::L), identity));
    EXPECT_EQ(block->getInversion(), 0);
    // The value boxes count as part of the block: L works here too, and the ring's boxes change
    // layer with it.
    pointAt(pixelOf({80, 20}));  // over the inversion box
    EXPECT_TRUE(block->handleEvent(target, keyDown(sf::Keyboard::L), identity));
    EXPECT_EQ(block->getLayer(), 1);
    EXPECT_EQ(block->getComponents().chordBoxes[0]->getLayer(), 1);
}

TEST_F(MainNoteBlockTest, LeftPressPlaysMiddlePressSavesOthersDoNothing) {
    auto block = makeBlock(0);
    // Centre of box 2, whose corner is (50, -50).
    const sf::Vector2i box2 = pixelOf({75, -25});
    context.getChoices().setTranspose(0);

    EXPECT_TRUE(block->handleEvent(target, press(box2), identity));
    ASSERT_EQ(messenger.calls.size(), 1u);
    ASSERT_EQ(log.chords.size(), 1u);
    EXPECT_EQ(log.chords[0], messenger.calls[0].notes) << "the observer sees the notes that were sent";
    // A fresh context supplies the settings and configuration, so the expected voicing does not
    // depend on the state the test has changed.
    VSTStateContext reference;
    const auto expected = buildChordNotes(reference.getVoicingSettings(), 0, 0, entry(0, 2), reference.getConfig());
    EXPECT_EQ(pitches(messenger.calls[0].notes), pitches(expected));

    EXPECT_FALSE(block->handleEvent(target, press(box2, sf::Mouse::Right), identity));
    EXPECT_FALSE(block->handleEvent(target, press(pixelOf({10, 10}), sf::Mouse::Middle), identity));
    EXPECT_TRUE(context.getChoices().state().savedChords.empty()) << "a middle press on the note box saves nothing";

    // Inversion 2 on the first box ("maj") of degree 0 saves as Cmaj:2.
    block->handleEvent(target, press(pixelOf({84, 10})), identity);
    block->handleEvent(target, press(pixelOf({84, 10})), identity);
    // Saving returns false although it acts, unlike the left press that played the chord.
    EXPECT_FALSE(block->handleEvent(target, press(pixelOf({-25, -25}), sf::Mouse::Middle), identity));
    ASSERT_EQ(context.getChoices().state().savedChords.size(), 1u);
    EXPECT_EQ(context.getChoices().state().savedChords[0].label, "Cmaj:2");
    EXPECT_FALSE(context.getChoices().state().savedChords[0].notes.empty());
    EXPECT_EQ(messenger.calls.size(), 1u) << "saving sends nothing";
    EXPECT_EQ(log.chords.size(), 1u);

    // A two-line label keeps its line feed; the transpose names the note.
    context.getChoices().setTranspose(3);
    block->handleEvent(target, press(box2, sf::Mouse::Middle), identity);
    EXPECT_EQ(context.getChoices().state().savedChords.back().label, "Ebmaj\n7:2");
}

TEST_F(MainNoteBlockTest, ChordBoxesShowTheirGroupAndHighlightWhileHovered) {
    auto block = makeBlock(0);
    const auto& box = *block->getComponents().chordBoxes[2];
    ASSERT_EQ(context.getConfig().chordGroups[0].name, "major");
    // Fill and outline share their colour and differ only in opacity, DF against FF; hovering
    // makes the fill opaque.
    EXPECT_EQ(box.getComponents().boxRect.getFillColor(), rgba(0x80EAFFDF));
    EXPECT_EQ(box.getComponents().boxRect.getOutlineColor(), rgba(0x80EAFFFF));
    EXPECT_EQ(box.getComponents().labelText.getString().toAnsiString(), "maj\n7");
    EXPECT_EQ(box.getComponents().labelText.getPosition(), sf::Vector2f(0, 0));

    EXPECT_TRUE(block->handleEvent(target, move(pixelOf({75, -25})), identity));
    EXPECT_EQ(box.getComponents().boxRect.getFillColor(), rgba(0x80EAFFFF));
    EXPECT_TRUE(block->handleEvent(target, move(pixelOf({125, 25})), identity));
    EXPECT_EQ(box.getComponents().boxRect.getFillColor(), rgba(0x80EAFFDF)) << "the hover moved on";

    // Pressing twice sends equal pitches with velocities drawn anew.
    const sf::Vector2i at = pixelOf({75, -25});
    // Eight presses make it very unlikely that every first velocity comes out the same, which
    // would fail the check below by chance.
    for (int i = 0; i < 8; ++i) block->handleEvent(target, press(at), identity);
    bool velocitiesDiffer = false;
    for (const auto& call : messenger.calls) {
        EXPECT_EQ(pitches(call.notes), pitches(messenger.calls[0].notes));
        velocitiesDiffer |= call.notes[0].velocity != messenger.calls[0].notes[0].velocity;
    }
    EXPECT_TRUE(velocitiesDiffer);

    // The hover is still on a box of this block, so destroying the block has to clear it.
    block.reset();
    EXPECT_EQ(context.hovered(), nullptr);
}

TEST_F(MainNoteBlockTest, NoMessengerStillTellsTheObserver) {
    // Detaches the fixture's recorder: the press is still consumed and the observer still gets the
    // chord, but nothing reaches the messenger.
    plugin.setMidiMessenger(nullptr);
    auto block = makeBlock(0);
    EXPECT_TRUE(block->handleEvent(target, press(pixelOf({-25, -25})), identity));
    EXPECT_EQ(log.chords.size(), 1u);
    EXPECT_TRUE(messenger.calls.empty());
}

// Every chord label of every group of every scale fits its box: the long
// ones are drawn smaller, the others keep their group's size.
TEST_F(MainNoteBlockTest, ChordLabelsTooWideForTheirBoxAreDrawnSmaller) {
    // Both counters must end above zero, or one side of the size check was never exercised.
    int shrunk = 0, kept = 0;
    for (std::uint8_t scaleIndex = 0; scaleIndex < 4; ++scaleIndex) {
        ASSERT_TRUE(context.selectScale(scaleIndex));
        // Width and block are taken after the scale is selected, so both belong to the
        // configuration being checked.
        const float width = context.getConfig().sizes.chordBoxWidth;
        MainNoteBlock block(context, 0, nullptr);
        for (std::size_t layer = 0; layer < context.getConfig().chordGroups.size(); ++layer) {
            context.getChoices().setGroup(0, static_cast<std::uint8_t>(layer));
            // setGroup changes only the stored choice; this call makes the block take it over and
            // restyle its boxes.
            block.followChoices();
            const unsigned groupSize = groupStyle(context, layer).fontSize;
            for (const auto& box : block.getComponents().chordBoxes) {
                // A copy, so that setting the group's size on it below leaves the label in the box
                // as it was drawn.
                sf::Text label = box->getComponents().labelText;
                const sf::FloatRect bounds = label.getGlobalBounds();
                // The right edge must stay 2 units short of the box width; the extra 0.5 is
                // tolerance.
                EXPECT_LE(bounds.left + bounds.width, width - 2.0f + 0.5f) << label.getString().toAnsiString();
                label.setCharacterSize(groupSize);
                const bool tooWide = label.getLocalBounds().width > width - 2.0f;
                // Checks both directions: a label is smaller than its group's size exactly when it
                // would be too wide at that size.
                EXPECT_EQ(box->getComponents().labelText.getCharacterSize() < groupSize, tooWide)
                    << label.getString().toAnsiString();
                (tooWide ? shrunk : kept) += 1;
            }
        }
    }
    EXPECT_GT(shrunk, 0) << "the scales have labels too wide at their group's size";
    EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace vl::test
