/*
 * Shows one scale degree as a note box with a ring of chord boxes and two value boxes, and turns
 * mouse and key input into played chords, saved chords and changed choices. The chosen group and
 * inversion live in the context's choice model; the block itself keeps only the group it currently
 * displays. Input changes the model first, then followChoices copies the result back into the ring
 * and value boxes. Hit testing uses a fixed cell grid, separate from the layout.
 */
#include "MainNoteBlock.h"

#include "EditorContext.h"
#include "GroupStyleLookup.h"
#include "InterfaceText.h"
#include "NoteNames.h"
#include "PointerPosition.h"
#include "Rectangles.h"

namespace vl {
namespace {

// The hit grid is fixed at 50-unit cells, whatever the box sizes say.
constexpr float kCell = 50.0f;
const sf::FloatRect kBlockArea(-kCell, -kCell, 4 * kCell, 3 * kCell);

}  // namespace

// The order matters: shownGroup is set before the layout because the chord boxes are built with
// it, and followChoices comes last because the inversion box must exist before it can show the
// chosen inversion.
MainNoteBlock::MainNoteBlock(EditorContext& context, std::uint8_t degreeIndex, IChordObserver* observer)
    : context(&context), degreeIndex(degreeIndex), observer(observer) {
    components.noteName = makeInterfaceText();
    components.sharpName = makeInterfaceText();
    components.owner = this;
    shownGroup = chosenGroup();
    applyChildLayout();
    applyNoteStyle();
    followChoices();
}

const BlockChoice& MainNoteBlock::choice() const { return context->getChoices().block(degreeIndex); }

std::uint8_t MainNoteBlock::chosenGroup() const {
    // The configuration follows the chosen scale, so the group is in range;
    // should a scale have failed to load, the first group stands in.
    const std::uint8_t group = choice().group;
    return group < context->getConfig().chordGroups.size() ? group : 0;
}

// Restyles the ring only when the group differs from the one shown, but sets both value boxes
// every time, so they match the stored values even after a wrapped step.
void MainNoteBlock::followChoices() {
    const std::uint8_t group = chosenGroup();
    if (group != shownGroup) showLayer(group);
    if (components.layerBox) components.layerBox->setValue(group);
    if (components.inversionBox) components.inversionBox->setValue(choice().inversion);
}

MainNoteBlock::~MainNoteBlock() = default;

// Can be called again: the ring is rebuilt from nothing, while existing value boxes are kept and
// only placed and wired anew.
void MainNoteBlock::applyChildLayout() {
    const BoxSizes& sizes = context->getConfig().sizes;
    const float c = sizes.chordBoxWidth;
    const float w = sizes.noteBoxWidth;
    const float h = sizes.noteBoxHeight;

    // Last first, as the boxes were made.
    while (!components.chordBoxes.empty()) components.chordBoxes.pop_back();
    components.chordBoxes.reserve(sizes.chordBoxCount);
    for (std::uint32_t i = 0; i < sizes.chordBoxCount; ++i) {
        auto box = std::make_unique<NoteChordBlock>(*context, static_cast<std::uint8_t>(i), shownGroup);
        // Walk the ring clockwise from the top-left corner.
        float t = static_cast<float>(i) * c;
        // Each branch takes one side, and t loses the length of the sides already passed. With
        // 50-unit chord boxes and a 100 by 50 note box, box 3 (t = 150, then 0) lands at (100,
        // -50), box 5 (t = 250, then 100, then 0) at (100, 50) and box 8 at (-50, 50). Ten boxes
        // close the ring; an eleventh would fall on the first.
        if (t < c + w) {
            box->setPosition(t - c, -c);
        } else if (t -= c + w; t < c + h) {
            box->setPosition(w, t - c);
        } else if (t -= c + h; t < c + w) {
            box->setPosition(w - t, h);
        } else {
            t -= c + w;
            box->setPosition(-c, h - t);
        }
        components.chordBoxes.push_back(std::move(box));
    }

    if (!components.layerBox) components.layerBox = std::make_unique<ValueBox>(*context, shownGroup, false);
    if (!components.inversionBox) components.inversionBox = std::make_unique<ValueBox>(*context, shownGroup, true);
    components.layerBox->setPosition(0.0f, 0.0f);
    components.inversionBox->setPosition(73.0f, 0.0f);

    // A press proposes the shown value plus or minus one; the choices wrap it
    // as the keys do, and the boxes then show what was chosen.
    MainNoteBlock* self = this;
    // The difference is taken from the stored choice at the time of the press, so stepGroup
    // receives a step and not a target value.
    components.layerBox->setOnChange([self](ValueBox&, std::int32_t v) {
        self->context->getChoices().stepGroup(self->degreeIndex, v - self->choice().group);
        self->followChoices();
    });
    components.inversionBox->setOnChange([self](ValueBox&, std::int32_t v) {
        self->context->getChoices().stepInversion(self->degreeIndex, v - self->choice().inversion);
        self->followChoices();
    });
}

// shownGroup must change first, since applyNoteStyle picks its style by it.
void MainNoteBlock::showLayer(std::uint8_t newLayer) {
    shownGroup = newLayer;
    applyNoteStyle();
    for (auto& box : components.chordBoxes) box->showGroup(newLayer);
}

void MainNoteBlock::applyNoteStyle() {
    const BoxSizes& sizes = context->getConfig().sizes;
    const GroupStyle& style = groupStyle(*context, shownGroup);
    components.noteRect.setSize({sizes.noteBoxWidth, sizes.noteBoxHeight});
    components.noteRect.setFillColor(sf::Color::Transparent);
    components.noteRect.setOutlineThickness(1.0f);
    components.noteRect.setOutlineColor(style.outlineColor);

    // The character size is set before the names are placed, because both the advance and the
    // bounds depend on it.
    for (sf::Text* text : {&components.noteName, &components.sharpName}) {
        text->setCharacterSize(style.fontSize);
        text->setFillColor(sf::Color::White);
    }

    const int transpose = context->getChoices().state().transpose;
    // The transpose moves the name too; the sum can pass 11, so it is folded to a pitch class
    // before it indexes the name tables.
    const std::size_t k = pitchClassOf(degreeIndex + transpose);
    // Centred on the default note box's middle (x 50), whatever the sizes say.
    components.noteName.setString(toSfString(kNoteNames[k]));
    // An advance of 20 and a drawn width of 18 give x = 50 + 10 - 18 = 42.
    components.noteName.setPosition(
        50.0f + advanceWidth(components.noteName) / 2.0f - components.noteName.getLocalBounds().width, 0.0f);
    // Only a two-character name is shown; otherwise the text is emptied, so a sharp from an
    // earlier transpose does not stay.
    if (kSharpNoteNames[k].size() == 2) {
        sf::Text& sharp = components.sharpName;
        sharp.setString(toSfString(kSharpNoteNames[k]));
        sharp.setPosition(50.0f + advanceWidth(sharp) / 2.0f - sharp.getLocalBounds().width,
                          50.0f - (static_cast<float>(sharp.getCharacterSize()) + 5.0f));
    } else {
        components.sharpName.setString(sf::String());
    }
    if (components.layerBox) components.layerBox->setValue(shownGroup);
}

bool MainNoteBlock::overBlock(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    const sf::Vector2f p = target.mapPixelToCoords(pixel, context->getCameraState().view);
    return containsPoint(m.transformRect(kBlockArea), p);
}

int MainNoteBlock::chordBoxAt(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const {
    // Tested first because the casts below truncate towards zero: an x offset of -60 gives -0.2,
    // which would count as column 0.
    if (!overBlock(target, pixel, parent)) return -1;
    const sf::Vector2f p = target.mapPixelToCoords(pixel, context->getCameraState().view);
    const sf::Vector2f d = p - getPosition();
    const int col = static_cast<int>((d.x + kCell) / kCell);
    const int row = static_cast<int>((d.y + kCell) / kCell);
    int index = -1;
    // The 4 by 3 cells follow the ring: the top row is boxes 0 to 3, the bottom row runs backwards
    // from 8 to 5, and the middle row has 9 at the left and 4 at the right. Its two inner cells
    // belong to the note box and give -1.
    if (row == 0)
        index = col;
    else if (row == 1)
        index = col == 0 ? 9 : col == 3 ? 4 : -1;
    else if (row == 2)
        index = 8 - col;
    // With 8 boxes, for example, the cell of index 9 has no box and counts as a miss.
    if (index < 0 || index >= static_cast<int>(components.chordBoxes.size())) return -1;
    return index;
}

bool MainNoteBlock::containsMouse(const sf::RenderTarget& target, const sf::Transform& parent) const {
    return overBlock(target, context->pointer(), parent);
}

bool MainNoteBlock::offerToValueBoxes(const sf::RenderTarget& target, const sf::Event& event,
                                      const sf::Transform& parent) {
    // The value boxes are placed in block coordinates, so they get the combined transform. The
    // inversion box sees the event only if the layer box did not consume it.
    const sf::Transform m = parent * getTransform();
    if (components.layerBox && components.layerBox->handleEvent(target, event, m)) return true;
    return components.inversionBox && components.inversionBox->handleEvent(target, event, m);
}

bool MainNoteBlock::handleEvent(const sf::RenderTarget& target, const sf::Event& event, const sf::Transform& parent) {
    sf::Vector2i at;
    pointerPosition(event, at);  // for mouse events only
    switch (event.type) {
        case sf::Event::MouseMoved: {
            const int i = chordBoxAt(target, at, parent);
            if (i >= 0) {
                components.chordBoxes[static_cast<std::size_t>(i)]->takeHover();
                return true;
            }
            return offerToValueBoxes(target, event, parent);
        }
        case sf::Event::MouseButtonPressed: {
            const int i = chordBoxAt(target, at, parent);
            if (event.mouseButton.button == sf::Mouse::Left) {
                if (i >= 0) {
                    const auto box = static_cast<std::size_t>(i);
                    components.chordBoxes[box]->playChordBox(degreeIndex, choice().inversion, observer);
                    // After the chord left: the choice it changes goes out behind it.
                    context->getChoices().setChordBox(degreeIndex, static_cast<std::uint8_t>(box));
                    return true;
                }
                return offerToValueBoxes(target, event, parent);
            }
            // A middle press saves and still goes on to the others (the bar may want it).
            if (event.mouseButton.button == sf::Mouse::Middle && i >= 0)
                components.chordBoxes[static_cast<std::size_t>(i)]->saveChordBox(degreeIndex, choice().inversion);
            return false;
        }
        case sf::Event::KeyPressed: {
            const bool inversionKey = event.key.code == sf::Keyboard::I;
            if (!inversionKey && event.key.code != sf::Keyboard::L) return false;
            // A key event has no position, so the block under the last known pointer answers and
            // the others let it pass.
            if (!containsMouse(target, parent)) return false;
            ChoiceModel& choices = context->getChoices();
            if (inversionKey)
                choices.stepInversion(degreeIndex, 1);
            else
                choices.stepGroup(degreeIndex, 1);
            followChoices();
            return true;
        }
        default:
            return false;
    }
}

// The block's one draw order, each part into the batch of its layer.
void MainNoteBlock::appendParts(const LayerTargets& to, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    for (const auto& box : components.chordBoxes) box->appendTo(*to[0], m);
    if (components.inversionBox) {
        components.inversionBox->appendButtons(*to[1], m);
        components.inversionBox->appendValue(*to[2], m);
    }
    if (components.layerBox) {
        components.layerBox->appendButtons(*to[3], m);
        components.layerBox->appendValue(*to[4], m);
    }
    // Drawn over the value boxes, which stay visible because the rectangle's fill is transparent.
    to[5]->addRectangle(components.noteRect, m);
    to[5]->addText(components.noteName, m);
    to[5]->addText(components.sharpName, m);
}

void MainNoteBlock::appendTo(DrawBatch& out, const sf::Transform& parent) const {
    LayerTargets all;
    all.fill(&out);
    appendParts(all, parent);
}

void MainNoteBlock::appendLayers(DrawLayers& layers, const sf::Transform& parent) const {
    LayerTargets each;
    for (std::size_t i = 0; i < kDrawLayers; ++i) each[i] = &layers[i];
    appendParts(each, parent);
}

sf::FloatRect MainNoteBlock::drawnBounds(const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    // The bounds include the 1-unit outline: a 100 by 50 note box spans (-1, -1) to (101, 51)
    // before m is applied.
    sf::FloatRect bounds = m.transformRect(components.noteRect.getGlobalBounds());
    bounds = unite(bounds, m.transformRect(components.noteName.getGlobalBounds()));
    bounds = unite(bounds, m.transformRect(components.sharpName.getGlobalBounds()));
    for (const auto& box : components.chordBoxes) bounds = unite(bounds, box->drawnBounds(m));
    if (components.inversionBox) bounds = unite(bounds, components.inversionBox->drawnBounds(m));
    if (components.layerBox) bounds = unite(bounds, components.layerBox->drawnBounds(m));
    return bounds;
}

void MainNoteBlock::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // The batch outlives the call, so the parts of the previous draw are dropped first.
    batch.clear();
    appendTo(batch, states.transform);
    batch.draw(target, states);
}

}  // namespace vl
