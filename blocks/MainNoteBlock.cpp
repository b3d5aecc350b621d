#include "MainNoteBlock.h"

#include "BlockText.h"
#include "EditorContext.h"
#include "NoteNames.h"

namespace vl {
namespace {

// The hit grid is fixed at 50-unit cells, whatever the box sizes say.
constexpr float kCell = 50.0f;
const sf::FloatRect kBlockArea(-kCell, -kCell, 4 * kCell, 3 * kCell);

std::int64_t chordGroupCount(IContext& context) {
    return static_cast<std::int64_t>(context.getConfig().chordGroups.size());
}

}  // namespace

MainNoteBlock::MainNoteBlock(EditorContext& context, std::uint8_t degreeIndex, IChordObserver* observer)
    : context(&context), degreeIndex(degreeIndex), observer(observer) {
    components.noteName = makeInterfaceText();
    components.sharpName = makeInterfaceText();
    components.owner = this;
    layer = context.getConfig().layout[degreeIndex].defaultLayer;
    applyChildLayout();
    applyNoteStyle();
}

MainNoteBlock::~MainNoteBlock() = default;

void MainNoteBlock::applyChildLayout() {
    const BoxSizes& sizes = context->getConfig().sizes;
    const float c = sizes.chordBoxWidth;
    const float w = sizes.noteBoxWidth;
    const float h = sizes.noteBoxHeight;

    // Last first, as the boxes were made.
    while (!components.chordBoxes.empty()) components.chordBoxes.pop_back();
    components.chordBoxes.reserve(sizes.chordBoxCount);
    for (std::uint32_t i = 0; i < sizes.chordBoxCount; ++i) {
        auto box = std::make_unique<NoteChordBlock>(*context, static_cast<std::uint8_t>(i), layer);
        // Walk the ring clockwise from the top-left corner.
        float t = static_cast<float>(i) * c;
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

    if (!components.layerBox) components.layerBox = std::make_unique<ValueBox>(*context, layer, false);
    if (!components.inversionBox) components.inversionBox = std::make_unique<ValueBox>(*context, layer, true);
    components.layerBox->setPosition(0.0f, 0.0f);
    components.inversionBox->setPosition(73.0f, 0.0f);

    UIComponents_t* parts = &components;
    components.layerBox->onChange = [parts](ValueBox& box, std::int32_t v) {
        if (v < 0) {
            box.setValue(0);
            return;
        }
        if (v >= chordGroupCount(*parts->owner->context)) {
            v = 0;
            box.setValue(0);
        }
        parts->owner->showLayer(static_cast<std::uint8_t>(v));
    };
    components.inversionBox->onChange = [parts](ValueBox& box, std::int32_t v) {
        if (static_cast<std::uint32_t>(v) >= kInversionCount) v = 0;
        parts->owner->inversion = static_cast<std::uint8_t>(v);
        box.setValue(v);
    };
}

void MainNoteBlock::showLayer(std::uint8_t newLayer) {
    layer = newLayer;
    applyNoteStyle();
    for (auto& box : components.chordBoxes) {
        box->layer = newLayer;
        box->applyStyle();
    }
}

void MainNoteBlock::applyNoteStyle() {
    const BoxSizes& sizes = context->getConfig().sizes;
    const GroupStyle& style = groupStyle(*context, layer);
    components.noteRect.setSize({sizes.noteBoxWidth, sizes.noteBoxHeight});
    components.noteRect.setFillColor(sf::Color::Transparent);
    components.noteRect.setOutlineThickness(1.0f);
    components.noteRect.setOutlineColor(style.outlineColor);

    for (sf::Text* text : {&components.noteName, &components.sharpName}) {
        text->setCharacterSize(style.fontSize);
        text->setFillColor(sf::Color::White);
    }

    const int transpose = context->getVoicingSettings().transpose;
    const std::size_t k = pitchClassOf(degreeIndex + transpose);
    // Centred on the default note box's middle (x 50), whatever the sizes say.
    components.noteName.setString(toSfString(kNoteNames[k]));
    components.noteName.setPosition(
        50.0f + advanceWidth(components.noteName) / 2.0f - components.noteName.getLocalBounds().width, 0.0f);
    if (kSharpNoteNames[k].size() == 2) {
        sf::Text& sharp = components.sharpName;
        sharp.setString(toSfString(kSharpNoteNames[k]));
        sharp.setPosition(50.0f + advanceWidth(sharp) / 2.0f - sharp.getLocalBounds().width,
                          50.0f - (static_cast<float>(sharp.getCharacterSize()) + 5.0f));
    } else {
        components.sharpName.setString(sf::String());
    }
    if (components.layerBox) components.layerBox->setValue(layer);
}

bool MainNoteBlock::overBlock(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    const sf::Vector2f p = target.mapPixelToCoords(pixel, context->getCameraState().view);
    return containsPoint(m.transformRect(kBlockArea), p);
}

int MainNoteBlock::chordBoxAt(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const {
    if (!overBlock(target, pixel, parent)) return -1;
    const sf::Vector2f p = target.mapPixelToCoords(pixel, context->getCameraState().view);
    const sf::Vector2f d = p - getPosition();
    const int col = static_cast<int>((d.x + kCell) / kCell);
    const int row = static_cast<int>((d.y + kCell) / kCell);
    int index = -1;
    if (row == 0)
        index = col;
    else if (row == 1)
        index = col == 0 ? 9 : col == 3 ? 4 : -1;
    else if (row == 2)
        index = 8 - col;
    if (index < 0 || index >= static_cast<int>(components.chordBoxes.size())) return -1;
    return index;
}

bool MainNoteBlock::containsMouse(const sf::RenderTarget& target, const sf::Transform& parent) const {
    return overBlock(target, context->pointer(), parent);
}

bool MainNoteBlock::offerToValueBoxes(const sf::RenderTarget& target, const sf::Event& event,
                                      const sf::Transform& parent) {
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
                context->takeHover(components.chordBoxes[static_cast<std::size_t>(i)]->components);
                return true;
            }
            return offerToValueBoxes(target, event, parent);
        }
        case sf::Event::MouseButtonPressed: {
            const int i = chordBoxAt(target, at, parent);
            if (event.mouseButton.button == sf::Mouse::Left) {
                if (i >= 0) {
                    components.chordBoxes[static_cast<std::size_t>(i)]->playChordBox(degreeIndex, inversion, observer);
                    return true;
                }
                return offerToValueBoxes(target, event, parent);
            }
            // A middle press saves and still goes on to the others (the bar may want it).
            if (event.mouseButton.button == sf::Mouse::Middle && i >= 0)
                components.chordBoxes[static_cast<std::size_t>(i)]->saveChordBox(degreeIndex, inversion);
            return false;
        }
        case sf::Event::KeyPressed: {
            if (event.key.code == sf::Keyboard::I) {
                if (!containsMouse(target, parent)) return false;
                std::int32_t v = components.inversionBox->value + 1;
                if (static_cast<std::uint32_t>(v) >= kInversionCount) v = 0;
                inversion = static_cast<std::uint8_t>(v);
                components.inversionBox->setValue(v);
                return true;
            }
            if (event.key.code == sf::Keyboard::L) {
                if (!containsMouse(target, parent)) return false;
                std::int32_t v = components.layerBox->value + 1;
                if (v < 0 || v >= chordGroupCount(*context)) v = 0;
                showLayer(static_cast<std::uint8_t>(v));
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void MainNoteBlock::appendTo(DrawBatch& out, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    for (const auto& box : components.chordBoxes) box->appendTo(out, m);
    if (components.inversionBox) components.inversionBox->appendTo(out, m);
    if (components.layerBox) components.layerBox->appendTo(out, m);
    out.addRectangle(components.noteRect, m);
    out.addText(components.noteName, m);
    out.addText(components.sharpName, m);
}

void MainNoteBlock::appendLayers(DrawLayers& layers, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    for (const auto& box : components.chordBoxes) box->appendTo(layers[0], m);
    if (components.inversionBox) {
        components.inversionBox->appendButtons(layers[1], m);
        components.inversionBox->appendValue(layers[2], m);
    }
    if (components.layerBox) {
        components.layerBox->appendButtons(layers[3], m);
        components.layerBox->appendValue(layers[4], m);
    }
    layers[5].addRectangle(components.noteRect, m);
    layers[5].addText(components.noteName, m);
    layers[5].addText(components.sharpName, m);
}

sf::FloatRect MainNoteBlock::drawnBounds(const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    sf::FloatRect bounds = m.transformRect(components.noteRect.getGlobalBounds());
    bounds = unite(bounds, m.transformRect(components.noteName.getGlobalBounds()));
    bounds = unite(bounds, m.transformRect(components.sharpName.getGlobalBounds()));
    for (const auto& box : components.chordBoxes) {
        const sf::Transform b = m * box->getTransform();
        bounds = unite(bounds, b.transformRect(box->components.boxRect.getGlobalBounds()));
        bounds = unite(bounds, b.transformRect(box->components.labelText.getGlobalBounds()));
    }
    if (components.inversionBox) bounds = unite(bounds, components.inversionBox->drawnBounds(m));
    if (components.layerBox) bounds = unite(bounds, components.layerBox->drawnBounds(m));
    return bounds;
}

void MainNoteBlock::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    batch.clear();
    appendTo(batch, states.transform);
    batch.draw(target, states);
}

}  // namespace vl
