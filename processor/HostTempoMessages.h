// The host's tempo, from the processor to the controller: the controller
// asks with a message that carries nothing, the processor answers at once
// (on the thread the message came on, never the audio thread) with the
// tempo of the last block that gave one, in BPM as a float attribute; 0
// when none did.
#pragma once

namespace vl {

inline constexpr const char* kTempoQueryMessageId = "velaTempoQueryId";
inline constexpr const char* kTempoMessageId = "velaTempoId";
inline constexpr const char* kTempoMessageAttr = "velaTempoAttr";

}  // namespace vl
