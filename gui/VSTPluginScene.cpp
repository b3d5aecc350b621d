// Placeholder until the blocks land: the scene sets up the camera and draws nothing.
#include "VSTPluginScene.h"

namespace vl {

class SavedChordBar {};
class ScaleBlock {};

VSTPluginScene::VSTPluginScene(IContext& context) : context(&context) {}
VSTPluginScene::~VSTPluginScene() = default;

void VSTPluginScene::init(sf::RenderTarget& target) {
    CameraState& camera = context->getCameraState();
    if (camera.initialized) return;
    context->getFrameStats().uiView = target.getDefaultView();
    camera.view = target.getView();
    camera.view.setCenter(0.0f, 0.0f);
    camera.initialized = true;
}
void VSTPluginScene::shutdown(sf::RenderTarget&) {}
void VSTPluginScene::draw(sf::RenderTarget& target) { target.setView(context->getCameraState().view); }
void VSTPluginScene::update(sf::RenderTarget&, sf::Time) {}
void VSTPluginScene::handleEvent(sf::RenderTarget& target, const sf::Event& event) {
    context->getCameraState().handleEvent(target, event);
}

}  // namespace vl
