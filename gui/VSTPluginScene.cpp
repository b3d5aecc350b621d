#include "VSTPluginScene.h"

#include <algorithm>

#include "CameraGestures.h"

#include "blocks/PointerPosition.h"
#include "blocks/SavedChordBar.h"
#include "blocks/ScaleBlock.h"

namespace vl {

VSTPluginScene::VSTPluginScene(IContext& context)
    : context(&context), editor(context), bar(std::make_unique<SavedChordBar>(editor)) {
    buildScaleBlock();
}

VSTPluginScene::~VSTPluginScene() {
    scale.reset();
    bar.reset();
}

void VSTPluginScene::init(sf::RenderTarget& target) {
    CameraState& camera = context->getCameraState();
    // A drag cut short by a closed editor must not go on panning in the next one.
    camera.dragging = false;
    if (!camera.initialized) {
        const sf::Vector2f size(target.getSize());
        context->getFrameStats().fitScreenView(size.x, size.y);
        camera.view = target.getView();
        camera.initialized = true;
    }
    followCamera(target, true);
}

void VSTPluginScene::followCamera(const sf::RenderTarget& target, bool always) {
    const ChoiceModel& choices = context->getChoices();
    CameraState& camera = context->getCameraState();
    if (always || camera.restoreTaken != choices.cameraRestoreRevision()) {
        // The chosen camera: when this editor opens, and after a restored
        // state; a pan in another editor of the plug-in leaves this one be.
        const CameraChoice& chosen = choices.state().camera;
        camera.restoreTaken = choices.cameraRestoreRevision();
        camera.followsFit = chosen.fitted;
        if (!chosen.fitted) {
            // The choices keep the zoom per logical unit, so that a chosen zoom
            // shows the grid as large beside the texts at every content scale.
            camera.zoom = chosen.zoom / context->getFrameStats().contentScale;
            camera.view.setCenter(chosen.x, chosen.y);
            const sf::Vector2u size = target.getSize();
            camera.fitToWindow(static_cast<float>(size.x), static_cast<float>(size.y));
        }
    }
    if (camera.followsFit) {
        bar->update(target);
        fitGrid(target);
    }
}

void VSTPluginScene::followChoices(const sf::RenderTarget& target) {
    followConfiguration();
    if (scale) scale->followChoices();
    followCamera(target, false);
}

void VSTPluginScene::shutdown(sf::RenderTarget& /*target*/) {}

void VSTPluginScene::draw(sf::RenderTarget& target) {
    followChoices(target);
    target.setView(context->getCameraState().view);
    if (scale) target.draw(*scale);
    target.draw(*bar);
}

void VSTPluginScene::update(sf::RenderTarget& target, sf::Time /*elapsed*/) {
    bar->update(target);
    if (scale) scale->update();
    followChoices(target);
}

std::string VSTPluginScene::takeDragFile() { return bar->takeDragFile(); }

sf::FloatRect VSTPluginScene::fitArea(const sf::RenderTarget& target) const {
    const float scale = context->getFrameStats().contentScale;
    const sf::Vector2f size(target.getSize());
    const float left = (this->scale && this->scale->isStatusShown() ? ScaleBlock::kStatusColumnWidth : 0.0f) * scale;
    // One row is kept for the bar even while it is empty: the first saved
    // chord then does not move the grid under the pointer.
    const float bottom = size.y - std::max(bar->height(), SavedChordBar::kRowStride) * scale;
    const float margin = kFitMargin * scale;
    return {left + margin, margin, size.x - left - 2.0f * margin, bottom - 2.0f * margin};
}

void VSTPluginScene::fitGrid(const sf::RenderTarget& target) {
    if (!scale) return;
    context->getCameraState().fitTo(scale->gridBounds(), sf::Vector2f(target.getSize()), fitArea(target), kMinZoom,
                                    kMaxZoom);
}

void VSTPluginScene::buildScaleBlock() {
    builtForRevision = context->getConfig().revision;
    try {
        scale = std::make_unique<ScaleBlock>(editor);
    } catch (...) {
        scale.reset();  // nothing drawable: the grid stays empty, the bar keeps working
    }
}

void VSTPluginScene::followConfiguration() {
    if (builtForRevision == context->getConfig().revision) return;
    scale.reset();
    buildScaleBlock();
}

void VSTPluginScene::switchScale() {
    // No block may refer to the layout or the groups while they are rebuilt.
    scale.reset();
    const ChoiceModel& choices = context->getChoices();
    const std::size_t count = choices.scaleShapes().size();
    // A scale that fails to load leaves the previous one; the editor goes on with it.
    if (count > 0) context->selectScale(static_cast<std::uint8_t>((choices.state().scale + 1) % count));
    buildScaleBlock();
}

void VSTPluginScene::handleEvent(sf::RenderTarget& target, const sf::Event& event) {
    followChoices(target);
    // Every pointer position is recorded, also of the events the camera or
    // the bar take: the blocks' keys act on the block under the pointer.
    sf::Vector2i pixel;
    const bool pointer = pointerPosition(event, pixel);
    if (pointer) editor.trackPointer(pixel);
    route(target, event, pointer, pixel);
    // What the event changed (an arrangement, a bar row) refits a fitted
    // grid at once: the next event meets it where the next frame shows it.
    followCamera(target, false);
}

void VSTPluginScene::route(sf::RenderTarget& target, const sf::Event& event, bool pointer, sf::Vector2i pixel) {
    // A left release ends what a left press played, on the grid or the bar,
    // whatever takes the event and also when no scale block could be built.
    if (event.type == sf::Event::MouseButtonReleased && event.mouseButton.button == sf::Mouse::Left) {
        if (IMidiMessenger* messenger = context->getMidiMessenger(); messenger != nullptr) messenger->stopNotes();
    }
    // A press on the bar that may become a drag out of it follows the
    // pointer before anything else sees it move.
    bar->followDragGesture(target, event);
    // The wheel over a bar with more rows than it shows scrolls the bar.
    if (event.type == sf::Event::MouseWheelScrolled && bar->handleEvent(target, event)) return;
    CameraState& camera = context->getCameraState();
    const CameraState before = camera;
    if (handleCameraEvent(camera, target, event)) {
        // The choices keep where the camera looks once the user panned or
        // zoomed (a press alone leaves a fitted camera fitted); a pan beyond
        // their range snaps back.
        if (camera.followsFit) return;
        const sf::Vector2f centre = camera.view.getCenter();
        const CameraChoice chosen{centre.x, centre.y, camera.zoom * context->getFrameStats().contentScale, false};
        if (!ChoiceModel::cameraInRange(chosen)) {
            camera.view = before.view;
            camera.zoom = before.zoom;
            camera.followsFit = before.followsFit;
            return;
        }
        context->getChoices().setCamera(chosen);
        return;
    }
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Home) {
        camera.followsFit = true;
        CameraChoice fitted = context->getChoices().state().camera;
        fitted.fitted = true;
        context->getChoices().setCamera(fitted);
        return;
    }
    if (event.type == sf::Event::KeyReleased && event.key.code == sf::Keyboard::C) {
        switchScale();
        return;
    }
    // The bar lies over the lowest chord boxes: a press or a move on one of
    // its buttons belongs to the bar, not to the box beneath.
    const bool pressOrMove = event.type == sf::Event::MouseButtonPressed || event.type == sf::Event::MouseMoved;
    // A left press on the bar beside its buttons drags the whole progression.
    if (pointer && event.type == sf::Event::MouseButtonPressed && event.mouseButton.button == sf::Mouse::Left &&
        bar->covers(target, pixel) && bar->buttonAt(target, pixel) < 0 && bar->armProgressionDrag(pixel))
        return;
    if (pointer && pressOrMove && bar->buttonAt(target, pixel) >= 0) {
        if (bar->handleEvent(target, event)) {
            if (event.type == sf::Event::MouseMoved) editor.clearHover();
            return;
        }
    }
    // The progression's keys act on the saved chord under the pointer.
    if (event.type == sf::Event::KeyPressed && bar->handleKey(target, event.key.code, editor.pointer())) return;
    if (!(scale && scale->handleEvent(target, event)) && bar->handleEvent(target, event)) return;
    bar->clearHover();
}

}  // namespace vl
