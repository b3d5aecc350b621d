/*
 * Draws one labelled chord square and builds its notes on request. Label, colours and chord all
 * derive from the layer and box index, so showing another group needs only a new layer and a
 * restyle. Playing and saving build the notes the same way from the current voicing settings and
 * differ in where the notes go.
 */
#include "NoteChordBlock.h"

#include <string>

#include <SFML/Graphics/RenderTarget.hpp>

#include "GroupStyleLookup.h"
#include "IChordObserver.h"
#include "InterfaceText.h"
#include "NoteNames.h"
#include "Rectangles.h"
#include "chords/ChordVoicing.h"
#include "controller/IContext.h"

namespace vl {
namespace {

// Shrinking stops here, even if a label still runs past its box.
constexpr unsigned kSmallestLabelSize = 6;

}  // namespace

NoteChordBlock::NoteChordBlock(EditorContext& context, std::uint8_t boxIndex, std::uint8_t layer)
    : context(&context), boxIndex(boxIndex), layer(layer) {
    components.labelText = makeInterfaceText();
    components.owner = this;
    applyStyle();
}

// Clears the editor's hovered pointer if it names this box, as it would otherwise dangle.
NoteChordBlock::~NoteChordBlock() { context->forgetHover(components); }

// The indices are used unchecked: the layer must be in range and the group's stack must reach
// boxIndex.
const ChordStackEntry& NoteChordBlock::stackEntry() const {
    return context->getConfig().chordGroups[layer].chordStack[boxIndex];
}

void NoteChordBlock::applyStyle() {
    const BoxSizes& sizes = context->getConfig().sizes;
    const GroupStyle& style = groupStyle(*context, layer);
    components.boxRect.setSize({sizes.chordBoxWidth, sizes.chordBoxHeight});
    components.boxRect.setFillColor(style.backgroundColor);
    components.boxRect.setOutlineColor(style.outlineColor);
    components.boxRect.setOutlineThickness(1.0f);
    // The full size is set anew on each call because shrinkToWidth never enlarges; a 50-unit box
    // leaves the label 48 units.
    components.labelText.setCharacterSize(style.fontSize);
    components.labelText.setFillColor(style.fontColor);
    components.labelText.setString(toSfString(stackEntry().label));
    // A long name is drawn smaller rather than over the next box.
    shrinkToWidth(components.labelText, sizes.chordBoxWidth - 2.0f, kSmallestLabelSize);
}

void NoteChordBlock::showGroup(std::uint8_t group) {
    layer = group;
    applyStyle();
}

sf::FloatRect NoteChordBlock::drawnBounds(const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    return unite(m.transformRect(components.boxRect.getGlobalBounds()),
                 m.transformRect(components.labelText.getGlobalBounds()));
}

void NoteChordBlock::UIComponents_t::setHovered(bool on) {
    // Looked up by the owner's layer at each call, so the colours follow showGroup.
    const GroupStyle& style = groupStyle(*owner->context, owner->layer);
    boxRect.setFillColor(on ? style.highlightColor : style.backgroundColor);
}

void NoteChordBlock::playChordBox(std::uint8_t degreeIndex, std::uint8_t inversion, IChordObserver* observer) {
    const std::vector<MidiNote> notes =
        buildChordNotes(context->getVoicingSettings(), degreeIndex, inversion, stackEntry(), context->getConfig());
    // Without a messenger nothing is sent, but the observer still gets the notes.
    if (IMidiMessenger* messenger = context->getMidiMessenger(); messenger != nullptr) messenger->sendNotes(notes);
    if (observer != nullptr) observer->onChord(notes);
}

void NoteChordBlock::saveChordBox(std::uint8_t degreeIndex, std::uint8_t inversion) {
    std::vector<MidiNote> notes =
        buildChordNotes(context->getVoicingSettings(), degreeIndex, inversion, stackEntry(), context->getConfig());
    // Degree 0 with transpose 2 and the entry "maj" in inversion 1 reads "Dmaj:1".
    std::string label(kNoteNames[pitchClassOf(degreeIndex + context->getVoicingSettings().transpose)]);
    label += stackEntry().label;
    label += ':';
    label += std::to_string(inversion);
    context->getChoices().addSavedChord(std::move(label), std::move(notes));
}

void NoteChordBlock::appendTo(DrawBatch& out, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    out.addRectangle(components.boxRect, m);
    out.addText(components.labelText, m);
}

void NoteChordBlock::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    batch.clear();
    appendTo(batch, states.transform);
    batch.draw(target, states);
}

}  // namespace vl
