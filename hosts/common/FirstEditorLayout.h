// Where an editor opened for the first time (a new controller: nothing
// panned or zoomed, the grid fitted) shows a chord box, for tools and tests
// that click one from outside the plug-in's process or module. The same
// scene, blocks and fit are built here on an off-screen target of the
// editor's size. Whoever includes it links vela_gui, and needs an X display
// (an OpenGL context).
#pragma once

#include <cstddef>

#include <SFML/Graphics/RenderTexture.hpp>

#include "blocks/MainNoteBlock.h"
#include "blocks/NoteChordBlock.h"
#include "blocks/ScaleBlock.h"
#include "controller/VSTStateContext.h"
#include "gui/SceneDriver.h"
#include "gui/VSTPluginScene.h"
#include "hosts/common/GlDriverPin.h"

namespace vl::host {

// The pixel of point `local` (from the box's top-left corner) of chord box
// `box` of the note block at layout position `degree`, in an editor of
// `width` × `height` pixels at `contentScale`; (-1, -1) when there is no
// such box or no off-screen target.
inline sf::Vector2i firstEditorChordBoxPixel(unsigned width, unsigned height, std::size_t degree, std::size_t box,
                                             sf::Vector2f local = {25.0f, 25.0f}, float contentScale = 1.0f) {
    sf::RenderTexture target;
    if (!target.create(width, height)) return {-1, -1};
    pinGlDriver();  // for the leak checker of the sanitizer build
    VSTStateContext context;
    SceneDriver driver(context);
    driver.setContentScale(contentScale);
    driver.createScene(target);
    auto* scene = static_cast<VSTPluginScene*>(driver.scene());
    scene->update(target, sf::Time::Zero);
    const ScaleBlock* scale = scene->scaleBlock();
    if (scale == nullptr || degree >= scale->noteBlocks().size()) return {-1, -1};
    const MainNoteBlock& block = *scale->noteBlocks()[degree];
    if (box >= block.getComponents().chordBoxes.size()) return {-1, -1};
    const NoteChordBlock& chordBox = *block.getComponents().chordBoxes[box];
    const sf::Vector2f world = (scale->getTransform() * block.getTransform() * chordBox.getTransform())
                                   .transformPoint(chordBox.getComponents().boxRect.getPosition() + local);
    return target.mapCoordsToPixel(world, driver.editorView().getCameraState().view);
}

}  // namespace vl::host
