#pragma once

#include "IContext.h"

namespace vl {

// The controller's context. Construction loads the compiled-in documents and
// raises their errors; it lives as long as the controller, so reopening the
// editor keeps scale, camera, settings and saved chords.
class VSTStateContext final : public IContext {
public:
    explicit VSTStateContext(const DocumentSet& documents = compiledInDocuments());

    CameraState& getCameraState() override { return camera; }
    void setCameraState(const CameraState& newCamera) override { camera = newCamera; }
    FrameStats& getFrameStats() override { return frameStats; }
    IMidiMessenger* getMidiMessenger() override { return messenger; }
    ConfigData& getConfig() override { return config; }
    VoicingSettings& getVoicingSettings() override { return voicingSettings; }
    std::uint8_t getLayoutMode() override { return layoutMode; }
    void setLayoutMode(std::uint8_t mode) override { layoutMode = mode; }
    SavedChordList& getSavedChords() override { return savedChords; }

    // Set by the controller's connect, cleared by its disconnect.
    void setMidiMessenger(IMidiMessenger* m) noexcept { messenger = m; }

private:
    FrameStats frameStats;
    CameraState camera;
    IMidiMessenger* messenger = nullptr;
    ConfigData config;
    VoicingSettings voicingSettings;
    std::uint8_t layoutMode = 1;
    SavedChordList savedChords;
};

}  // namespace vl
