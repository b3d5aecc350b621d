/*
 * Implements a byte stream over one vector, with a single position shared by reading and writing.
 * A transfer starts at the position and moves it by the bytes transferred. Seek may place it past
 * the end without growing the data; only a later write does that. A call that fails leaves
 * position and data as they were.
 */
#include "HostMemoryStream.h"

#include <cstring>
#include <limits>
#include <new>

namespace vl::host {

using namespace Steinberg;

tresult HostMemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead != nullptr) *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    // Past the end the unsigned difference would wrap to a huge count, so it is taken only inside
    // the data.
    const std::size_t left = position < data.size() ? data.size() - position : 0;
    std::size_t n = std::min(left, static_cast<std::size_t>(numBytes));
    if (readLimit > 0) n = std::min(n, readLimit);
    if (n > 0) std::memcpy(buffer, data.data() + position, n);
    position += n;
    if (numBytesRead != nullptr) *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult HostMemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten != nullptr) *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    const std::size_t n = static_cast<std::size_t>(numBytes);
    // Comparing against the room left avoids an overflowing sum, and the first test keeps that
    // subtraction from wrapping.
    if (position > kMaxSize || n > kMaxSize - position) return kOutOfMemory;
    try {
        // A gap left by seeking past the end is filled with zeros: with 4 bytes held and position
        // 10, writing 2 gives 12 bytes, of which 4 to 9 are zero.
        if (position + n > data.size()) data.resize(position + n);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (n > 0) std::memcpy(data.data() + position, buffer, n);
    position += n;
    if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult HostMemoryStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base = 0;
    switch (mode) {
        case kIBSeekSet:
            base = 0;
            break;
        case kIBSeekCur:
            base = static_cast<int64>(position);
            break;
        case kIBSeekEnd:
            base = static_cast<int64>(data.size());
            break;
        default:
            return kInvalidArgument;
    }
    // base is never negative, so the sum can overflow only for a positive pos; that case is ruled
    // out by subtraction before adding.
    if ((pos < 0 && base + pos < 0) || (pos > 0 && base > std::numeric_limits<int64>::max() - pos))
        return kInvalidArgument;
    position = static_cast<std::size_t>(base + pos);
    if (result != nullptr) *result = static_cast<int64>(position);
    return kResultOk;
}

tresult HostMemoryStream::tell(int64* pos) {
    if (pos == nullptr) return kInvalidArgument;
    *pos = static_cast<int64>(position);
    return kResultOk;
}

}  // namespace vl::host
