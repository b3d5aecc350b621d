// What every part of the editor reaches: the user's choices, the
// configuration of the chosen scale, the camera and screen view, what
// chords are built with, the chord sounding last and the messenger. The getters return references
// into the context.
//
// [main] Used only on the editor's thread.
#pragma once

#include <cstdint>

#include "CameraState.h"
#include "ChoiceModel.h"
#include "FrameStats.h"
#include "IMidiMessenger.h"
#include "OutputValues.h"
#include "SoundingChord.h"
#include "chords/VoicingSettings.h"
#include "config/ConfigData.h"

namespace vl {

class IContext {
public:
    virtual ~IContext() = default;
    virtual CameraState& getCameraState() = 0;
    virtual void setCameraState(const CameraState& camera) = 0;
    virtual FrameStats& getFrameStats() = 0;
    // Null while the controller is not connected to a processor.
    virtual IMidiMessenger* getMidiMessenger() = 0;
    // The chord library and the chosen scale's layout, groups, sizes and styles.
    virtual ConfigData& getConfig() = 0;
    // What chords are built with: the choices' octave, transpose, voicing
    // and velocity range, kept in step with them, and the velocity source's
    // generator. Change the values through getChoices().
    virtual VoicingSettings& getVoicingSettings() = 0;
    // The user's choices, which outlive every editor and are saved with the
    // project: the one place where they change.
    virtual ChoiceModel& getChoices() = 0;
    // What the processor last reported through its output parameters.
    virtual const OutputValues& getOutputs() = 0;
    // Loads scale `scale` into the configuration, then chooses it (its
    // blocks start on their first groups). False, and nothing changed, when
    // it cannot be loaded.
    virtual bool selectScale(std::uint8_t scale) = 0;
    // The chord that sounds last, which every editor of the plug-in shows.
    virtual SoundingChord& getSoundingChord() = 0;
};

}  // namespace vl
