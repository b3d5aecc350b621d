#include "StateStore.h"

#include "choices/StateCodec.h"

namespace vl {

bool StateStore::keep(const void* bytes, std::size_t size, ChoiceState* decoded) noexcept {
    try {
        ChoiceState checked;
        if (!decodeState(bytes, size, compiledInScaleShapes(), checked)) return false;
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        std::vector<std::uint8_t> copy(first, first + size);
        stateBytes.swap(copy);
        if (decoded != nullptr) *decoded = std::move(checked);
        return true;
    } catch (...) {
        return false;  // out of memory: the earlier state stays
    }
}

bool StateStore::restore(const void* bytes, std::size_t size, ChoiceState* decoded) noexcept {
    if (!keep(bytes, size, decoded)) return false;
    pending = false;
    return true;
}

void StateStore::offer(const void* bytes, std::size_t size) noexcept {
    try {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        pendingBytes.assign(first, first + size);
        pending = true;
    } catch (...) {
        pending = false;  // out of memory: the last checked state stays
    }
}

const std::vector<std::uint8_t>& StateStore::saved() {
    if (pending) {
        // A message that fails the check is dropped; the last good state stays.
        if (keep(pendingBytes.data(), pendingBytes.size(), nullptr)) pendingBytes.clear();
        pending = false;
    }
    if (stateBytes.empty()) stateBytes = encodeState(defaultChoices(compiledInScaleShapes()));
    return stateBytes;
}

}  // namespace vl
