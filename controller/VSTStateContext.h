#pragma once

#include "IContext.h"

namespace vl {

// The controller's context. Construction loads the compiled-in documents and
// raises their errors; it lives as long as the controller, so reopening the
// editor keeps every choice. The configuration and the voicing settings
// follow the choices: after every change of the model they take its scale,
// octave, transpose, voicing and velocity range.
class VSTStateContext final : public IContext {
public:
    explicit VSTStateContext(const DocumentSet& documents = compiledInDocuments());
    ~VSTStateContext() override;
    VSTStateContext(const VSTStateContext&) = delete;
    VSTStateContext& operator=(const VSTStateContext&) = delete;

    CameraState& getCameraState() override { return camera; }
    void setCameraState(const CameraState& newCamera) override { camera = newCamera; }
    FrameStats& getFrameStats() override { return frameStats; }
    IMidiMessenger* getMidiMessenger() override { return messenger; }
    ConfigData& getConfig() override { return config; }
    VoicingSettings& getVoicingSettings() override { return voicingSettings; }
    ChoiceModel& getChoices() override { return choices; }
    const OutputValues& getOutputs() override { return outputs; }
    // [main] Where the controller keeps what the host hands on.
    OutputValues& outputValues() noexcept { return outputs; }
    bool selectScale(std::uint8_t scale) override;
    SoundingChord& getSoundingChord() override { return sounding; }

    // Restores the choices from a whole saved stream: checked first, then
    // the configuration moves to the stream's scale, then the model takes
    // the choices. A refusal (or a scale that fails to load) changes nothing.
    StateCheck restoreState(const void* bytes, std::size_t size);

    // Set by the controller's connect, cleared by its disconnect.
    void setMidiMessenger(IMidiMessenger* m) noexcept { messenger = m; }

private:
    // Brings the configuration and the voicing settings in step with the choices.
    class Follower final : public IChoiceObserver {
    public:
        explicit Follower(VSTStateContext& owner) noexcept : owner(owner) {}
        void onChoicesChanged(const ChoiceModel& model) override;

    private:
        VSTStateContext& owner;
    };

    FrameStats frameStats;
    CameraState camera;
    IMidiMessenger* messenger = nullptr;
    ConfigData config;
    VoicingSettings voicingSettings;
    ChoiceModel choices;
    OutputValues outputs;
    // Every editor hears of a new chord, also one that sleeps.
    SoundingChord sounding{[this] { choices.tellShownChanged(); }};
    Follower follower{*this};
};

}  // namespace vl
