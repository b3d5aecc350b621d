/*
 * Carries parameter automation for one processing block as a list of queues, one per changed
 * parameter, each holding points of sample offset and value. A reader walks the queues by index
 * and then the points of each; a writer adds a queue and then adds points to it.
 */
#pragma once

#include "../base/FUnknown.h"

namespace Steinberg::Vst {

class IParamValueQueue : public FUnknown {
public:
    VL_DECLARE_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

    virtual ParamID getParameterId() = 0;                                               // slot 3
    virtual int32 getPointCount() = 0;                                                  // slot 4
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;  // slot 5
    // The index is an output: it reports where the point was placed.
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;   // slot 6
};

class IParameterChanges : public FUnknown {
public:
    VL_DECLARE_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

    virtual int32 getParameterCount() = 0;                                            // slot 3
    virtual IParamValueQueue* getParameterData(int32 index) = 0;                      // slot 4
    // Returns the queue to fill and reports its position through index.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;  // slot 5
};

}  // namespace Steinberg::Vst
