#include "StreamIO.h"

#include <algorithm>

namespace Steinberg {

bool readStream(IBStream* stream, std::size_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    if (stream == nullptr) return false;
    constexpr std::size_t kChunk = 64 * 1024;
    while (out.size() < limit) {
        const std::size_t want = std::min(kChunk, limit - out.size());
        const std::size_t at = out.size();
        out.resize(at + want);
        int32 got = 0;
        const tresult result = stream->read(out.data() + at, static_cast<int32>(want), &got);
        if (got < 0 || static_cast<std::size_t>(got) > want) {
            out.clear();
            return false;
        }
        out.resize(at + static_cast<std::size_t>(got));
        // Hosts answer the end of the stream with a short read, with no
        // bytes, or with kResultFalse: each ends it.
        if (result != kResultOk || got == 0) break;
    }
    return true;
}

bool writeStream(IBStream* stream, const std::vector<std::uint8_t>& bytes) noexcept {
    if (stream == nullptr) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        constexpr std::size_t kChunk = std::size_t{1} << 30;
        const auto want = static_cast<int32>(std::min(kChunk, bytes.size() - done));
        int32 written = 0;
        // The interface takes a non-const buffer; a stream only reads it.
        auto* from = const_cast<std::uint8_t*>(bytes.data() + done);
        if (stream->write(from, want, &written) != kResultOk || written <= 0 || written > want) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace Steinberg
