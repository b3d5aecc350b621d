// Prints the events of the print ring to a stream, one line each, on a
// thread of its own, so that the audio thread never writes to a file:
//
//   note-on ch=0 pitch=60 vel=0.79 id=0
//   note-off ch=0 pitch=60 vel=0.79 id=0
//   control ch=0 cc=64 value=127
//   pitch-bend ch=0 value=8192
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <thread>

#include "AudioEngine.h"

namespace vl::host {

class EventPrinter {
public:
    EventPrinter(AudioEngine::PrintRing& ring, std::FILE* out);
    ~EventPrinter();
    EventPrinter(const EventPrinter&) = delete;
    EventPrinter& operator=(const EventPrinter&) = delete;

    // [main] Starts the draining thread.
    void start();
    // [main] Prints what is left in the ring, then ends the thread.
    void stop();

    // [any] The line for one event (without newline) in `buffer`; 0 for an
    // event that is not printed.
    static std::size_t format(const Steinberg::Vst::Event& e, char* buffer, std::size_t size) noexcept;

private:
    void drain() noexcept;

    AudioEngine::PrintRing& ring;
    std::FILE* out;
    std::thread thread;
    std::atomic<bool> running{false};
};

}  // namespace vl::host
