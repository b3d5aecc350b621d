// What the processor reports of follow mode, as output parameters:
//
//   0x4F550000  the saved chord sounding: 0 none, else its place in the bar + 1
//   0x4F550001  follow mode's state: FollowState
#pragma once

#include <array>
#include <cstdint>

#include "OutputParameters.h"
#include "choices/ChoiceState.h"

namespace vl {

inline constexpr std::uint32_t kSoundingChordParamId = 0x4F550000;
inline constexpr std::uint32_t kFollowStateParamId = 0x4F550001;

enum class FollowState : std::uint32_t {
    kIdle = 0,           // follow mode is off, or the progression is empty
    kStopped = 1,        // the host's transport is stopped
    kPlaying = 2,        // the progression plays with the transport
    kNoMusicalTime = 3,  // the host gives no musical position or no tempo
};
inline constexpr std::uint32_t kFollowStateCount = 4;

inline constexpr std::array<OutputParameter, 2> kProgressionOutputs{{
    {kSoundingChordParamId, kMaxSavedChords, "Sounding saved chord"},
    {kFollowStateParamId, kFollowStateCount - 1, "Follow state"},
}};

}  // namespace vl
