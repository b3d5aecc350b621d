// Messages between the two halves of a plug-in, created by the host.
#pragma once

#include "../base/FUnknown.h"

namespace Steinberg::Vst {

class IAttributeList : public FUnknown {
public:
    VL_DECLARE_IID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

    using AttrID = const char*;  // NUL-terminated 8-bit key

    virtual tresult setInt(AttrID id, int64 value) = 0;                                // slot 3
    virtual tresult getInt(AttrID id, int64& value) = 0;                               // slot 4
    virtual tresult setFloat(AttrID id, double value) = 0;                             // slot 5
    virtual tresult getFloat(AttrID id, double& value) = 0;                            // slot 6
    virtual tresult setString(AttrID id, const TChar* string) = 0;                     // slot 7
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;       // slot 8
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;    // slot 9
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;  // slot 10
};

class IMessage : public FUnknown {
public:
    VL_DECLARE_IID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);

    virtual FIDString getMessageID() = 0;         // slot 3
    virtual void setMessageID(FIDString id) = 0;  // slot 4
    virtual IAttributeList* getAttributes() = 0;  // slot 5: borrowed, not counted
};

}  // namespace Steinberg::Vst
