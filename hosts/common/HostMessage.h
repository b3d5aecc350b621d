#pragma once

#include <string>

#include "HostAttributeList.h"

namespace vl::host {

// A message with its own attribute list, as the host application creates it.
class HostMessage final : public HostObject<Steinberg::Vst::IMessage> {
public:
    HostMessage();
    ~HostMessage() override;

    Steinberg::FIDString getMessageID() override { return hasId ? id.c_str() : nullptr; }
    void setMessageID(Steinberg::FIDString newId) override;
    Steinberg::Vst::IAttributeList* getAttributes() override { return attributes; }

    HostAttributeList& attributeList() noexcept { return *attributes; }

private:
    std::string id;
    bool hasId = false;
    HostAttributeList* attributes;
};

}  // namespace vl::host
