// What every part of the editor reaches: the configuration, the camera and
// screen view, the voicing settings, the layout mode, the saved chords and
// the messenger. The getters return references into
// the context, which callers change in place.
//
// [main] Used only on the editor's thread.
#pragma once

#include <cstdint>

#include "IMidiMessenger.h"
#include "SavedChordList.h"
#include "VoicingSettings.h"
#include "config/ConfigData.h"
#include "gui/CameraState.h"
#include "gui/FrameStats.h"

namespace vl {

class IContext {
public:
    virtual ~IContext() = default;
    virtual CameraState& getCameraState() = 0;
    virtual void setCameraState(const CameraState& camera) = 0;
    virtual FrameStats& getFrameStats() = 0;
    // Null while the controller is not connected to a processor.
    virtual IMidiMessenger* getMidiMessenger() = 0;
    virtual ConfigData& getConfig() = 0;
    virtual VoicingSettings& getVoicingSettings() = 0;
    // 0: vertical arrangement of the note blocks, 1: block arrangement.
    virtual std::uint8_t getLayoutMode() = 0;
    virtual void setLayoutMode(std::uint8_t mode) = 0;
    virtual SavedChordList& getSavedChords() = 0;
};

}  // namespace vl
