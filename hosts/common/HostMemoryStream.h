// A state stream in memory, as a host hands one to getState and setState:
// reads and writes at a position that seek and tell move; a write past the
// end grows the stream, up to kMaxSize. A read limit makes it hand out at
// most that many bytes per read, as some hosts' file streams do.
#pragma once

#include <cstdint>
#include <vector>

#include "HostObject.h"
#include "vst3/base/IBStream.h"

namespace vl::host {

// [any] One thread at a time.
class HostMemoryStream final : public HostObject<Steinberg::IBStream> {
public:
    static constexpr std::size_t kMaxSize = 256u << 20;  // a write beyond is kOutOfMemory

    HostMemoryStream() = default;
    // A stream that reads these bytes from position 0.
    explicit HostMemoryStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}

    // IBStream. A negative count, a null buffer or a seek before the start
    // is kInvalidArgument; a read at the end reads 0 bytes.
    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult tell(Steinberg::int64* pos) override;

    const std::vector<std::uint8_t>& bytes() const noexcept { return data; }
    void setReadLimit(std::size_t bytesPerRead) noexcept { readLimit = bytesPerRead; }

private:
    std::vector<std::uint8_t> data;
    std::size_t position = 0;
    std::size_t readLimit = 0;  // 0: none
};

}  // namespace vl::host
