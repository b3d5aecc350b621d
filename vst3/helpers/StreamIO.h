// Whole-stream reads and writes on a host's IBStream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../base/IBStream.h"

namespace Steinberg {

// [main] Reads from the stream's position to its end, but never more than
// `limit` bytes: a stream longer than that yields exactly `limit` bytes, so
// the caller can tell it was too long by asking for one byte more than it
// accepts. A read that fails ends the stream there; an answer that claims
// more bytes than were asked for is a failure. False for a null stream or
// a failure. Raises std::bad_alloc.
bool readStream(IBStream* stream, std::size_t limit, std::vector<std::uint8_t>& out);

// [main] Writes all bytes; false for a null stream or when the stream
// takes fewer than given.
bool writeStream(IBStream* stream, const std::vector<std::uint8_t>& bytes) noexcept;

}  // namespace Steinberg
