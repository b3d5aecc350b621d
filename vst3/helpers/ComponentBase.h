// Common base of the processor and controller halves: the host context, the
// connection to the peer and message allocation.
#pragma once

#include "../vst/IConnectionPoint.h"
#include "../vst/IHostApplication.h"
#include "FObject.h"

namespace Steinberg::Vst {

// Id and attribute of the one message this base understands by itself.
constexpr FIDString kTextMessageId = "TextMessage";
constexpr IAttributeList::AttrID kTextMessageAttr = "Text";

class ComponentBase : public FObject, public IConnectionPoint {
public:
    ComponentBase() = default;
    ~ComponentBase() override;

    // [main] Keeps the host context (one counted reference); kResultFalse if one is held already.
    virtual tresult initialize(FUnknown* context);
    // [main] Drops the host context and disconnects from the peer.
    virtual tresult terminate();

    // IConnectionPoint [main]
    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    tresult queryInterface(const TUID queryIid, void** obj) override;
    VL_REFCOUNT_METHODS(FObject)
    VL_OBJ_METHODS(ComponentBase, FObject)

    FUnknown* getHostContext() const noexcept { return hostContext; }
    IConnectionPoint* getPeer() const noexcept { return peerConnection; }

    // [main] A new message from the host application (caller owns one reference), or null.
    IMessage* allocateMessage() const;
    // [main] Hands the message to the connected peer; kResultFalse without one.
    tresult sendMessage(IMessage* message) const;
    tresult sendTextMessage(const char* text) const;
    tresult sendMessageID(FIDString messageId) const;
    // [main] A message with one binary attribute, the peer's answer (also
    // kResultFalse without a peer); kInvalidArgument for no data, and
    // kOutOfMemory when the message or its payload could not be made.
    tresult sendBinaryMessage(FIDString messageId, IAttributeList::AttrID attributeId, const void* data,
                              uint32 size) const;
    // Called by notify for a text message; answers kResultOk by default.
    virtual tresult receiveText(const char* text);

private:
    FUnknown* hostContext = nullptr;
    IConnectionPoint* peerConnection = nullptr;
};

}  // namespace Steinberg::Vst
