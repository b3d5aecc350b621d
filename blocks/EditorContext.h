#pragma once

#include <SFML/System/Vector2.hpp>

#include "controller/IContext.h"

namespace vl {

class IHoverable;

// One editor's context: the plug-in's context, which every editor of the
// plug-in shares and which outlives them, plus what this editor keeps for
// itself: where its pointer is and which of its elements shows the hover.
// Its blocks reach both through it, so one editor never reaches into
// another's blocks, and a closed editor leaves nothing behind.
//
// [main] Used only on the editor's thread.
class EditorContext final : public IContext {
public:
    explicit EditorContext(IContext& plugin) noexcept : plugin(&plugin) {}
    EditorContext(const EditorContext&) = delete;
    EditorContext& operator=(const EditorContext&) = delete;

    // The plug-in's, unchanged.
    CameraState& getCameraState() override { return plugin->getCameraState(); }
    void setCameraState(const CameraState& camera) override { plugin->setCameraState(camera); }
    FrameStats& getFrameStats() override { return plugin->getFrameStats(); }
    IMidiMessenger* getMidiMessenger() override { return plugin->getMidiMessenger(); }
    ConfigData& getConfig() override { return plugin->getConfig(); }
    VoicingSettings& getVoicingSettings() override { return plugin->getVoicingSettings(); }
    ChoiceModel& getChoices() override { return plugin->getChoices(); }
    const OutputValues& getOutputs() override { return plugin->getOutputs(); }
    bool selectScale(std::uint8_t scale) override { return plugin->selectScale(scale); }
    SoundingChord& getSoundingChord() override { return plugin->getSoundingChord(); }

    // The element under the mouse, or null.
    IHoverable* hovered() const noexcept { return hoveredElement; }
    // The hover hand-over: the hovered element loses its highlight (it may
    // be `element` itself), then `element` becomes the hovered one and shows it.
    void takeHover(IHoverable& element);
    // Switches off and forgets the hovered element, if any.
    void clearHover();
    // For destructors: forgets `element` if it is the hovered one.
    void forgetHover(const IHoverable& element) noexcept;

    // Where the editor last saw the pointer, in pixels; far outside before
    // any pointer event. The scene records every position, also of the
    // events that the camera or the bar take.
    sf::Vector2i pointer() const noexcept { return lastPointer; }
    void trackPointer(sf::Vector2i pixel) noexcept { lastPointer = pixel; }

private:
    IContext* plugin;
    IHoverable* hoveredElement = nullptr;
    sf::Vector2i lastPointer{-1000000, -1000000};
};

}  // namespace vl
