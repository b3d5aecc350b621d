#pragma once

#include "HostObject.h"
#include "vst3/vst/IConnectionPoint.h"

namespace vl::host {

// Stands between two connection points the way hosts connect the halves of
// a plug-in: the source's peer is this proxy, which hands its messages on.
class ConnectionProxy final : public HostObject<Steinberg::Vst::IConnectionPoint> {
public:
    explicit ConnectionProxy(Steinberg::Vst::IConnectionPoint* source);
    ~ConnectionProxy() override;

    // Connects the source to this proxy and keeps `destination` as the receiver.
    Steinberg::tresult connect(Steinberg::Vst::IConnectionPoint* destination) override;
    Steinberg::tresult disconnect(Steinberg::Vst::IConnectionPoint* destination) override;
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message) override;

private:
    Steinberg::Vst::IConnectionPoint* source;
    Steinberg::Vst::IConnectionPoint* destination = nullptr;
};

}  // namespace vl::host
