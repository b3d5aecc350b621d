#pragma once

#include "FUnknown.h"

namespace Steinberg {

// A host's stream of saved state (the component's and the controller's).
class IBStream : public FUnknown {
public:
    VL_DECLARE_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

    enum IStreamSeekMode { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;      // slot 3
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;  // slot 4
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;                   // slot 5
    virtual tresult tell(int64* pos) = 0;                                             // slot 6
};

static_assert(sizeof(IBStream) == sizeof(void*), "an interface is its table pointer alone");

}  // namespace Steinberg
