// What drives the processing calls: a thread that calls the engine's
// processBlock once per block and delivers the block's output events.
#pragma once

#include <string>

namespace vl::host {

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;

    // [main] Starts processing; false with a reason when it cannot.
    virtual bool start(std::string& error) = 0;
    // [main] Stops processing; no processBlock runs after it returns.
    virtual void stop() = 0;
    virtual double sampleRate() const = 0;
    virtual int blockSize() const = 0;
    // [main] One line for the user: where the notes go.
    virtual std::string describe() const = 0;
};

}  // namespace vl::host
