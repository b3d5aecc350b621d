#pragma once

#include <memory>

#include "IScene.h"
#include "blocks/EditorContext.h"
#include "controller/IContext.h"

namespace vl {

class SavedChordBar;
class ScaleBlock;

// The editor's scene: the scale block in world space, seen through the
// context's camera, and the saved chord bar in screen space. A left release
// stops the sounding chord first; then input goes to the camera, then the
// scale switch (release of C), then the scale block, then the bar.
//
// [main] Every operation runs on the host's UI thread.
class VSTPluginScene final : public IScene {
public:
    explicit VSTPluginScene(IContext& context);
    ~VSTPluginScene() override;
    VSTPluginScene(const VSTPluginScene&) = delete;
    VSTPluginScene& operator=(const VSTPluginScene&) = delete;

    void init(sf::RenderTarget& target) override;
    void shutdown(sf::RenderTarget& target) override;
    void draw(sf::RenderTarget& target) override;
    void update(sf::RenderTarget& target, sf::Time elapsed) override;
    void handleEvent(sf::RenderTarget& target, const sf::Event& event) override;

    ScaleBlock* scaleBlock() const noexcept { return scale.get(); }
    EditorContext& editorContext() noexcept { return editor; }
    SavedChordBar* savedChordBar() const noexcept { return bar.get(); }

private:
    // Destroys the scale block, moves the configuration to the next scale and
    // builds a new block; a failed move keeps the previous scale.
    void switchScale();
    // Builds the scale block for the active scale; none when that fails.
    void buildScaleBlock();
    // Another editor of the same plug-in may have switched the scale: a
    // block built for an older configuration is rebuilt before it is used.
    void followConfiguration();
    // The configuration, the scale block and the camera in step with the
    // choices (another editor or a restored state may have changed them).
    void followChoices(const sf::RenderTarget& target);
    // The camera's view at the chosen centre and zoom, for the target's size;
    // `always` also when they seem unchanged.
    void followCamera(const sf::RenderTarget& target, bool always);

    IContext* context;
    EditorContext editor;  // before the blocks, which it may name; after them in destruction
    std::unique_ptr<SavedChordBar> bar;
    std::unique_ptr<ScaleBlock> scale;
    std::uint32_t builtForRevision = 0;  // the configuration the scale block was built from
};

}  // namespace vl
