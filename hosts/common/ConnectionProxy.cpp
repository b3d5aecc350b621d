/*
 * Relays messages one way, from a source connection point to a destination, by posing as the
 * source's peer. The proxy holds one counted reference to each side: the source's from
 * construction to destruction, the destination's from a successful connect to disconnect or
 * destruction.
 */
#include "ConnectionProxy.h"

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

ConnectionProxy::ConnectionProxy(IConnectionPoint* src) : source(src) {
    if (source != nullptr) source->addRef();
}

ConnectionProxy::~ConnectionProxy() {
    if (destination != nullptr) destination->release();
    if (source != nullptr) source->release();
}

tresult ConnectionProxy::connect(IConnectionPoint* other) {
    if (other == nullptr || source == nullptr) return kInvalidArgument;
    if (destination != nullptr) return kResultFalse;
    // The destination is stored before the source is told, so a message the source sends from
    // inside its own connect already gets through; a refusal rolls this back.
    destination = other;
    destination->addRef();
    const tresult result = source->connect(this);
    if (result != kResultOk) {
        destination->release();
        destination = nullptr;
    }
    return result;
}

tresult ConnectionProxy::disconnect(IConnectionPoint* other) {
    if (other == nullptr) return kInvalidArgument;
    if (other != destination) return kResultFalse;
    if (source != nullptr) source->disconnect(this);
    destination->release();
    destination = nullptr;
    return kResultOk;
}

tresult ConnectionProxy::notify(IMessage* message) {
    if (destination == nullptr) return kResultFalse;
    return destination->notify(message);
}

}  // namespace vl::host
