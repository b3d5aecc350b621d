/*
 * Answers a plug-in's requests to its host: the host's name, and new messages or attribute lists
 * asked for by class id. An object is handed out with the one reference it was born with, so the
 * receiver must release it.
 */
#include "HostApplication.h"

#include "vst3/helpers/UString.h"

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult HostApplication::getName(String128 name) {
    if (name == nullptr) return kInvalidArgument;
    utf8ToUtf16("vela test host", name, 128);
    return kResultTrue;
}

tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    // refuseMessages turns away attribute lists too, since it is tested before the class is looked
    // at.
    if (cid == nullptr || iid == nullptr || refuseMessages) return kResultFalse;
    if (iidEqual(cid, IMessage::iid) && iidEqual(iid, IMessage::iid)) {
        auto* message = new HostMessage;
        ++createdCount;
        if (onMessageCreated) onMessageCreated(*message);
        *obj = static_cast<IMessage*>(message);
        return kResultTrue;
    }
    if (iidEqual(cid, IAttributeList::iid) && iidEqual(iid, IAttributeList::iid)) {
        *obj = static_cast<IAttributeList*>(new HostAttributeList);
        return kResultTrue;
    }
    return kResultFalse;
}

}  // namespace vl::host
