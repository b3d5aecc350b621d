// Speaker arrangements: one bit per speaker.
#pragma once

#include "../base/Types.h"

namespace Steinberg::Vst {

constexpr Speaker kSpeakerL = 1 << 0;
constexpr Speaker kSpeakerR = 1 << 1;
constexpr Speaker kSpeakerM = 1 << 19;
namespace SpeakerArr {
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
// Number of channels of an arrangement: one per speaker bit.
constexpr int32 getChannelCount(SpeakerArrangement arr) noexcept {
    int32 count = 0;
    for (; arr != 0; arr &= arr - 1) ++count;
    return count;
}
}  // namespace SpeakerArr

}  // namespace Steinberg::Vst
