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
// stops the sounding chord first; then input goes to the camera (after the
// wheel over a bar with hidden rows), then the fit (Home) and the scale
// switch (release of C), then the scale block, then the bar. While the
// camera follows the fit, every update fits the whole grid into the window,
// clear of the status column and the bar.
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
    std::string takeDragFile() override;

    // The part of the window, in pixels, that a fitted grid lies in: the
    // window less the status column (when shown), the bar (at least one
    // row) and a margin.
    sf::FloatRect fitArea(const sf::RenderTarget& target) const;
    // Fits the camera's view of the grid into fitArea now (the choices are
    // not changed: a fitted camera is worked out, never kept).
    void fitGrid(const sf::RenderTarget& target);

    static constexpr float kFitMargin = 12.0f;  // logical units around the fitted grid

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
    // The camera's view for the target's size: the grid fitted while the
    // choices say the camera follows the fit, else at the chosen centre and
    // zoom; `always` also when those seem unchanged.
    void followCamera(const sf::RenderTarget& target, bool always);
    // The event's way through the camera, the keys of the scene, the scale
    // block and the bar.
    void route(sf::RenderTarget& target, const sf::Event& event, bool pointer, sf::Vector2i pixel);

    IContext* context;
    EditorContext editor;  // before the blocks, which it may name; after them in destruction
    std::unique_ptr<SavedChordBar> bar;
    std::unique_ptr<ScaleBlock> scale;
    std::uint32_t builtForRevision = 0;  // the configuration the scale block was built from
};

}  // namespace vl
