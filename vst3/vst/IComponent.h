// The processor side of a plug-in: buses, activation and state.
#pragma once

#include <cstddef>

#include "../base/IBStream.h"
#include "../base/IPluginBase.h"

namespace Steinberg::Vst {

// kNumMediaTypes is a count for sizing tables or ending loops, not a media type to pass to
// getBusInfo.
enum MediaTypes : MediaType { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum BusTypes : BusType { kMain = 0, kAux = 1 };
enum IoModes : IoMode { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

// Filled in by the plug-in through getBusInfo. The name is stored inline, so no string ownership
// crosses the interface.
struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };

    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;  // event bus: channels; audio bus: speakers of its arrangement
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// IPluginBase adds two methods to FUnknown's three, which is why numbering starts at slot 5 here.
class IComponent : public IPluginBase {
public:
    VL_DECLARE_IID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

    virtual tresult getControllerClassId(TUID classId) = 0;                                       // slot 5
    virtual tresult setIoMode(IoMode mode) = 0;                                                   // slot 6
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;                              // slot 7
    // Indices run from 0 to getBusCount(type, dir) - 1 and start again for each pair of type and
    // direction, so audio input 0 and event input 0 are different buses.
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;  // slot 8
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;                // slot 9
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;  // slot 10
    virtual tresult setActive(TBool state) = 0;                                                   // slot 11
    virtual tresult setState(IBStream* state) = 0;                                                // slot 12
    // The host also hands the data written here to IEditController::setComponentState, so a change
    // of format must be made in both readers, that one and setState.
    virtual tresult getState(IBStream* state) = 0;                                                // slot 13
};

// The inline name takes 128 two-byte characters: 12 + 256 = 268 for busType, and two more 4-byte
// fields end at 276.
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, direction) == 4 && offsetof(BusInfo, channelCount) == 8 &&
              offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12 && alignof(RoutingInfo) == 4);
static_assert(offsetof(RoutingInfo, busIndex) == 4 && offsetof(RoutingInfo, channel) == 8);

}  // namespace Steinberg::Vst
