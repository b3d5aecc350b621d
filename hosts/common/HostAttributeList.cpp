#include "HostAttributeList.h"

#include <algorithm>
#include <cstring>

namespace vl::host {

using namespace Steinberg;

tresult HostAttributeList::setInt(AttrID id, int64 value) {
    if (id == nullptr) return kInvalidArgument;
    if (failAnswer != kResultOk) return failAnswer;
    values[id] = value;
    return kResultTrue;
}

tresult HostAttributeList::getInt(AttrID id, int64& value) {
    if (id == nullptr) return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<int64>(it->second)) return kResultFalse;
    value = std::get<int64>(it->second);
    return kResultTrue;
}

tresult HostAttributeList::setFloat(AttrID id, double value) {
    if (id == nullptr) return kInvalidArgument;
    if (failAnswer != kResultOk) return failAnswer;
    values[id] = value;
    return kResultTrue;
}

tresult HostAttributeList::getFloat(AttrID id, double& value) {
    if (id == nullptr) return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<double>(it->second)) return kResultFalse;
    value = std::get<double>(it->second);
    return kResultTrue;
}

tresult HostAttributeList::setString(AttrID id, const TChar* string) {
    if (id == nullptr) return kInvalidArgument;
    if (failAnswer != kResultOk) return failAnswer;
    values[id] = std::u16string(string != nullptr ? string : u"");
    return kResultTrue;
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
    if (id == nullptr || string == nullptr) return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::u16string>(it->second)) return kResultFalse;
    const std::u16string& s = std::get<std::u16string>(it->second);
    const std::size_t bytes = std::min<std::size_t>((s.size() + 1) * sizeof(TChar), sizeInBytes);
    std::memcpy(string, s.c_str(), bytes);  // cut strings come without terminator, as in common hosts
    return kResultTrue;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
    if (id == nullptr) return kInvalidArgument;
    if (failAnswer != kResultOk) return failAnswer;
    const auto* bytes = static_cast<const unsigned char*>(data);
    values[id] = bytes != nullptr ? std::vector<unsigned char>(bytes, bytes + sizeInBytes) : std::vector<unsigned char>{};
    return kResultTrue;
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
    if (id == nullptr) return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::vector<unsigned char>>(it->second)) {
        sizeInBytes = 0;
        return kResultFalse;
    }
    const auto& bytes = std::get<std::vector<unsigned char>>(it->second);
    data = bytes.data();
    sizeInBytes = static_cast<uint32>(bytes.size());
    return kResultTrue;
}

}  // namespace vl::host
