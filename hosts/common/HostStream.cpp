/*
 * Keeps a byte vector and one position that reading, writing and seeking share. No call leaves the
 * position past the end: seek refuses such targets and write grows the vector first, so the
 * subtraction in read cannot wrap.
 */
#include "HostStream.h"

#include <algorithm>
#include <cstring>

namespace vl::host {

using namespace Steinberg;

tresult HostStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead != nullptr) *numBytesRead = 0;
    if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
    // Near the end a read comes up short and still answers kResultOk: with 10 bytes and the
    // position at 8, a request for 4 copies 2, and the next one 0.
    std::size_t n = std::min(static_cast<std::size_t>(numBytes), data.size() - position);
    if (readLimit > 0) n = std::min(n, static_cast<std::size_t>(readLimit));
    if (n > 0) std::memcpy(buffer, data.data() + position, n);
    position += n;
    if (numBytesRead != nullptr) *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult HostStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten != nullptr) *numBytesWritten = 0;
    if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
    const auto n = static_cast<std::size_t>(numBytes);
    // Grows only by what is missing: 4 bytes written at position 8 of 10 overwrite two and make
    // the size 12.
    if (data.size() < position + n) data.resize(position + n);
    std::memcpy(data.data() + position, buffer, n);
    position += n;
    if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult HostStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base = 0;
    if (mode == IBStream::kIBSeekCur)
        base = static_cast<int64>(position);
    else if (mode == IBStream::kIBSeekEnd)
        base = static_cast<int64>(data.size());
    else if (mode != IBStream::kIBSeekSet)
        return kInvalidArgument;
    const int64 target = base + pos;
    // The end itself is a valid target; a refused seek leaves position and result untouched.
    if (target < 0 || target > static_cast<int64>(data.size())) return kResultFalse;
    position = static_cast<std::size_t>(target);
    if (result != nullptr) *result = target;
    return kResultOk;
}

tresult HostStream::tell(int64* pos) {
    if (pos == nullptr) return kInvalidArgument;
    *pos = static_cast<int64>(position);
    return kResultOk;
}

}  // namespace vl::host
