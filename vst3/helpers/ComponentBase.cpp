#include "ComponentBase.h"

#include "UString.h"

namespace Steinberg::Vst {

// Gives back what is still held when terminate has not run; after terminate both pointers are
// null.
ComponentBase::~ComponentBase() {
    if (peerConnection != nullptr) peerConnection->release();
    if (hostContext != nullptr) hostContext->release();
}

tresult ComponentBase::initialize(FUnknown* context) {
    // A second context is refused until terminate has dropped the first. A null context is
    // accepted but stores nothing, so a later call can still supply one.
    if (hostContext != nullptr) return kResultFalse;
    hostContext = context;
    if (hostContext != nullptr) hostContext->addRef();
    return kResultOk;
}

tresult ComponentBase::terminate() {
    if (hostContext != nullptr) {
        hostContext->release();
        hostContext = nullptr;
    }
    if (peerConnection != nullptr) {
        // The member is cleared before the peer is called: if the peer answers by calling
        // disconnect on this object, that call finds no connection and cannot release the
        // reference a second time. Our reference is dropped last, which keeps the peer alive
        // during the call.
        IConnectionPoint* peer = peerConnection;
        peerConnection = nullptr;
        peer->disconnect(this);
        peer->release();
    }
    return kResultOk;
}

tresult ComponentBase::connect(IConnectionPoint* other) {
    if (other == nullptr) return kInvalidArgument;
    if (peerConnection != nullptr) return kResultFalse;
    peerConnection = other;
    peerConnection->addRef();
    return kResultOk;
}

tresult ComponentBase::disconnect(IConnectionPoint* other) {
    if (peerConnection == nullptr || other != peerConnection) return kResultFalse;
    peerConnection->release();
    peerConnection = nullptr;
    return kResultOk;
}

tresult ComponentBase::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    const char* id = message->getMessageID();
    // Other ids get kResultFalse, so a derived class can handle its own messages first and pass
    // the rest on to this method.
    if (id == nullptr || std::strcmp(id, kTextMessageId) != 0) return kResultFalse;
    IAttributeList* attributes = message->getAttributes();
    if (attributes == nullptr) return kResultFalse;
    char16 text[256]{};
    // The size is given in bytes, 512 for 256 units.
    if (attributes->getString(kTextMessageAttr, text, sizeof(text)) != kResultOk) return kResultFalse;
    // The conversion builds a std::string and may throw; no exception may pass through the
    // interface into the caller.
    try {
        // A cut string may come without terminator: read at most the buffer.
        return receiveText(utf16ToUtf8(text, 256).c_str());
    } catch (...) {
        return kInternalError;
    }
}

tresult ComponentBase::receiveText(const char* /*text*/) { return kResultOk; }

tresult ComponentBase::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    VL_QUERY_INTERFACE(queryIid, obj, IConnectionPoint)
    return FObject::queryInterface(queryIid, obj);
}

IMessage* ComponentBase::allocateMessage() const {
    IHostApplication* host = queryInterfaceOf<IHostApplication>(hostContext);
    if (host == nullptr) return nullptr;
    // The message identifier serves as both class id and interface id. It is constant, so writable
    // copies are passed.
    TUID cid;
    TUID iid;
    std::memcpy(cid, IMessage::iid, sizeof(TUID));
    std::memcpy(iid, IMessage::iid, sizeof(TUID));
    void* obj = nullptr;
    const tresult result = host->createInstance(cid, iid, &obj);
    // Returns the reference gained by the query on success and failure alike; hostContext keeps
    // its own.
    host->release();
    if (result != kResultOk) return nullptr;
    return static_cast<IMessage*>(obj);
}

tresult ComponentBase::sendMessage(IMessage* message) const {
    if (message == nullptr || peerConnection == nullptr) return kResultFalse;
    return peerConnection->notify(message);
}

tresult ComponentBase::sendTextMessage(const char* text) const {
    IMessage* message = allocateMessage();
    if (message == nullptr) return kResultFalse;
    message->setMessageID(kTextMessageId);
    char16 wide[256]{};
    utf8ToUtf16(text, wide, 256);  // at most 255 units and the terminator
    // Remains the answer when the message offers no attribute list, in which case nothing is sent.
    tresult result = kResultFalse;
    if (IAttributeList* attributes = message->getAttributes(); attributes != nullptr) {
        attributes->setString(kTextMessageAttr, wide);
        result = sendMessage(message);
    }
    // Drops the sender's reference, so a receiver that wants to keep the message after notify must
    // take its own.
    message->release();
    return result;
}

tresult ComponentBase::sendMessageID(FIDString messageId) const {
    IMessage* message = allocateMessage();
    if (message == nullptr) return kResultFalse;
    message->setMessageID(messageId);
    const tresult result = sendMessage(message);
    message->release();
    return result;
}

tresult ComponentBase::sendBinaryMessage(FIDString messageId, IAttributeList::AttrID attributeId, const void* data,
                                         uint32 size) const {
    if (data == nullptr || size == 0) return kInvalidArgument;
    IMessage* message = allocateMessage();
    if (message == nullptr) return kOutOfMemory;
    message->setMessageID(messageId);
    tresult result = kOutOfMemory;
    // A message whose payload could not be stored is not sent.
    if (IAttributeList* attributes = message->getAttributes();
        attributes != nullptr && attributes->setBinary(attributeId, data, size) == kResultOk)
        result = sendMessage(message);
    message->release();
    return result;
}

}  // namespace Steinberg::Vst
