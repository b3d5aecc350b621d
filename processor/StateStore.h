// The state the processor keeps for the host's project: the encoded
// choices, checked whole by the codec, as a host restored them or as the
// controller last sent them. The controller sends them after every change
// and a host saves rarely, so what it sends is kept as it came and checked
// only when the host asks for the state.
//
// [main] Every call; process never touches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "choices/ChoiceState.h"

namespace vl {

class StateStore {
public:
    // Keeps `bytes` when the codec accepts them whole, in place of the state
    // and of what the controller sent before (a host's restore is newer),
    // and gives the choices they hold to `decoded` when it is not null.
    // False keeps everything as it was.
    bool restore(const void* bytes, std::size_t size, ChoiceState* decoded = nullptr) noexcept;
    // The controller's latest state, checked at the next save.
    void offer(const void* bytes, std::size_t size) noexcept;
    // The state to save: the controller's latest when it passes the check
    // (else the one before it), or one restored since; before any, a fresh
    // instance's. Raises std::bad_alloc.
    const std::vector<std::uint8_t>& saved();

private:
    bool keep(const void* bytes, std::size_t size, ChoiceState* decoded) noexcept;

    std::vector<std::uint8_t> stateBytes;    // checked; empty until the first
    std::vector<std::uint8_t> pendingBytes;  // the controller's latest, unchecked
    bool pending = false;
};

}  // namespace vl
