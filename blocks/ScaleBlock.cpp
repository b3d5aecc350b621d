#include "ScaleBlock.h"

#include <string>

#include "BlockText.h"
#include "EditorContext.h"
#include "NoteNames.h"
#include "config/ConfigData.h"

namespace vl {
namespace {

const sf::Color kCyan(0, 255, 255, 255);
const sf::Color kYellow(255, 255, 0, 255);
constexpr float kColumnStep = 205.0f;
constexpr float kRowStep = 155.0f;
constexpr int kLowestOctave = -5;
constexpr int kHighestOctave = 5;

// One semitone up (+1) or down (-1): the transpose stays within 0..11 and
// carries into the octave, so every chord moves by exactly one semitone.
// At the octave's limit nothing changes; answers whether something did.
bool stepTranspose(VoicingSettings& settings, int direction) {
    const int semitones = 12 * settings.octave + settings.transpose + direction;
    const int octave = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
    if (octave < kLowestOctave || octave > kHighestOctave) return false;
    settings.octave = static_cast<std::int8_t>(octave);
    settings.transpose = static_cast<std::int8_t>(semitones - 12 * octave);
    return true;
}

}  // namespace

ScaleBlock::ScaleBlock(EditorContext& context) : context(context) {
    const ConfigData& config = context.getConfig();
    // Everything below indexes the layout's groups and stacks without checks.
    validateScale(config.scaleName, config.layout, config.chordGroups, config.sizes, config.groupStyles);
    for (sf::Text& text : status) text = makeInterfaceText();
    rebuildNoteBlocks();
    updateStatusTexts();
}

ScaleBlock::~ScaleBlock() {
    while (!blocks.empty()) blocks.pop_back();
}

void ScaleBlock::rebuildNoteBlocks() {
    while (!blocks.empty()) blocks.pop_back();
    const std::size_t n = context.getConfig().layout.size();
    blocks.reserve(n);
    drawnBounds.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        blocks.push_back(std::make_unique<MainNoteBlock>(context, static_cast<std::uint8_t>(k), this));
    }
    layoutNoteBlocks();
}

void ScaleBlock::layoutNoteBlocks() {
    const std::size_t n = blocks.size();
    if (n == 0) return;
    const std::vector<LayoutInterval>& layout = context.getConfig().layout;
    const std::size_t start = static_cast<std::size_t>(reorderIndex) % n;
    if (context.getLayoutMode() != 0) {
        int row = 0;
        int column = 0;
        for (std::size_t j = 0; j < n; ++j) {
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
            blocks[k]->setPosition(left ? -kColumnStep : kColumnStep,
                                   kRowStep * static_cast<float>(static_cast<int>(j) - excluded) - 75.0f);
            left = !left;
            ++excluded;
        }
    }
}

void ScaleBlock::updateStatusTexts() {
    const VoicingSettings& settings = context.getVoicingSettings();
    const IVelocity& velocity = settings.velocity;
    status[kScaleNameRow].setString(context.getConfig().scaleName + " [c]");
    status[kLayoutModeRow].setString(context.getLayoutMode() != 0 ? "block [tab]" : "vertical [tab]");
    status[kReorderRow].setString(std::to_string(reorderIndex) + ": reorder [rf]");
    status[kTransposeRow].setString(std::to_string(settings.transpose) + ": transpose [tg]");
    status[kOctaveRow].setString(std::to_string(settings.octave) + ": octave [ws]");
    status[kVelocityMinRow].setString(std::to_string(velocity.getMinVelocity()) + ": velocity min");
    status[kVelocityMaxRow].setString(std::to_string(velocity.getMaxVelocity()) + ": velocity max");
    status[kVoicingRow].setString(toSfString(std::string(voicingName(settings.voicing)) + ": [v]oicing"));
    const PlaySettings play = playSettingsOf(settings);
    status[kStrumRow].setString(toSfString(std::to_string(play.strumMs) + " ms " +
                                           std::string(kStrumDirectionNames[static_cast<std::size_t>(play.direction)]) +
                                           ": strum [y uj]"));
    status[kHumanizeRow].setString(std::to_string(play.humanizeMs) + " ms: humanize [po]");
    for (std::size_t row = 0; row < kStatusRowCount; ++row) {
        sf::Text& text = status[row];
        text.setFillColor(row == kScaleNameRow || row == kLastChordRow ? kCyan : kYellow);
        text.setCharacterSize(14);
        text.setPosition(0.0f, 25.0f * static_cast<float>(row));
    }
}

bool ScaleBlock::handlePlayKey(sf::Keyboard::Key code) {
    VoicingSettings& settings = context.getVoicingSettings();
    const auto stepped = [](std::uint8_t value, int step, std::uint8_t most) {
        const int v = value + step;
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > most ? most : v);
    };
    switch (code) {
        case sf::Keyboard::Y:
            settings.strumDirection = static_cast<std::uint8_t>((settings.strumDirection + 1) % kStrumDirectionCount);
            break;
        case sf::Keyboard::U:
        case sf::Keyboard::J:
            settings.strumMs =
                stepped(settings.strumMs, code == sf::Keyboard::U ? kPlayStepMs : -kPlayStepMs, kMaxStrumMs);
            break;
        case sf::Keyboard::P:
        case sf::Keyboard::O:
            settings.humanizeMs =
                stepped(settings.humanizeMs, code == sf::Keyboard::P ? kPlayStepMs : -kPlayStepMs, kMaxHumanizeMs);
            break;
        default:
            return false;
    }
    return true;
}

bool ScaleBlock::handleKeyRelease(sf::Keyboard::Key code) {
    VoicingSettings& settings = context.getVoicingSettings();
    if (handlePlayKey(code)) {
        if (IMidiMessenger* messenger = context.getMidiMessenger(); messenger != nullptr)
            messenger->sendPlaySettings(playSettingsOf(settings));
        updateStatusTexts();
        return true;
    }
    const std::int32_t n = static_cast<std::int32_t>(blocks.size());
    switch (code) {
        case sf::Keyboard::R:
            if (n > 0) reorderIndex = (reorderIndex + 1) % n;
            layoutNoteBlocks();
            break;
        case sf::Keyboard::F:
            if (n > 0) reorderIndex = reorderIndex <= 0 ? n - 1 : (reorderIndex - 1) % n;
            layoutNoteBlocks();
            break;
        case sf::Keyboard::T:
        case sf::Keyboard::G:
            if (stepTranspose(settings, code == sf::Keyboard::T ? 1 : -1))
                for (auto& block : blocks) block->applyNoteStyle();
            break;
        case sf::Keyboard::W:
            if (settings.octave < kHighestOctave) ++settings.octave;
            break;
        case sf::Keyboard::S:
            if (settings.octave > kLowestOctave) --settings.octave;
            break;
        case sf::Keyboard::V:
            settings.voicing =
                settings.voicing >= kVoicingModeLead ? 0 : static_cast<std::uint8_t>(settings.voicing + 1);
            if (IMidiMessenger* messenger = context.getMidiMessenger(); messenger != nullptr)
                messenger->sendPlaySettings(playSettingsOf(settings));
            break;
        case sf::Keyboard::Tab:
            context.setLayoutMode(
                context.getLayoutMode() == 1 ? 0 : static_cast<std::uint8_t>(context.getLayoutMode() + 1));
            layoutNoteBlocks();
            break;
        case sf::Keyboard::H:
            showStatus = !showStatus;
            return true;
        default:
            return false;
    }
    updateStatusTexts();
    return true;
}

bool ScaleBlock::handleEvent(const sf::RenderTarget& target, const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed) {
        IVelocity& velocity = context.getVoicingSettings().velocity;
        const std::uint8_t low = velocity.getMinVelocity();
        const std::uint8_t high = velocity.getMaxVelocity();
        bool arrow = true;
        switch (event.key.code) {
            case sf::Keyboard::Left:
                if (low > 0) velocity.setMinVelocity(static_cast<std::uint8_t>(low - 1));
                break;
            case sf::Keyboard::Right:
                if (low < high) velocity.setMinVelocity(static_cast<std::uint8_t>(low + 1));
                break;
            case sf::Keyboard::Up:
                if (high <= 126) velocity.setMaxVelocity(static_cast<std::uint8_t>(high + 1));
                break;
            case sf::Keyboard::Down:
                if (high > low) velocity.setMaxVelocity(static_cast<std::uint8_t>(high - 1));
                break;
            default:
                arrow = false;
        }
        if (arrow) {
            updateStatusTexts();
            return true;
        }
    }
    if (event.type == sf::Event::KeyReleased && handleKeyRelease(event.key.code)) return true;
    // The scene stops the chord on this release, also without a scale block.
    if (event.type == sf::Event::MouseButtonReleased && event.mouseButton.button == sf::Mouse::Left)
        status[kLastChordRow].setString(sf::String());
    for (auto& block : blocks)
        if (block->handleEvent(target, event, getTransform())) return true;
    if (event.type == sf::Event::MouseMoved) context.clearHover();
    return false;
}

void ScaleBlock::onChord(const std::vector<MidiNote>& notes) {
    const std::vector<LayoutInterval>& layout = context.getConfig().layout;
    const int transpose = context.getVoicingSettings().transpose;
    std::string text = "chord: \n";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const int note = notes[i].pitch;
        const std::size_t pitchClass = pitchClassOf(note);
        const std::size_t position = pitchClassOf(note - transpose);
        const bool inScale = position < layout.size() && layout[position].isIncluded;
        const std::string_view name = kNoteNames[pitchClass];
        if (i > 0) text += '\n';
        text += '\t';
        text += inScale ? " " : "*";
        text += name;
        text += std::to_string(note / 12 - 1);
        if (name.size() == 1) text += ' ';
        text += "\t:";
        text += std::to_string(notes[i].velocity);
    }
    status[kLastChordRow].setString(toSfString(text));
}

void ScaleBlock::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (showStatus) {
        target.setView(context.getFrameStats().uiView);
        for (StatusRow row : {kScaleNameRow, kReorderRow, kTransposeRow, kOctaveRow, kVelocityMinRow, kVelocityMaxRow,
                              kVoicingRow, kStrumRow, kHumanizeRow, kLastChordRow, kLayoutModeRow})
            target.draw(status[row]);
    }
    target.setView(context.getCameraState().view);
    const sf::Transform m = states.transform * getTransform();
    if (blocksApart(m)) {
        // Parts of different blocks never meet, so the order between blocks
        // does not show: all chord boxes first, and so on, in a few draw calls.
        for (DrawBatch& layer : layers) layer.clear();
        for (const auto& block : blocks) block->appendLayers(layers, m);
        for (const DrawBatch& layer : layers) layer.draw(target, states);
        return;
    }
    batch.clear();
    for (const auto& block : blocks) block->appendTo(batch, m);
    batch.draw(target, states);
}

bool ScaleBlock::blocksApart(const sf::Transform& parent) const {
    drawnBounds.clear();
    for (const auto& block : blocks) {
        sf::FloatRect b = block->drawnBounds(parent);
        // A unit of margin: pixels on a shared edge stay with one block.
        drawnBounds.push_back({b.left - 1.0f, b.top - 1.0f, b.width + 2.0f, b.height + 2.0f});
    }
    for (std::size_t i = 0; i < drawnBounds.size(); ++i)
        for (std::size_t j = i + 1; j < drawnBounds.size(); ++j)
            if (drawnBounds[i].intersects(drawnBounds[j])) return false;
    return true;
}

}  // namespace vl
