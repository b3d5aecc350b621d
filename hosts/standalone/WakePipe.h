// A non-blocking pipe that wakes the main loop: signal handlers and other
// threads post one-byte codes, the main thread polls the read end.
#pragma once

namespace vl::host {

class WakePipe {
public:
    static constexpr char kQuit = 'q';          // a signal asked the host to end
    static constexpr char kJackGone = 'j';      // the JACK server shut the client down
    static constexpr char kXFailure = 'x';      // an X request failed
    static constexpr char kOutputValues = 'v';  // the audio thread left values for the controller

    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool valid() const noexcept { return fds[0] >= 0; }
    // [any] Async-signal-safe: one write(2); a full pipe drops the code,
    // which is harmless because a full pipe wakes the reader anyway.
    void post(char code) const noexcept;
    // [main] The descriptor to poll for reading.
    int readFd() const noexcept { return fds[0]; }
    // [main] Reads what was posted, at most `capacity` codes; returns the count.
    int drain(char* codes, int capacity) const noexcept;

private:
    int fds[2] = {-1, -1};
};

}  // namespace vl::host
