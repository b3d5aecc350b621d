#include "VSTPluginScene.h"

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
        context->getFrameStats().uiView = target.getDefaultView();
        camera.view = target.getView();
        camera.initialized = true;
    }
    followCamera(target, true);
}

void VSTPluginScene::followCamera(const sf::RenderTarget& target, bool always) {
    const CameraChoice& chosen = context->getChoices().state().camera;
    CameraState& camera = context->getCameraState();
    if (!always && camera.view.getCenter() == sf::Vector2f(chosen.x, chosen.y) && camera.zoom == chosen.zoom) return;
    camera.zoom = chosen.zoom;
    camera.view.setCenter(chosen.x, chosen.y);
    const sf::Vector2u size = target.getSize();
    camera.fitToWindow(static_cast<float>(size.x), static_cast<float>(size.y));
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
    followChoices(target);
    bar->update(target);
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
    // A left release ends what a left press played, on the grid or the bar,
    // whatever takes the event and also when no scale block could be built.
    if (event.type == sf::Event::MouseButtonReleased && event.mouseButton.button == sf::Mouse::Left) {
        if (IMidiMessenger* messenger = context->getMidiMessenger(); messenger != nullptr) messenger->stopNotes();
    }
    if (CameraState& camera = context->getCameraState(); handleCameraEvent(camera, target, event)) {
        // The choices keep where the camera looks; a pan beyond their range snaps back.
        const sf::Vector2f centre = camera.view.getCenter();
        context->getChoices().setCamera({centre.x, centre.y, camera.zoom});
        followCamera(target, false);
        return;
    }
    if (event.type == sf::Event::KeyReleased && event.key.code == sf::Keyboard::C) {
        switchScale();
        return;
    }
    // The bar lies over the lowest chord boxes: a press or a move on one of
    // its buttons belongs to the bar, not to the box beneath.
    const bool pressOrMove = event.type == sf::Event::MouseButtonPressed || event.type == sf::Event::MouseMoved;
    if (pointer && pressOrMove && bar->buttonAt(target, pixel) >= 0) {
        if (bar->handleEvent(target, event)) {
            if (event.type == sf::Event::MouseMoved) editor.clearHover();
            return;
        }
    }
    if (!(scale && scale->handleEvent(target, event)) && bar->handleEvent(target, event)) return;
    bar->clearHover();
}

}  // namespace vl
