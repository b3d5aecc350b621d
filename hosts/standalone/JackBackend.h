// Processing as a JACK client: the engine runs in JACK's process callback
// with JACK's buffer size and sample rate. What arrives on the MIDI input
// port "midi_in" reaches the plug-in as a DAW hands it over: notes and
// polyphonic pressure as input events, the controllers its IMidiMapping
// names as parameter changes. Its output events leave on the MIDI output
// port "midi_out" at their sample offsets, and with them, at their own
// frames, the messages a plug-in cannot take in (program change, system
// exclusive and the other system messages, controllers it does not map),
// which pass directly. When the server shuts the client down, the wake
// pipe is told, and the host falls back once stop has seen the last cycle
// leave the engine.
//
// The plug-in follows JACK's transport: rolling or stopped and the frame,
// and the musical position and tempo from the timebase master's BBT when
// one gives it (else the engine counts them from frame 0 at its tempo).
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "AudioEngine.h"
#include "IAudioBackend.h"
#include "WakePipe.h"

namespace vl::host {

class JackBackend final : public IAudioBackend {
public:
    static constexpr const char* kNoServer = "no JACK server";

    // [main] A client of the running server with its two ports, not yet
    // active; null when no server runs (nothing is started; `error` is
    // kNoServer) or the server did not take the client (`error` says how).
    static std::unique_ptr<JackBackend> open(AudioEngine& engine, const WakePipe& wake, std::string connectTo,
                                             std::string& error);
    ~JackBackend() override;

    // Activates the client.
    bool start(std::string& error) override;
    // Deactivates the client; when the server has gone, waits until no
    // cycle is inside the engine.
    void stop() override;
    double sampleRate() const override { return rate; }
    int blockSize() const override { return static_cast<int>(jack_get_buffer_size(client)); }
    std::string describe() const override;
    // [any] Whether the server has shut the client down.
    bool gone() const noexcept { return serverGone.load(std::memory_order_acquire); }

    // [main] Whether the port given at open is one of this client's own:
    // connected to its own input, midi_out would feed its notes back in.
    bool targetIsOwnPort() const;
    // [main] Once active, connects midi_out to the port given at open (if
    // not yet done); `line` tells the user how it went: the connection
    // made, or why not, or that none was asked for, with the MIDI inputs
    // there are. A port that does not exist yet is looked for again by
    // retryConnection.
    void connectOutput(std::string& line);
    // [main] When a connection waits for its port and the port has
    // appeared: connects and answers true with the line for the user.
    bool retryConnection(std::string& line);
    // [main] The MIDI input ports of the other clients, as a part of a message.
    std::string otherMidiInputs() const;

private:
    JackBackend(AudioEngine& engine, const WakePipe& wake) : engine(engine), wake(wake) {}

    static int onProcess(jack_nframes_t frames, void* self) noexcept;
    static void onShutdown(void* self) noexcept;
    // [audio] One JACK cycle: the engine in parts of at most kMaxBlock
    // frames, unless the server is gone.
    void process(jack_nframes_t frames) noexcept;
    void runCycle(jack_nframes_t frames) noexcept;
    void readInput(void* inBuffer, jack_nframes_t from, jack_nframes_t count) noexcept;
    // The transport at the cycle's start.
    AudioEngine::Transport queryTransport() noexcept;
    void writeOutput(void* inBuffer, void* outBuffer, jack_nframes_t from, jack_nframes_t frames) noexcept;

    AudioEngine& engine;
    const WakePipe& wake;
    jack_client_t* client = nullptr;
    jack_port_t* midiIn = nullptr;
    jack_port_t* midiOut = nullptr;
    std::string connectTo;
    bool connectionWaiting = false;  // connectTo did not exist yet
    double rate = 48000.0;
    bool active = false;
    std::atomic<bool> serverGone{false};
    // [audio] sets while a cycle may be in the engine; [main] stop waits for it.
    std::atomic<bool> cycleInside{false};
    // Output events in offset order, as JACK takes them; sorted in place.
    std::array<int, AudioEngine::kEventCapacity> order{};
    // [audio] The input events (indices into midi_in's buffer) of the
    // current part of the cycle that pass directly, in frame order.
    static constexpr int kDirectCapacity = 1024;
    std::array<jack_nframes_t, kDirectCapacity> direct{};
    int directCount = 0;
};

}  // namespace vl::host
