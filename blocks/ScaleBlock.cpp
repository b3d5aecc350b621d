/*
 * Lays out one note block per layout position, draws the grid with its status column and turns key
 * and mouse events into changes of the context's choices. After a key has changed a choice,
 * followChoices() compares revisions and refreshes blocks, positions and texts, so a change made
 * elsewhere can take the same path. update() polls the rest: the text scale, the follow state, the
 * sounding chord and the end of the export message. Mouse presses and moves reach the blocks
 * unless they lie over the shown status column, which is drawn on top.
 */
#include "ScaleBlock.h"

#include <string>

#include "EditorContext.h"
#include "InterfaceColours.h"
#include "InterfaceText.h"
#include "NoteNames.h"
#include "Rectangles.h"
#include "choices/KeyboardMode.h"
#include "config/ConfigData.h"
#include "midifile/ChoiceTakes.h"
#include "midifile/MidiFolders.h"
#include "midifile/StandardMidiFile.h"
#include "processor/ProgressionOutputs.h"

namespace vl {
namespace {

constexpr float kColumnStep = 205.0f;
constexpr float kRowStep = 155.0f;

// Follow mode as chosen and, while it is on, what the processor makes of the
// host's transport.
std::string followRow(bool on, std::uint32_t state) {
    if (!on) return "off: follow [b]";
    // A state outside the listed values falls to the default, so the row still says that follow
    // mode is on.
    switch (static_cast<FollowState>(state)) {
        case FollowState::kStopped:
            return "stopped: follow [b]";
        case FollowState::kPlaying:
            return "playing: follow [b]";
        case FollowState::kNoMusicalTime:
            return "no tempo: follow [b]";
        default:
            return "on: follow [b]";
    }
}

}  // namespace

ScaleBlock::ScaleBlock(EditorContext& context) : context(context), namer(context.getConfig().chordLibrary) {
    const ConfigData& config = context.getConfig();
    // Everything below indexes the layout's groups and stacks without checks.
    validateScale(config.scaleName, config.layout, config.chordGroups, config.sizes, config.groupStyles);
    for (sf::Text& text : status) text = makeInterfaceText();
    statusBacking.setFillColor(kBackground);
    seenRevision = context.getChoices().revision();
    shownTranspose = context.getChoices().state().transpose;
    rebuildNoteBlocks();
    updateStatusTexts();
    showSoundingChord();  // a new editor shows what sounded last
}

std::int32_t ScaleBlock::getReorderIndex() const { return context.getChoices().state().order; }
bool ScaleBlock::isStatusShown() const { return !context.getChoices().state().statusHidden; }

void ScaleBlock::followChoices() {
    const ChoiceModel& choices = context.getChoices();
    if (choices.revision() == seenRevision) return;
    seenRevision = choices.revision();
    // Compared before `shownTranspose` is overwritten, so that the note styles are reapplied here
    // for a changed transpose and not for every new revision.
    const bool transposed = choices.state().transpose != shownTranspose;
    shownTranspose = choices.state().transpose;
    for (auto& block : blocks) {
        if (transposed) block->applyNoteStyle();
        block->followChoices();
    }
    layoutNoteBlocks();
    updateStatusTexts();
    showSoundingChord();  // its notes' marks follow the transpose
}

// The blocks were given `this`, so they are destroyed in the body, while the other members still
// exist.
ScaleBlock::~ScaleBlock() {
    while (!blocks.empty()) blocks.pop_back();
}

void ScaleBlock::rebuildNoteBlocks() {
    while (!blocks.empty()) blocks.pop_back();
    const std::size_t n = context.getConfig().layout.size();
    blocks.reserve(n);
    // blocksApart() refills this list at each draw; reserving here spares it from allocating then.
    drawnBounds.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        blocks.push_back(std::make_unique<MainNoteBlock>(context, static_cast<std::uint8_t>(k), this));
    }
    layoutNoteBlocks();
}

void ScaleBlock::layoutNoteBlocks() {
    const std::size_t n = blocks.size();
    // An empty layout would make the modulo below divide by zero.
    if (n == 0) return;
    const std::vector<LayoutInterval>& layout = context.getConfig().layout;
    const ChoiceState& chosen = context.getChoices().state();
    const std::size_t start = static_cast<std::size_t>(chosen.order) % n;
    if (chosen.layoutMode != 0) {
        int row = 0;
        int column = 0;
        for (std::size_t j = 0; j < n; ++j) {
            // Columns of three, filled downwards from the chosen start. With 12 blocks and an
            // order of 2, blocks 2, 3 and 4 stand at y = 0, 155 and 310 in the first column, block
            // 5 opens the second at x = 205, and block 0 comes eleventh, as (2 + 10) % 12 is 0.
            blocks[(start + j) % n]->setPosition(kColumnStep * static_cast<float>(column),
                                                 kRowStep * static_cast<float>(row));
            if (++row == 3) {
                row = 0;
                ++column;
            }
        }
        return;
    }
    // Scale positions go down one column; the others sit half a row above
    // the next scale position, alternately left and right of it.
    const float step = 3.0f * context.getConfig().sizes.noteBoxHeight + 5.0f;
    int included = 0;
    int excluded = 0;
    bool left = true;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = (start + j) % n;
        if (k < layout.size() && layout[k].isIncluded) {
            blocks[k]->setPosition(0.0f, step * static_cast<float>(included));
            ++included;
        } else {
            // Here j - excluded equals the number of included positions passed so far. For a
            // layout that alternates included and excluded from the start, j = 1 goes to the left
            // at 155 * 1 - 75 = 80 and j = 3 to the right at 155 * 2 - 75 = 235. Two excluded
            // positions in a row share a height on opposite sides.
            blocks[k]->setPosition(left ? -kColumnStep : kColumnStep,
                                   kRowStep * static_cast<float>(static_cast<int>(j) - excluded) - 75.0f);
            left = !left;
            ++excluded;
        }
    }
}

void ScaleBlock::updateStatusTexts() {
    const ChoiceState& chosen = context.getChoices().state();
    status[kScaleNameRow].setString(keyName(chosen.transpose, context.getConfig().scaleName) + " [c]");
    status[kLayoutModeRow].setString(chosen.layoutMode != 0 ? "block [tab]" : "vertical [tab]");
    status[kReorderRow].setString(std::to_string(chosen.order) + ": reorder [rf]");
    status[kTransposeRow].setString(std::to_string(chosen.transpose) + ": transpose [tg]");
    status[kOctaveRow].setString(std::to_string(chosen.octave) + ": octave [ws]");
    status[kVelocityMinRow].setString(std::to_string(chosen.velocityMin) + ": velocity min");
    status[kVelocityMaxRow].setString(std::to_string(chosen.velocityMax) + ": velocity max");
    status[kVoicingRow].setString(toSfString(std::string(voicingName(chosen.voicing)) + ": [v]oicing"));
    status[kKeyboardModeRow].setString(std::string(keyboardModeName(static_cast<KeyboardMode>(chosen.keyboardMode))) +
                                       ": [k]eys");
    status[kFitRow].setString("fit [home]");
    textScale = context.getFrameStats().contentScale;
    // The direction indexes kStrumDirectionNames below without a check, so playSettingsOf() must
    // yield 0 to 3.
    const PlaySettings play = playSettingsOf(chosen);
    // Times in ms: the column is narrow.
    status[kStrumRow].setString(toSfString(std::to_string(play.strumMs) + " " +
                                           std::string(kStrumDirectionNames[static_cast<std::size_t>(play.direction)]) +
                                           ": strum [yuj]"));
    status[kHumanizeRow].setString(std::to_string(play.humanizeMs) + ": humanize [po]");
    shownFollowState = context.getOutputs().value(kFollowStateParamId);
    status[kFollowRow].setString(followRow(chosen.follow, shownFollowState));
    // The loop sizes and places the chord and export rows too, but their strings are not set
    // above, so what they show survives a refresh.
    for (std::size_t row = 0; row < kStatusRowCount; ++row) {
        sf::Text& text = status[row];
        text.setFillColor(row == kScaleNameRow || row == kLastChordRow ? kCyan : kYellow);
        setScreenTextSize(text, kStatusTextSize, textScale);
        text.setPosition(0.0f, kStatusRowStep * static_cast<float>(row));
    }
}

void ScaleBlock::update() {
    if (textScale != context.getFrameStats().contentScale ||
        shownFollowState != context.getOutputs().value(kFollowStateParamId))
        updateStatusTexts();
    // Chords can also be shown through the context by others, as the saved chord bar does; the
    // changed revision reveals them here.
    if (shownChord != context.getSoundingChord().revision()) showSoundingChord();
    if (status[kExportRow].getString().isEmpty()) return;
    if (std::chrono::steady_clock::now() >= exportShownUntil)
        status[kExportRow].setString(sf::String());
    else
        context.getFrameStats().frameBy(exportShownUntil);  // a frame due earlier may have taken the request
}

void ScaleBlock::exportProgression() {
    // The host's tempo, or the file's default without one.
    IMidiMessenger* messenger = context.getMidiMessenger();
    const ProgressionTake take =
        progressionTake(context.getChoices().state(), messenger != nullptr ? messenger->hostTempo() : 0.0);
    std::string message;
    if (take.chords.empty()) {
        message = "no chords to export";
    } else {
        const FileWrite written = writeNumberedFile(exportFolder(), "progression", midiFileOf(take));
        // Keeps the file name: a path ending in "/out/a.mid" gives "a.mid". Without a slash
        // find_last_of() returns npos, and npos + 1 wraps to 0, so the whole path is kept.
        if (written.written)
            message = written.path.substr(written.path.find_last_of('/') + 1);
        else
            message = "folder not writable";
    }
    status[kExportRow].setString(toSfString(message + " [e]"));
    // The frame requested below for this moment gives update() the chance to clear the row even
    // when nothing else happens.
    exportShownUntil = std::chrono::steady_clock::now() + kExportMessageTime;
    FrameStats& stats = context.getFrameStats();
    stats.frameBy(exportShownUntil);
    stats.changed();
}

sf::FloatRect ScaleBlock::gridBounds() const {
    if (blocks.empty()) return {};
    // Starts from a real block, because uniting with an empty rectangle at the origin would
    // stretch the bounds to (0, 0).
    sf::FloatRect bounds = blocks.front()->drawnBounds(getTransform());
    for (const auto& block : blocks) bounds = unite(bounds, block->drawnBounds(getTransform()));
    return bounds;
}

bool ScaleBlock::handleKeyRelease(sf::Keyboard::Key code) {
    ChoiceModel& choices = context.getChoices();
    const ChoiceState& chosen = choices.state();
    const int n = static_cast<int>(blocks.size());
    switch (code) {
        case sf::Keyboard::R:
        case sf::Keyboard::F:
            if (n > 0) {
                // F adds n - 1 instead of subtracting 1, which keeps the remainder from going
                // negative: with 12 blocks and an order of 0 it gives (0 + 11) % 12 = 11.
                const int step = code == sf::Keyboard::R ? 1 : n - 1;
                choices.setOrder(static_cast<std::uint8_t>((chosen.order % n + step) % n));
            }
            break;
        case sf::Keyboard::T:
        case sf::Keyboard::G:
            choices.stepTranspose(code == sf::Keyboard::T ? 1 : -1);
            break;
        case sf::Keyboard::W:
        case sf::Keyboard::S:
            choices.setOctave(static_cast<std::int8_t>(chosen.octave + (code == sf::Keyboard::W ? 1 : -1)));
            break;
        case sf::Keyboard::V:
            choices.setVoicing(static_cast<std::uint8_t>((chosen.voicing + 1) % kVoicingModeCount));
            break;
        case sf::Keyboard::Tab:
            choices.setLayoutMode(chosen.layoutMode == 1 ? 0 : 1);
            break;
        // The strum and the humanizing spread; the model refuses steps past their ends.
        case sf::Keyboard::Y:
            choices.setStrumDirection(static_cast<std::uint8_t>((chosen.strumDirection + 1) % kStrumDirectionCount));
            break;
        case sf::Keyboard::U:
        case sf::Keyboard::J:
            // At 0, J passes on -5 as 251 in eight unsigned bits, so the lower end also depends on
            // the model refusing a value that high. The same holds for O below.
            choices.setStrumMs(static_cast<std::uint8_t>(chosen.strumMs + (code == sf::Keyboard::U ? 5 : -5)));
            break;
        case sf::Keyboard::P:
        case sf::Keyboard::O:
            choices.setHumanizeMs(static_cast<std::uint8_t>(chosen.humanizeMs + (code == sf::Keyboard::P ? 5 : -5)));
            break;
        case sf::Keyboard::H:
            choices.setStatusHidden(!chosen.statusHidden);
            break;
        case sf::Keyboard::B:
            choices.setFollow(!chosen.follow);
            break;
        case sf::Keyboard::E:
            // An export changes no choice, so followChoices() is skipped.
            exportProgression();
            return true;
        case sf::Keyboard::K:
            choices.setKeyboardMode(
                static_cast<std::uint8_t>(nextKeyboardMode(static_cast<KeyboardMode>(chosen.keyboardMode))));
            break;
        default:
            return false;
    }
    followChoices();
    return true;
}

bool ScaleBlock::handleVelocityKey(sf::Keyboard::Key code) {
    ChoiceModel& choices = context.getChoices();
    // Held as int so that a step below 0 gives -1, which the range test catches, and not 255.
    const int low = choices.state().velocityMin;
    const int high = choices.state().velocityMax;
    int newLow = low;
    int newHigh = high;
    switch (code) {
        case sf::Keyboard::Left:
            newLow = low - 1;
            break;
        case sf::Keyboard::Right:
            newLow = low + 1;
            break;
        case sf::Keyboard::Up:
            newHigh = high + 1;
            break;
        case sf::Keyboard::Down:
            newHigh = high - 1;
            break;
        default:
            return false;
    }
    // A step past 0, 127 or the other bound is refused by the choices.
    if (newLow >= 0 && newHigh <= kMaxVelocity && newLow <= newHigh)
        choices.setVelocityRange(static_cast<std::uint8_t>(newLow), static_cast<std::uint8_t>(newHigh));
    followChoices();
    // Consumed even when the step was refused: with both bounds at 100, Right asks for a minimum
    // of 101, nothing changes, and the key still goes no further.
    return true;
}

bool ScaleBlock::handleEvent(const sf::RenderTarget& target, const sf::Event& event) {
    // The velocity keys act on the press, those of handleKeyRelease() on the release.
    if (event.type == sf::Event::KeyPressed && handleVelocityKey(event.key.code)) return true;
    if (event.type == sf::Event::KeyReleased && handleKeyRelease(event.key.code)) return true;
    if (!overStatusColumn(target, event))
        for (auto& block : blocks)
            if (block->handleEvent(target, event, getTransform())) return true;
    // Reached when no block took the move or when it lies over the status column, so the hover
    // ends in both cases.
    if (event.type == sf::Event::MouseMoved) context.clearHover();
    return false;
}

bool ScaleBlock::overStatusColumn(const sf::RenderTarget& target, const sf::Event& event) const {
    if (!isStatusShown()) return false;
    sf::Vector2i pixel;
    if (event.type == sf::Event::MouseButtonPressed)
        pixel = {event.mouseButton.x, event.mouseButton.y};
    else if (event.type == sf::Event::MouseMoved)
        pixel = {event.mouseMove.x, event.mouseMove.y};
    else
        return false;
    // The column covers the full height, so x alone decides. It is measured in the screen view,
    // which a pan or zoom of the grid does not move.
    return target.mapPixelToCoords(pixel, context.getFrameStats().uiView).x < kStatusColumnWidth;
}

void ScaleBlock::onChord(const std::vector<MidiNote>& notes) {
    context.getSoundingChord().show(notes);
    // Also records the new revision, so update() does not build the same text again.
    showSoundingChord();
}

void ScaleBlock::showSoundingChord() {
    const SoundingChord& sounding = context.getSoundingChord();
    shownChord = sounding.revision();
    const std::vector<MidiNote>& notes = sounding.shown();
    if (shownChord == 0) {
        status[kLastChordRow].setString(sf::String());  // nothing played yet
        return;
    }
    const std::vector<LayoutInterval>& layout = context.getConfig().layout;
    const int transpose = context.getChoices().state().transpose;
    std::vector<std::uint8_t> pitches;
    pitches.reserve(notes.size());
    for (const MidiNote& n : notes) pitches.push_back(n.pitch);
    std::string text = "chord: " + namer.name(pitches) + "\n";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const int note = notes[i].pitch;
        const std::size_t pitchClass = pitchClassOf(note);
        // The pitch relative to the key: note 62 with a transpose of 2 is looked up as 60,
        // position 0. The difference can be below zero, as for note 0 with a transpose of 3, so
        // pitchClassOf() must take negative values.
        const std::size_t position = pitchClassOf(note - transpose);
        const bool inScale = position < layout.size() && layout[position].isIncluded;
        const std::string_view name = kNoteNames[pitchClass];
        if (i > 0) text += '\n';
        text += '\t';
        text += inScale ? " " : "*";
        text += name;
        // Octaves are numbered so that note 60 falls in octave 4, as 60 / 12 - 1 = 4, and note 59
        // in octave 3.
        text += std::to_string(note / 12 - 1);
        if (name.size() == 1) text += ' ';
        text += "\t:";
        text += std::to_string(notes[i].velocity);
    }
    status[kLastChordRow].setString(toSfString(text));
}

void ScaleBlock::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    target.setView(context.getCameraState().view);
    const sf::Transform m = states.transform * getTransform();
    if (blocksApart(m)) {
        // Parts of different blocks never meet, so the order between blocks
        // does not show: all chord boxes first, and so on, in a few draw calls.
        for (DrawBatch& layer : layers) layer.clear();
        for (const auto& block : blocks) block->appendLayers(layers, m);
        for (const DrawBatch& layer : layers) layer.draw(target, states);
    } else {
        // Some blocks overlap, so they are appended whole, one after the other, to keep the parts
        // of an earlier block beneath a later one.
        batch.clear();
        for (const auto& block : blocks) block->appendTo(batch, m);
        batch.draw(target, states);
    }
    if (!isStatusShown()) return;
    // Over the grid, which a pan or a zoom may have moved beneath the column.
    const sf::View& screen = context.getFrameStats().uiView;
    target.setView(screen);
    statusBacking.setSize({kStatusColumnWidth, screen.getSize().y});
    // Drawn without `states`, so a transform meant for the grid does not move the column.
    target.draw(statusBacking);
    for (StatusRow row : kStatusDrawOrder) target.draw(status[row]);
    // The target is left in the camera's view, whichever view it had on entry.
    target.setView(context.getCameraState().view);
}

bool ScaleBlock::blocksApart(const sf::Transform& parent) const {
    drawnBounds.clear();
    for (const auto& block : blocks) {
        sf::FloatRect b = block->drawnBounds(parent);
        // A unit of margin: pixels on a shared edge stay with one block.
        drawnBounds.push_back({b.left - 1.0f, b.top - 1.0f, b.width + 2.0f, b.height + 2.0f});
    }
    // Checks each pair once, 66 pairs for 12 blocks. With the margin on both, two blocks count as
    // apart when a gap of at least 2 units lies between them: the grown edges then just touch,
    // which intersects() does not count.
    for (std::size_t i = 0; i < drawnBounds.size(); ++i)
        for (std::size_t j = i + 1; j < drawnBounds.size(); ++j)
            if (drawnBounds[i].intersects(drawnBounds[j])) return false;
    return true;
}

}  // namespace vl
