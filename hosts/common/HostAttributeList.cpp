/*
 * Keeps attributes in one map from key to variant, so a key holds a single value of a single type.
 * The setters all pass through store and the number getters through load, while getString and
 * getBinary look up the variant themselves because they fill or lend a buffer. A get of the wrong
 * type answers kResultFalse, the same as a missing key.
 */
#include "HostAttributeList.h"

#include <algorithm>
#include <cstring>

namespace vl::host {

using namespace Steinberg;

template <typename T>
tresult HostAttributeList::store(AttrID id, T value) {
    if (id == nullptr) return kInvalidArgument;
    // failSets takes effect here, for all four setters; values stored earlier stay readable.
    if (failAnswer != kResultOk) return failAnswer;
    values[id] = std::move(value);  // a key set again takes the new value, whatever its type
    return kResultTrue;
}

template <typename T>
tresult HostAttributeList::load(AttrID id, T& value) const {
    if (id == nullptr) return kInvalidArgument;
    const auto it = values.find(id);
    // Types are not converted: after setInt on a key, getFloat on it answers kResultFalse and
    // leaves value as it was.
    if (it == values.end() || !std::holds_alternative<T>(it->second)) return kResultFalse;
    value = std::get<T>(it->second);
    return kResultTrue;
}

tresult HostAttributeList::setInt(AttrID id, int64 value) { return store(id, value); }
tresult HostAttributeList::getInt(AttrID id, int64& value) { return load(id, value); }
tresult HostAttributeList::setFloat(AttrID id, double value) { return store(id, value); }
tresult HostAttributeList::getFloat(AttrID id, double& value) { return load(id, value); }

tresult HostAttributeList::setString(AttrID id, const TChar* string) {
    // A null string is stored as an empty one, so the key exists afterwards.
    return store(id, std::u16string(string != nullptr ? string : u""));
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
    if (id == nullptr || string == nullptr) return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::u16string>(it->second)) return kResultFalse;
    const std::u16string& s = std::get<std::u16string>(it->second);
    // Sizes are in bytes and the terminator counts: three characters need 8 bytes, and a 6-byte
    // buffer gets the characters alone.
    const std::size_t bytes = std::min<std::size_t>((s.size() + 1) * sizeof(TChar), sizeInBytes);
    std::memcpy(string, s.c_str(), bytes);  // cut strings come without terminator, as in common hosts
    return kResultTrue;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Binary data is copied, so the caller may reuse its buffer at once.
    return store(
        id, bytes != nullptr ? std::vector<unsigned char>(bytes, bytes + sizeInBytes) : std::vector<unsigned char>{});
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
    if (id == nullptr) return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::vector<unsigned char>>(it->second)) {
        sizeInBytes = 0;
        return kResultFalse;
    }
    const auto& bytes = std::get<std::vector<unsigned char>>(it->second);
    // The pointer leads into the stored vector, so it holds only until this key is set again or
    // the list is destroyed.
    data = bytes.data();
    sizeInBytes = static_cast<uint32>(bytes.size());
    return kResultTrue;
}

}  // namespace vl::host
