#include "VSTPluginScene.h"

#include "blocks/IHoverable.h"
#include "blocks/SavedChordBar.h"
#include "blocks/ScaleBlock.h"

namespace vl {
namespace {

// The pixel position of a press or a move; false for other events.
bool pointerPosition(const sf::Event& event, sf::Vector2i& pixel) {
    if (event.type == sf::Event::MouseButtonPressed) {
        pixel = {event.mouseButton.x, event.mouseButton.y};
        return true;
    }
    if (event.type == sf::Event::MouseMoved) {
        pixel = {event.mouseMove.x, event.mouseMove.y};
        return true;
    }
    return false;
}

}  // namespace

VSTPluginScene::VSTPluginScene(IContext& context)
    : context(&context), bar(std::make_unique<SavedChordBar>(context)), scale(std::make_unique<ScaleBlock>(context)) {}

VSTPluginScene::~VSTPluginScene() {
    scale.reset();
    bar.reset();
}

void VSTPluginScene::init(sf::RenderTarget& target) {
    CameraState& camera = context->getCameraState();
    // A drag cut short by a closed editor must not go on panning in the next one.
    camera.dragging = false;
    if (camera.initialized) return;
    context->getFrameStats().uiView = target.getDefaultView();
    camera.view = target.getView();
    camera.view.setCenter(0.0f, 0.0f);
    camera.initialized = true;
}

void VSTPluginScene::shutdown(sf::RenderTarget& /*target*/) {}

void VSTPluginScene::draw(sf::RenderTarget& target) {
    target.setView(context->getCameraState().view);
    if (scale) target.draw(*scale);
    target.draw(*bar);
}

void VSTPluginScene::update(sf::RenderTarget& target, sf::Time /*elapsed*/) { bar->update(target); }

void VSTPluginScene::switchScale() {
    // No block may refer to the layout or the groups while they are rebuilt.
    scale.reset();
    try {
        context->getConfig().selectNextScale();
    } catch (...) {
        // The configuration keeps the previous scale; the editor goes on with it.
    }
    try {
        scale = std::make_unique<ScaleBlock>(*context);
    } catch (...) {
        scale.reset();  // nothing drawable: the grid stays empty, the bar keeps working
    }
}

void VSTPluginScene::handleEvent(sf::RenderTarget& target, const sf::Event& event) {
    if (context->getCameraState().handleEvent(target, event)) return;
    if (event.type == sf::Event::KeyReleased && event.key.code == sf::Keyboard::C) {
        switchScale();
        return;
    }
    // The bar lies over the lowest chord boxes: a press or a move on one of
    // its buttons belongs to the bar, not to the box beneath.
    if (sf::Vector2i pixel; pointerPosition(event, pixel) && bar->buttonAt(target, pixel) >= 0) {
        if (bar->handleEvent(target, event)) {
            if (event.type == sf::Event::MouseMoved) clearHover(*context);
            return;
        }
    }
    if (!(scale && scale->handleEvent(target, event)) && bar->handleEvent(target, event)) return;
    bar->clearHover();
}

}  // namespace vl
