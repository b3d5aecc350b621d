#pragma once

#include <cstdint>
#include <vector>

#include "HostObject.h"
#include "vst3/base/IBStream.h"

namespace vl::host {

// A state stream in memory, as a host hands one to getState and setState:
// reads and writes at the current position, seeks within the bytes. A read
// limit makes it hand out at most that many bytes per read call, as some
// hosts' file streams do.
class HostStream final : public HostObject<Steinberg::IBStream> {
public:
    HostStream() = default;
    explicit HostStream(std::vector<std::uint8_t> initial) : data(std::move(initial)) {}

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult tell(Steinberg::int64* pos) override;

    const std::vector<std::uint8_t>& bytes() const noexcept { return data; }
    void rewind() noexcept { position = 0; }
    void setReadLimit(Steinberg::int32 bytesPerRead) noexcept { readLimit = bytesPerRead; }

private:
    std::vector<std::uint8_t> data;
    std::size_t position = 0;
    Steinberg::int32 readLimit = 0;  // 0: no limit
};

}  // namespace vl::host
