#pragma once

#include "controller/IContext.h"

namespace vl {

// One open editor's own view of the plug-in: its camera (where it looks,
// its zoom, whether it follows the fit) and its screen (the content scale,
// the screen view, the changes it shows). Everything else is the plug-in's
// context, which every editor shares. So two editors of one instance pan,
// zoom and scale apart; the choices keep the camera of the editor that
// changed it last, and a new editor starts from that.
//
// [main] Used only on the editor's thread.
class EditorView final : public IContext {
public:
    explicit EditorView(IContext& plugin) noexcept : plugin(&plugin) {}
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    CameraState& getCameraState() override { return camera; }
    void setCameraState(const CameraState& newCamera) override { camera = newCamera; }
    FrameStats& getFrameStats() override { return frameStats; }

    // The plug-in's, unchanged.
    IMidiMessenger* getMidiMessenger() override { return plugin->getMidiMessenger(); }
    ConfigData& getConfig() override { return plugin->getConfig(); }
    VoicingSettings& getVoicingSettings() override { return plugin->getVoicingSettings(); }
    ChoiceModel& getChoices() override { return plugin->getChoices(); }
    const OutputValues& getOutputs() override { return plugin->getOutputs(); }
    bool selectScale(std::uint8_t scale) override { return plugin->selectScale(scale); }
    SoundingChord& getSoundingChord() override { return plugin->getSoundingChord(); }

private:
    IContext* plugin;
    CameraState camera;
    FrameStats frameStats;
};

}  // namespace vl
