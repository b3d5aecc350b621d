/*
 * Stores a message's id and owns one reference to its attribute list, released with the message.
 */
#include "HostMessage.h"

namespace vl::host {

HostMessage::HostMessage() : attributes(new HostAttributeList) {}
HostMessage::~HostMessage() { attributes->release(); }

void HostMessage::setMessageID(Steinberg::FIDString newId) {
    // The flag tells a null id from an empty one, which the string alone could not.
    hasId = newId != nullptr;
    id = newId != nullptr ? newId : "";
}

}  // namespace vl::host
