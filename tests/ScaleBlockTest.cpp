// The scale block: arrangements, status texts, keyboard controls and the
// chord text.
#include <cmath>
#include <string>
#include <vector>

#include "blocks/ScaleBlock.h"
#include "config/ConfigError.h"
#include "processor/ProgressionOutputs.h"
#include "support/BlockFixture.h"

namespace vl::test {
namespace {

// Drives one ScaleBlock through handleEvent, update, followChoices and onChord, then reads the
// outcome back from its status texts, the positions of its note blocks, the choices in the context
// and the calls the messenger recorded. The fixture builds a new block for every test, so each
// starts from the context's initial settings, while steps inside a test build on one another. The
// tests for an empty and for a broken scale stand outside the fixture, because they need a context
// with other documents or a changed configuration before the block is built.
class ScaleBlockTest : public BlockTest {
protected:
    // The base set-up comes first, since the block is constructed on the context and takes its
    // first texts and positions from it.
    void SetUp() override {
        BlockTest::SetUp();
        scale = std::make_unique<ScaleBlock>(context);
    }
    std::string row(ScaleBlock::StatusRow r) const { return scale->statusText(r).getString().toAnsiString(); }
    // Returns what handleEvent returns: true when the block consumed the key, false when the event
    // should go on to others.
    bool up(sf::Keyboard::Key k) { return scale->handleEvent(target, keyUp(k)); }
    bool down(sf::Keyboard::Key k) { return scale->handleEvent(target, keyDown(k)); }
    // The index k is the position in the scale, not the place on the screen. Reordering moves the
    // coordinates of the blocks but leaves their order in noteBlocks() alone.
    sf::Vector2f positionOf(std::size_t k) const { return scale->noteBlocks()[k]->getPosition(); }

    // A pointer, so that a test can rebuild or destroy the block midway. As a member of the
    // derived fixture it is destroyed before the members of BlockTest.
    std::unique_ptr<ScaleBlock> scale;
};

TEST_F(ScaleBlockTest, StatusTextsStartFromTheContextsSettings) {
    const std::pair<ScaleBlock::StatusRow, std::string> rows[] = {
        {ScaleBlock::kScaleNameRow, "C Major [c]"},
        {ScaleBlock::kLayoutModeRow, "block [tab]"},
        {ScaleBlock::kReorderRow, "0: reorder [rf]"},
        {ScaleBlock::kTransposeRow, "0: transpose [tg]"},
        {ScaleBlock::kOctaveRow, "0: octave [ws]"},
        {ScaleBlock::kVelocityMinRow, "63: velocity min"},
        {ScaleBlock::kVelocityMaxRow, "127: velocity max"},
        {ScaleBlock::kVoicingRow, "Off: [v]oicing"},
        {ScaleBlock::kKeyboardModeRow, "off: [k]eys"},
        {ScaleBlock::kFitRow, "fit [home]"},
        {ScaleBlock::kStrumRow, "0 up: strum [yuj]"},
        {ScaleBlock::kHumanizeRow, "0: humanize [po]"},
        {ScaleBlock::kFollowRow, "off: follow [b]"},
        {ScaleBlock::kExportRow, ""},
        {ScaleBlock::kLastChordRow, ""},
    };
    for (const auto& [r, text] : rows) {
        EXPECT_EQ(row(r), text);
        const sf::Text& t = scale->statusText(r);
        // The value of a StatusRow is also its line number in the column: kOctaveRow is 4 and so
        // lies at y = 100.
        EXPECT_EQ(t.getPosition(), sf::Vector2f(0, 25.0f * static_cast<float>(r)));
        EXPECT_EQ(t.getCharacterSize(), 14u);
        const bool cyan = r == ScaleBlock::kScaleNameRow || r == ScaleBlock::kLastChordRow;
        EXPECT_EQ(t.getFillColor(), cyan ? sf::Color(0, 255, 255) : sf::Color(255, 255, 0));
    }
}

TEST_F(ScaleBlockTest, BlockGridFillsFourColumnsOfThreeFromTheReorderIndex) {
    ASSERT_EQ(scale->noteBlocks().size(), 12u);
    // The grid fills downwards first: k = 4 gives column 4 / 3 = 1 and row 4 % 3 = 1, so (205,
    // 155), and k = 11 ends at (615, 310). The divisions are on integers, so the fraction is
    // dropped before the scaling.
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_EQ(positionOf(k), sf::Vector2f(205.0f * (k / 3), 155.0f * (k % 3))) << k;
    // The reorder index names the position shown in the first cell. At 1, position 1 moves to the
    // origin and position 0 wraps round to the twelfth cell.
    EXPECT_TRUE(up(sf::Keyboard::R));
    EXPECT_EQ(row(ScaleBlock::kReorderRow), "1: reorder [rf]");
    EXPECT_EQ(positionOf(1), sf::Vector2f(0, 0));
    EXPECT_EQ(positionOf(0), sf::Vector2f(615, 310)) << "position 0 is now visited last";
    // Two steps back from 1 pass 0 and wrap to 11, so a plain decrement without the wrap would
    // fail here.
    EXPECT_TRUE(up(sf::Keyboard::F));
    EXPECT_TRUE(up(sf::Keyboard::F));
    EXPECT_EQ(scale->getReorderIndex(), 11);
    EXPECT_EQ(positionOf(11), sf::Vector2f(0, 0));
}

TEST_F(ScaleBlockTest, VerticalColumnPutsOffScaleBlocksHalfARowUpOnAlternateSides) {
    // Scale notes are 155 apart, and an off-scale block lies 80 below the scale note before it:
    // position 6 follows 5 at 465 and so gets 545. The sides alternate in the order the off-scale
    // blocks are met, left for 1, 6 and 10, right for 3 and 8.
    EXPECT_TRUE(up(sf::Keyboard::Tab));
    EXPECT_EQ(context.getChoices().state().layoutMode, 0);
    EXPECT_EQ(row(ScaleBlock::kLayoutModeRow), "vertical [tab]");
    // Major: positions 0 2 4 5 7 9 11 in the column, 1 3 6 8 10 beside it.
    const std::pair<std::size_t, sf::Vector2f> expected[] = {
        {0, {0, 0}},    {2, {0, 155}},   {4, {0, 310}},   {5, {0, 465}},    {7, {0, 620}},   {9, {0, 775}},
        {11, {0, 930}}, {1, {-205, 80}}, {3, {205, 235}}, {6, {-205, 545}}, {8, {205, 700}}, {10, {-205, 855}},
    };
    for (const auto& [k, at] : expected) EXPECT_EQ(positionOf(k), at) << "position " << k;
    EXPECT_TRUE(up(sf::Keyboard::Tab));
    EXPECT_EQ(row(ScaleBlock::kLayoutModeRow), "block [tab]");
    // Position 3 is back at the top of the second column, so the switch rearranges the blocks and
    // does not only change the text.
    EXPECT_EQ(positionOf(3), sf::Vector2f(205, 0));
}

TEST_F(ScaleBlockTest, KeyboardControlsStopAtTheirLimitsAndAreAlwaysHandled) {
    // Twelve steps go once round: the text runs from 1 to 11 and shows 0 at i = 12. That last step
    // also carries the octave to 1, and the G below takes it back to 0 with transpose 11.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(up(sf::Keyboard::T));
        EXPECT_EQ(row(ScaleBlock::kTransposeRow), std::to_string(i % 12) + ": transpose [tg]");
    }
    EXPECT_TRUE(up(sf::Keyboard::G));
    EXPECT_EQ(row(ScaleBlock::kTransposeRow), "11: transpose [tg]");
    EXPECT_EQ(row(ScaleBlock::kScaleNameRow), "B Major [c]") << "the key the grid plays in";
    EXPECT_EQ(scale->noteBlocks()[1]->getComponents().noteName.getString(), "C") << "note blocks follow the transpose";

    // The octave is 0 here, so five presses reach the limit and two more must change nothing. From
    // 5 down to -5 takes ten presses, and the twelve below again leave two over.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(up(sf::Keyboard::W));
    EXPECT_EQ(row(ScaleBlock::kOctaveRow), "5: octave [ws]");
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(up(sf::Keyboard::S));
    EXPECT_EQ(row(ScaleBlock::kOctaveRow), "-5: octave [ws]");

    // The block starts at "Off", so the list begins with the mode after it and ends where the
    // cycle closes.
    const char* voicings[] = {"Last Up", "Alt Up", "Drop 2", "Drop 3", "Wide", "Lead", "Off"};
    for (const char* name : voicings) {
        EXPECT_TRUE(up(sf::Keyboard::V));
        EXPECT_EQ(row(ScaleBlock::kVoicingRow), std::string(name) + ": [v]oicing");
    }

    ChoiceModel& choices = context.getChoices();
    const IVelocity& velocity = context.getVoicingSettings().velocity;
    EXPECT_TRUE(down(sf::Keyboard::Up));
    EXPECT_EQ(velocity.getMaxVelocity(), 127) << "Up at 127 changes nothing";
    // Starting one step from the limit lets two presses show both the last change and the stop.
    // With the minimum at 127 the range has closed, which is why Down must leave the maximum
    // alone.
    choices.setVelocityRange(126, 127);
    EXPECT_TRUE(down(sf::Keyboard::Right));
    EXPECT_TRUE(down(sf::Keyboard::Right));
    EXPECT_EQ(velocity.getMinVelocity(), 127);
    EXPECT_EQ(row(ScaleBlock::kVelocityMinRow), "127: velocity min");
    EXPECT_TRUE(down(sf::Keyboard::Down));
    EXPECT_EQ(velocity.getMaxVelocity(), 127) << "the maximum never goes below the minimum";
    // Opens the range again, so that Left can be tried at 0 and Down has room to lower the maximum
    // to 126.
    choices.setVelocityRange(1, 127);
    EXPECT_TRUE(down(sf::Keyboard::Left));
    EXPECT_TRUE(down(sf::Keyboard::Left));
    EXPECT_EQ(velocity.getMinVelocity(), 0);
    EXPECT_TRUE(down(sf::Keyboard::Down));
    EXPECT_EQ(row(ScaleBlock::kVelocityMaxRow), "126: velocity max");

    // K: off, chords, saved, off, ... in the choices and the status column.
    for (const char* mode : {"chords", "saved", "off"}) {
        EXPECT_TRUE(up(sf::Keyboard::K));
        EXPECT_EQ(row(ScaleBlock::kKeyboardModeRow), std::string(mode) + ": [k]eys");
        // Compares the stored mode through its own name function, so the text and the choice
        // cannot drift apart unnoticed.
        EXPECT_STREQ(keyboardModeName(static_cast<KeyboardMode>(context.getChoices().state().keyboardMode)), mode);
    }

    // Presses of the release keys and other keys go on to others.
    EXPECT_FALSE(down(sf::Keyboard::T));
    EXPECT_FALSE(up(sf::Keyboard::Space));
}

// Y cycles the strum direction, U/J and P/O step the strum time and the
// spread by 5 ms within their ranges, in the choices and the column; V
// reaches Lead after Wide.
TEST_F(ScaleBlockTest, StrumAndHumanizeKeysStepWithinTheirRanges) {
    // One run of equal key releases and both rows expected after it. Checking both shows that a
    // key for one value leaves the other as it was.
    struct Step {
        sf::Keyboard::Key key;
        int times;
        const char* strumRow;
        const char* humanizeRow;
    };
    // The steps are cumulative, so their order matters. Thirty releases of U from 5 would give 155
    // and stop at 100, three of J give 85, and nine of P from 10 would give 55 and stop at 30. The
    // two releases of Y from "down" pass one direction that is not checked before they reach
    // "rand".
    const Step steps[] = {
        {sf::Keyboard::Y, 1, "0 down: strum [yuj]", "0: humanize [po]"},
        {sf::Keyboard::Y, 2, "0 rand: strum [yuj]", "0: humanize [po]"},
        {sf::Keyboard::Y, 1, "0 up: strum [yuj]", "0: humanize [po]"},
        {sf::Keyboard::U, 1, "5 up: strum [yuj]", "0: humanize [po]"},
        {sf::Keyboard::U, 30, "100 up: strum [yuj]", "0: humanize [po]"},
        {sf::Keyboard::J, 3, "85 up: strum [yuj]", "0: humanize [po]"},
        {sf::Keyboard::J, 30, "0 up: strum [yuj]", "0: humanize [po]"},
        {sf::Keyboard::P, 2, "0 up: strum [yuj]", "10: humanize [po]"},
        {sf::Keyboard::P, 9, "0 up: strum [yuj]", "30: humanize [po]"},
        {sf::Keyboard::O, 1, "0 up: strum [yuj]", "25: humanize [po]"},
        {sf::Keyboard::O, 9, "0 up: strum [yuj]", "0: humanize [po]"},
    };
    const ChoiceState& chosen = context.getChoices().state();
    for (const Step& s : steps) {
        for (int i = 0; i < s.times; ++i) EXPECT_TRUE(up(s.key));
        EXPECT_EQ(row(ScaleBlock::kStrumRow), s.strumRow);
        EXPECT_EQ(row(ScaleBlock::kHumanizeRow), s.humanizeRow);
        const PlaySettings shown = playSettingsOf(chosen);
        // rfind with start 0 can match only at the beginning, so this is a prefix test. The space
        // after the number matters: without it a strum time of 10 would also match a row starting
        // with "100".
        EXPECT_EQ(row(ScaleBlock::kStrumRow).rfind(std::to_string(shown.strumMs) + " ", 0), 0u);
        EXPECT_EQ(row(ScaleBlock::kHumanizeRow).rfind(std::to_string(shown.humanizeMs) + ":", 0), 0u);
    }
    EXPECT_FALSE(down(sf::Keyboard::U)) << "the keys act on release";

    // Six steps from "Off" reach "Lead", and the seventh returns to "Off". The lead flag must be
    // set in that one mode and drop again when it is left.
    for (int i = 0; i < 6; ++i) up(sf::Keyboard::V);
    EXPECT_EQ(row(ScaleBlock::kVoicingRow), "Lead: [v]oicing");
    EXPECT_TRUE(playSettingsOf(chosen).lead);
    up(sf::Keyboard::V);
    EXPECT_FALSE(playSettingsOf(chosen).lead);
}

// T and G move every chord by one semitone: the transpose stays within
// 0..11 as shown and carries into the octave; at the octave's limits the key
// does nothing. The chord is the first box of the first note block, C major
// (60 64 67) at transpose 0 and octave 0.
struct TransposeCase {
    int transpose, octave;
    sf::Keyboard::Key key;
    // The values expected after one release of the key; they equal the starting values where the
    // key is blocked at an octave limit.
    int wantTranspose, wantOctave;
};

TEST_F(ScaleBlockTest, TransposeKeysMoveEveryChordByOneSemitone) {
    // Seen as 12 * octave + transpose, each case changes by exactly one or not at all: (0, 0) with
    // G goes from 0 to 12 * -1 + 11 = -1. The blocked cases are (0, -5) with G and (11, 5) with T,
    // which would need octaves -6 and 6.
    const TransposeCase cases[] = {
        {0, 0, sf::Keyboard::G, 11, -1},  {11, -1, sf::Keyboard::T, 0, 0}, {11, 0, sf::Keyboard::T, 0, 1},
        {0, 1, sf::Keyboard::G, 11, 0},   {5, 2, sf::Keyboard::T, 6, 2},   {5, 2, sf::Keyboard::G, 4, 2},
        {11, -5, sf::Keyboard::T, 0, -4}, {0, 5, sf::Keyboard::G, 11, 4},  {0, -5, sf::Keyboard::G, 0, -5},
        {11, 5, sf::Keyboard::T, 11, 5},  {11, 4, sf::Keyboard::T, 0, 5},
    };
    const sf::Vector2i box0 = pixelOf({-25, -25});
    // A reference, so the checks below read the values as they stand after each key.
    const VoicingSettings& settings = context.getVoicingSettings();
    for (const TransposeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.transpose) + " " + std::to_string(c.octave) +
                     (c.key == sf::Keyboard::T ? " T" : " G"));
        // Both values are set for every case, which makes the cases independent of their order.
        context.getChoices().setTranspose(static_cast<std::int8_t>(c.transpose));
        context.getChoices().setOctave(static_cast<std::int8_t>(c.octave));
        EXPECT_TRUE(up(c.key));
        EXPECT_EQ(settings.transpose, c.wantTranspose);
        EXPECT_EQ(settings.octave, c.wantOctave);
        EXPECT_EQ(row(ScaleBlock::kTransposeRow), std::to_string(c.wantTranspose) + ": transpose [tg]");
        EXPECT_EQ(row(ScaleBlock::kOctaveRow), std::to_string(c.wantOctave) + ": octave [ws]");

        // Clearing the record makes calls[0] the chord of this case. The release ends the press
        // before the next case begins.
        messenger.calls.clear();
        ASSERT_TRUE(scale->handleEvent(target, press(box0)));
        scale->handleEvent(target, release(box0));
        ASSERT_FALSE(messenger.calls.empty());
        std::vector<int> played, wanted;
        for (const MidiNote& n : messenger.calls[0].notes) played.push_back(n.pitch);
        // A note past MIDI's range moves by octaves back into it.
        for (const int pitch : {60, 64, 67}) {
            // For transpose 11 and octave 5, pitch 60 becomes 60 + 60 + 11 = 131 and folds to 119.
            // Only the upper end needs folding: the lowest result is 60 - 60 = 0. The notes are
            // compared in order, so a fold must not sort them again.
            int p = pitch + 12 * c.wantOctave + c.wantTranspose;
            while (p > 127) p -= 12;
            wanted.push_back(p);
        }
        EXPECT_EQ(played, wanted);
    }
}

TEST_F(ScaleBlockTest, HideKeepsTheValuesChanging) {
    EXPECT_TRUE(up(sf::Keyboard::H));
    EXPECT_FALSE(scale->isStatusShown());
    // Changes a value while the column is hidden; the row must show the new value once the column
    // is back.
    EXPECT_TRUE(up(sf::Keyboard::T));
    EXPECT_TRUE(up(sf::Keyboard::H));
    EXPECT_TRUE(scale->isStatusShown());
    EXPECT_EQ(row(ScaleBlock::kTransposeRow), "1: transpose [tg]");
}

// The fitted grid starts right of the status column, so no row may reach
// past it: the widest values of every row, in every scale, at several
// content scales, with a chord of eight of the widest note lines.
TEST_F(ScaleBlockTest, StatusTextsStayInTheirColumnAtEveryContentScale) {
    ChoiceModel& choices = context.getChoices();
    // The setters are asserted because a value that did not take would leave a shorter text, and
    // the width check would then pass without testing the widest one.
    ASSERT_TRUE(choices.setOctave(-5));
    ASSERT_TRUE(choices.setTranspose(11));
    ASSERT_TRUE(choices.setLayoutMode(0));
    ASSERT_TRUE(choices.setVelocityRange(127, 127));
    ASSERT_TRUE(choices.setStrumMs(100));
    ASSERT_TRUE(choices.setHumanizeMs(30));
    ASSERT_TRUE(choices.setFollow(true));
    ASSERT_TRUE(plugin.outputValues().receive(kFollowStateParamId, 1.0));  // the longest: "no tempo"
    std::vector<MidiNote> widest(8);
    for (MidiNote& n : widest) n.pitch = 1, n.velocity = 127;  // "*Db-1", velocity 127
    for (const float contentScale : {1.0f, 1.25f, 2.0f}) {
        context.getFrameStats().contentScale = contentScale;
        for (std::uint8_t scaleIndex = 0; scaleIndex < 4; ++scaleIndex) {
            ASSERT_TRUE(context.selectScale(scaleIndex));
            // Built anew after the content scale and the scale have been set, so its construction
            // sees both.
            scale = std::make_unique<ScaleBlock>(context);
            for (std::uint8_t v = 0; v < kVoicingModeCount; ++v) {
                choices.setVoicing(v);
                // There are more voicings than strum directions, so the remainder runs through all
                // directions without a further loop.
                choices.setStrumDirection(v % kStrumDirectionCount);
                // The choices were changed directly and not by a key, so the block has to be told
                // to take them over before its texts are measured.
                scale->followChoices();
                scale->onChord(widest);
                for (std::size_t r = 0; r < ScaleBlock::kStatusRowCount; ++r) {
                    const sf::Text& text = scale->statusText(static_cast<ScaleBlock::StatusRow>(r));
                    // The global bounds include the scale of the text, so they are in logical
                    // units like the column width, whatever the character size.
                    const sf::FloatRect bounds = text.getGlobalBounds();
                    EXPECT_LE(bounds.left + bounds.width, ScaleBlock::kStatusColumnWidth)
                        << text.getString().toAnsiString() << " at " << contentScale;
                    // Glyphs are rasterised at the scaled size and shrunk back by the text's
                    // scale. At 1.25 the size is 17.5, rounded to 18, and the scale becomes 14 /
                    // 18, so the product stays 14.
                    EXPECT_EQ(text.getCharacterSize(), static_cast<unsigned>(std::lround(14 * contentScale)));
                    EXPECT_FLOAT_EQ(text.getScale().x * static_cast<float>(text.getCharacterSize()), 14.0f);
                }
            }
        }
    }
}

TEST_F(ScaleBlockTest, UpdateFollowsAChangedContentScale) {
    EXPECT_EQ(scale->statusText(ScaleBlock::kOctaveRow).getCharacterSize(), 14u);
    context.getFrameStats().contentScale = 2.0f;
    // The existing block must pick up the new scale here, without being rebuilt: the character
    // size doubles while the row stays at 25 * 4 = 100.
    scale->update();
    EXPECT_EQ(scale->statusText(ScaleBlock::kOctaveRow).getCharacterSize(), 28u);
    EXPECT_EQ(scale->statusText(ScaleBlock::kOctaveRow).getPosition(), sf::Vector2f(0, 100)) << "logical units";
}

TEST_F(ScaleBlockTest, ChordTextMarksOffScaleNotesAndAlignsOneLetterNames) {
    auto note = [](int pitch, int velocity) {
        MidiNote n;
        n.pitch = static_cast<std::uint8_t>(pitch);
        n.velocity = static_cast<std::uint8_t>(velocity);
        return n;
    };
    scale->onChord({note(60, 100), note(64, 90), note(67, 80)});
    // In each line a space or an asterisk comes before the name, and a one-letter name gets a
    // space after the octave. " C4 " and "*Db4" therefore have the same number of characters
    // before the tab.
    EXPECT_EQ(row(ScaleBlock::kLastChordRow), "chord: C\n\t C4 \t:100\n\t E4 \t:90\n\t G4 \t:80");
    // Covers both ends of MIDI's range, 0 as C-1 and 127 as G9. These notes form no chord with a
    // name, so the heading stays with nothing after it.
    scale->onChord({note(61, 7), note(0, 1), note(127, 127)});
    EXPECT_EQ(row(ScaleBlock::kLastChordRow), "chord: \n\t*Db4\t:7\n\t C-1 \t:1\n\t G9 \t:127");
    // With transpose 1 the scale moves up: 61 is its tonic, 62 lies outside.
    context.getChoices().setTranspose(1);
    scale->onChord({note(61, 5), note(62, 5)});
    EXPECT_EQ(row(ScaleBlock::kLastChordRow), "chord: \n\t Db4\t:5\n\t*D4 \t:5");
    // An empty chord still replaces the previous one and leaves just the heading.
    scale->onChord({});
    EXPECT_EQ(row(ScaleBlock::kLastChordRow), "chord: \n");
}

TEST_F(ScaleBlockTest, AChordBoxShowsItsChordUntilTheNextOneAlsoAfterItsRelease) {
    const sf::Vector2i box0 = pixelOf({-25, -25});
    EXPECT_TRUE(scale->handleEvent(target, press(box0)));
    ASSERT_EQ(messenger.calls.size(), 1u);
    const std::string played = row(ScaleBlock::kLastChordRow);
    // Cuts the text at the first line break, so only the chord's name is compared and not the
    // notes with their velocities.
    EXPECT_EQ(played.substr(0, played.find('\n')), "chord: C") << "box 0 of the tonic: the major triad";
    EXPECT_EQ(context.getSoundingChord().shown(), messenger.calls.back().notes);
    // Neither a right release over the box nor a left release far from every box may change the
    // text or send anything. The left one is also reported as not consumed.
    scale->handleEvent(target, release(box0, sf::Mouse::Right));
    EXPECT_FALSE(scale->handleEvent(target, release(pixelOf({2000, 2000}))));
    EXPECT_EQ(row(ScaleBlock::kLastChordRow), played);
    EXPECT_EQ(messenger.calls.size(), 1u) << "the scene sends the stop";
    // A chord from elsewhere replaces it from the next update.
    context.getSoundingChord().show({MidiNote{1, 0, 57, 90, 0}, MidiNote{1, 0, 65, 90, 0}, MidiNote{1, 0, 72, 90, 0}});
    scale->update();
    EXPECT_EQ(row(ScaleBlock::kLastChordRow), "chord: F/A\n\t A3 \t:90\n\t F4 \t:90\n\t C5 \t:90");
}

TEST_F(ScaleBlockTest, MovesOverNothingClearTheHover) {
    EXPECT_TRUE(scale->handleEvent(target, move(pixelOf({-25, -25}))));
    EXPECT_NE(context.hovered(), nullptr);
    EXPECT_FALSE(scale->handleEvent(target, move(pixelOf({-500, -500}))));
    EXPECT_EQ(context.hovered(), nullptr);
    // Destroying the block while one of its boxes is hovered leaves no pointer behind.
    scale->handleEvent(target, move(pixelOf({-25, -25})));
    // The context outlives the block here, so the hover it holds has to be cleared while the block
    // is destroyed.
    scale.reset();
    EXPECT_EQ(context.hovered(), nullptr);
}

TEST_F(ScaleBlockTest, DrawsChordBoxesWhereTheHitTestFindsThem) {
    target.clear(sf::Color(32, 32, 32));
    target.draw(*scale);
    // The texture is read only after display(), which finishes the drawing on a render texture.
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    // Box 4 of position 0 (group "major", fill 80EAFFDF over the clear colour).
    const sf::Vector2i inside = pixelOf({100 + 40, 0 + 40});
    // Ties the pixel to the hit test: the colour checked below is read from the very point that
    // counts as box 4.
    ASSERT_EQ(scale->noteBlocks()[0]->chordBoxAt(target, inside, sf::Transform()), 4);
    const sf::Color seen = image.getPixel(static_cast<unsigned>(inside.x), static_cast<unsigned>(inside.y));
    const float a = 0xDF / 255.0f;
    // Ordinary alpha blending, rounded to the nearest integer. For red, 128 * 0.8745 + 32 * 0.1255
    // is about 115.95 and gives 116; the tolerance of 2 leaves room for the rounding of the
    // renderer.
    auto blend = [a](int src, int dst) { return static_cast<int>(src * a + dst * (1 - a) + 0.5f); };
    EXPECT_NEAR(seen.r, blend(0x80, 32), 2);
    EXPECT_NEAR(seen.g, blend(0xEA, 32), 2);
    EXPECT_NEAR(seen.b, blend(0xFF, 32), 2);
    // The note box is transparent: the clear colour shows through its middle.
    const sf::Vector2i note = pixelOf({50, 30});
    EXPECT_EQ(image.getPixel(static_cast<unsigned>(note.x), static_cast<unsigned>(note.y)), sf::Color(32, 32, 32));
}

// A scale with no layout: the reorder keys do nothing, and nothing divides by zero.
TEST(EmptyScaleBlock, ReorderKeysAreHandledWithoutBlocks) {
    // Handed over below as a pointer and a size; static storage keeps the text valid for as long
    // as anything may read it.
    static const std::string empty = R"({"name":"Empty","layout":{"intervals":[]},"chordGroups":[]})";
    DocumentSet documents = compiledInDocuments();
    // The first document is the scale a new context starts with, so it has to be replaced before
    // the context is built.
    documents.scales[0] = {empty.data(), empty.size()};
    VSTStateContext plugin(documents);
    EditorContext context(plugin);
    sf::RenderTexture target;
    ASSERT_TRUE(makeTarget(target, 64, 64));
    ScaleBlock scale(context);
    EXPECT_TRUE(scale.noteBlocks().empty());
    // Two Tabs visit both layout modes, so both arrangements are run with no blocks.
    for (sf::Keyboard::Key k : {sf::Keyboard::R, sf::Keyboard::F, sf::Keyboard::Tab, sf::Keyboard::Tab}) {
        sf::Event e{};
        e.type = sf::Event::KeyReleased;
        e.key.code = k;
        EXPECT_TRUE(scale.handleEvent(target, e));
    }
    EXPECT_EQ(scale.getReorderIndex(), 0);
}

TEST(BrokenScaleBlock, ABrokenScaleIsRefusedWhereTheBlocksAreBuilt) {
    VSTStateContext plugin;
    EditorContext context(plugin);
    context.getConfig().layout[3].defaultLayer = 99;  // as a document the loader never accepts
    // The braces matter: as a statement, ScaleBlock(context) would declare a new variable named
    // context instead of building a block from the existing one.
    EXPECT_THROW(ScaleBlock{context}, ConfigError);
}

}  // namespace
}  // namespace vl::test
