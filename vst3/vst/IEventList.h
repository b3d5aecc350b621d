#pragma once

#include "../base/FUnknown.h"
#include "Event.h"

namespace Steinberg::Vst {

// A host-owned list of events; events are copied in and out by value.
class IEventList : public FUnknown {
public:
    VL_DECLARE_IID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

    virtual int32 getEventCount() = 0;                    // slot 3
    virtual tresult getEvent(int32 index, Event& e) = 0;  // slot 4
    virtual tresult addEvent(Event& e) = 0;               // slot 5
};

}  // namespace Steinberg::Vst
