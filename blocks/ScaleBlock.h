#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Window/Event.hpp>

#include "DrawBatch.h"
#include "IChordObserver.h"
#include "MainNoteBlock.h"
#include "chords/ChordNamer.h"

namespace vl {

class EditorContext;

// The root of the editor's content: one note block per layout position of
// the active scale, arranged as a block grid or a vertical column, a column
// of status texts in the screen view, the keyboard controls that change the
// settings, and the chord that sounds last: its name and its notes.
//
// The status texts are drawn in the screen view (logical units) within a
// column of kStatusColumnWidth at the left edge, sharp at the context's
// content scale.
//
// [main] It keeps no choice of its own: the settings, the block order,
// whether the status column shows and each block's group and inversion
// live in the context's choices, so a new scale block (after a scale switch
// or a reopened editor) shows them unchanged, and a change made elsewhere
// (a restored state) shows once followChoices has run.
class ScaleBlock : public sf::Drawable, public sf::Transformable, public IChordObserver {
public:
    enum StatusRow : std::size_t {
        kScaleNameRow,
        kLayoutModeRow,
        kReorderRow,
        kTransposeRow,
        kOctaveRow,
        kVelocityMinRow,
        kVelocityMaxRow,
        kVoicingRow,
        kKeyboardModeRow,
        kFitRow,
        kStrumRow,
        kHumanizeRow,
        kFollowRow,
        kExportRow,  // what the E key wrote, for a few seconds
        kLastChordRow,
        kStatusRowCount
    };
    // The order in which draw() draws the status rows.
    static constexpr std::array<StatusRow, kStatusRowCount> kStatusDrawOrder{
        kScaleNameRow,   kReorderRow, kTransposeRow,    kOctaveRow,    kVelocityMinRow,
        kVelocityMaxRow, kVoicingRow, kKeyboardModeRow, kFitRow,       kStrumRow,
        kHumanizeRow,    kFollowRow,  kExportRow,       kLastChordRow, kLayoutModeRow};

    // Logical units at the left edge that the status texts take when shown:
    // the widest row, a chord of eight notes included, fits.
    static constexpr float kStatusColumnWidth = 200.0f;
    static constexpr unsigned kStatusTextSize = 14;
    static constexpr float kStatusRowStep = 25.0f;
    // How long the export row names the file written, or why none was.
    static constexpr std::chrono::milliseconds kExportMessageTime{4000};

    // Raises ConfigError when the active scale breaks what the blocks index
    // (a default layer outside the groups, a short stack, a missing style).
    explicit ScaleBlock(EditorContext& context);
    ~ScaleBlock() override;
    ScaleBlock(const ScaleBlock&) = delete;
    ScaleBlock& operator=(const ScaleBlock&) = delete;

    // Keyboard controls, then the note blocks in layout order; answers
    // whether the event was consumed.
    // The shown status column covers the grid: a press or a move over it
    // reaches no note block.
    bool handleEvent(const sf::RenderTarget& target, const sf::Event& event);
    // A chord box played: it is the chord that sounds now.
    void onChord(const std::vector<MidiNote>& notes) override;
    // Brings the blocks, their arrangement and the status texts in step with
    // the choices when they changed since the last call (the scene calls it
    // every frame; the block's own keys call it at once).
    void followChoices();

    // Follows a change of the context's content scale (the status texts'
    // pixel size), of follow mode's state as the processor reports it and
    // of the chord sounding, and ends the export message when its time is
    // up; once per frame, before drawing.
    void update();
    // The E key: the progression written as a new MIDI file in the music
    // folder; the export row says which file, or why none was written.
    void exportProgression();
    // What the note blocks draw, in world units: the area a fitted camera shows.
    sf::FloatRect gridBounds() const;

    const std::vector<std::unique_ptr<MainNoteBlock>>& noteBlocks() const noexcept { return blocks; }
    const sf::Text& statusText(StatusRow row) const noexcept { return status[row]; }
    std::int32_t getReorderIndex() const;
    bool isStatusShown() const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    void rebuildNoteBlocks();
    void layoutNoteBlocks();
    void updateStatusTexts();
    // The chord row: the name of the chord sounding last, then its notes.
    void showSoundingChord();
    bool handleKeyRelease(sf::Keyboard::Key code);
    bool handleVelocityKey(sf::Keyboard::Key code);
    // Whether no two note blocks draw onto the same place, so that drawing
    // them layer by layer gives the same pixels as drawing them one by one.
    bool blocksApart(const sf::Transform& parent) const;
    // Whether the pointer of a press or a move lies over the shown status column.
    bool overStatusColumn(const sf::RenderTarget& target, const sf::Event& event) const;

    EditorContext& context;
    std::vector<std::unique_ptr<MainNoteBlock>> blocks;
    std::array<sf::Text, kStatusRowCount> status;
    mutable sf::RectangleShape statusBacking;                  // the column's background, drawn over the grid beneath
    std::uint64_t seenRevision = 0;                            // of the choices the blocks and texts show
    std::int8_t shownTranspose = 0;                            // what the note names were written for
    float textScale = 0.0f;                                    // the content scale the status texts were sized for
    std::uint32_t shownFollowState = 0;                        // the processor's follow state the follow row shows
    std::uint64_t shownChord = 0;                              // the revision of the sounding chord the row shows
    ChordNamer namer;                                          // of the configuration's chord library
    std::chrono::steady_clock::time_point exportShownUntil{};  // the export row's message goes then
    mutable DrawBatch batch;                                   // every note block of a frame, reused by every draw()
    mutable MainNoteBlock::DrawLayers layers;                  // the same, layer by layer, when the blocks lie apart
    mutable std::vector<sf::FloatRect> drawnBounds;            // one per note block, reused by every draw()
};

}  // namespace vl
