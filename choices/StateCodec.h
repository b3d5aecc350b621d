// The one codec of the saved state, used by the processor to check the
// bytes it keeps and by the controller to save and restore its model:
//
//   offset 0   4 bytes    magic "VLBS"
//   offset 4   uint32 LE  format version (2: the camera's "fitted" came with
//                         it; 3: the strum and the humanizing spread; 4: each
//                         saved chord's length in beats and follow mode)
//   offset 8   UTF-8 JSON object with the fields of ChoiceState
//
// A later version may add fields: it raises kStateVersion, writes the new
// fields always, and reads them only from streams of their version or
// later, so this version's streams read back with them at their defaults.
// A stream of a newer version than this code knows is refused. The same
// bytes travel from controller to processor as the state message whenever
// the model changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ChoiceState.h"
#include "config/ScaleShape.h"

namespace vl {

inline constexpr char kStateMessageId[] = "choiceStateId";
inline constexpr char kStateMessageAttr[] = "choiceStateAttr";
// From the processor to the controller: a state the host restored into the
// component, for the controller to take as its own.
inline constexpr char kRestoredStateMessageId[] = "restoredStateId";
inline constexpr char kRestoredStateMessageAttr[] = "restoredStateAttr";

inline constexpr std::uint8_t kStateMagic[4] = {'V', 'L', 'B', 'S'};
inline constexpr std::uint32_t kStateVersion = 4;
inline constexpr std::size_t kStateHeaderSize = 8;
inline constexpr std::size_t kMaxStateSize = std::size_t{1} << 20;  // 1 MiB, header included

// Why a stream was refused; `reason` says it in words for a person.
struct StateCheck {
    enum Kind { kAccepted, kEmpty, kTooLarge, kTruncated, kWrongMagic, kFutureVersion, kMalformed, kOutOfRange };
    Kind kind = kAccepted;
    std::string reason;

    explicit operator bool() const noexcept { return kind == kAccepted; }
};

// [any] The stream of `state`. Raises std::bad_alloc only.
std::vector<std::uint8_t> encodeState(const ChoiceState& state);

// [any] Checks a whole stream against the ranges of ChoiceState and the
// scales' shapes (group and chord box counts of the scale it names). On
// success `out` holds the choices; on any refusal `out` is untouched.
// Never raises; reads no byte outside `size`.
StateCheck decodeState(const void* data, std::size_t size, const std::vector<ScaleShape>& shapes,
                       ChoiceState& out) noexcept;

}  // namespace vl
