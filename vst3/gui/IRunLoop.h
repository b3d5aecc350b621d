// The host's event loop on Linux: timers and file-descriptor handlers that
// run on the user-interface thread.
#pragma once

#include "../base/FUnknown.h"

namespace Steinberg::Linux {

using TimerInterval = uint64;  // milliseconds
using FileDescriptor = int;

class IEventHandler : public FUnknown {
public:
    VL_DECLARE_IID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

    virtual void onFDIsSet(FileDescriptor fd) = 0;  // slot 3
};

class ITimerHandler : public FUnknown {
public:
    VL_DECLARE_IID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

    virtual void onTimer() = 0;  // slot 3
};

class IRunLoop : public FUnknown {
public:
    VL_DECLARE_IID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;    // slot 3
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;                     // slot 4
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;  // slot 5
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;                            // slot 6
};

static_assert(sizeof(TimerInterval) == 8 && sizeof(FileDescriptor) == 4);

}  // namespace Steinberg::Linux
