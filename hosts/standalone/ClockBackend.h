// Processing without an audio server: a thread calls the engine every 256
// frames at 48 kHz, paced by the monotonic clock against absolute
// deadlines, so the blocks keep the sample rate on average however long
// each call takes. A thread that falls far behind starts counting afresh.
// Its transport stays stopped at frame 0, or, when it is to play, rolls
// from frame 0 at the engine's tempo.
#pragma once

#include <atomic>
#include <thread>

#include "AudioEngine.h"
#include "IAudioBackend.h"

namespace vl::host {

class ClockBackend final : public IAudioBackend {
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 256;

    ClockBackend(AudioEngine& engine, bool play);
    ~ClockBackend() override;

    bool start(std::string& error) override;
    void stop() override;
    double sampleRate() const override { return kSampleRate; }
    int blockSize() const override { return kBlockSize; }
    std::string describe() const override;

private:
    void run() noexcept;

    AudioEngine& engine;
    const bool play;
    std::thread thread;
    std::atomic<bool> running{false};
};

}  // namespace vl::host
