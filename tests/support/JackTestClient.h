// The test's own JACK client: a MIDI output that plays messages into the
// host's midi_in and a MIDI input that records what arrives from its
// midi_out, with the frame at which each message arrived.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace vl::test {

struct MidiMessage {
    std::vector<std::uint8_t> bytes;
    std::uint32_t offset = 0;                         // frames into the block
    std::uint64_t frame = 0;                          // absolute frame (received messages)
    std::chrono::steady_clock::time_point arrived{};  // when this client's cycle saw it

    bool operator==(const MidiMessage& o) const { return bytes == o.bytes && offset == o.offset; }
};

inline std::ostream& operator<<(std::ostream& os, const MidiMessage& m) {
    os << "[";
    for (auto b : m.bytes) os << " " << std::hex << int(b) << std::dec;
    return os << " @" << m.offset << "]";
}

class JackTestClient {
public:
    // Opens a client on the named server (empty: the default server); the
    // client is null when no server runs.
    JackTestClient(const std::string& name, const std::string& server = {}) {
        jack_status_t status{};
        client = server.empty()
                     ? jack_client_open(name.c_str(), JackNoStartServer, &status)
                     : jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                        &status, server.c_str());
        if (client == nullptr) return;
        in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, &JackTestClient::onProcess, this);
        jack_on_shutdown(
            client, [](void* self) { static_cast<JackTestClient*>(self)->serverGone = true; }, this);
        jack_activate(client);
    }
    ~JackTestClient() {
        if (client != nullptr && !serverGone) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
    JackTestClient(const JackTestClient&) = delete;
    JackTestClient& operator=(const JackTestClient&) = delete;

    bool ok() const { return client != nullptr && in != nullptr && out != nullptr; }
    std::string inPort() const { return jack_port_name(in); }
    std::string outPort() const { return jack_port_name(out); }
    jack_nframes_t bufferSize() const { return jack_get_buffer_size(client); }
    bool connect(const std::string& from, const std::string& to) {
        return jack_connect(client, from.c_str(), to.c_str()) == 0;
    }
    // Waits until a port of that name exists.
    bool waitForPort(const std::string& name, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (jack_port_by_name(client, name.c_str()) == nullptr) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Waits until this client's input hears the port of that name (another
    // client's connection, made on its own time).
    bool waitForConnectionFrom(const std::string& name, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (jack_port_connected_to(in, name.c_str()) == 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Plays the messages in one later block, each at its offset.
    void sendInOneBlock(const std::vector<MidiMessage>& messages) {
        std::lock_guard lock(mutex);
        outgoing.push_back(messages);
    }
    std::vector<MidiMessage> received() {
        std::lock_guard lock(mutex);
        return incoming;
    }
    // What has been played so far, each with the absolute frame it was played at.
    std::vector<MidiMessage> sent() {
        std::lock_guard lock(mutex);
        return played;
    }
    // The server's transport, as any transport control moves it.
    void locate(jack_nframes_t frame) { jack_transport_locate(client, frame); }
    void startTransport() { jack_transport_start(client); }
    void stopTransport() { jack_transport_stop(client); }
    bool transportRolling() { return jack_transport_query(client, nullptr) == JackTransportRolling; }
    // Becomes the timebase master: bar, beat and tick counted from frame 0
    // at `bpm` beats of type `beatType` a minute, `beatsPerBar` to the bar.
    bool becomeTimebaseMaster(double bpm, float beatsPerBar, float beatType) {
        masterBpm = bpm;
        masterBeatsPerBar = beatsPerBar;
        masterBeatType = beatType;
        return jack_set_timebase_callback(client, 0, &JackTestClient::onTimebase, this) == 0;
    }
    // Waits until at least `count` messages have arrived.
    bool waitForMessages(std::size_t count, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (received().size() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    static void onTimebase(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* arg) {
        const auto* self = static_cast<JackTestClient*>(arg);
        const double beats = static_cast<double>(pos->frame) / pos->frame_rate * self->masterBpm / 60.0;
        const double bars = std::floor(beats / self->masterBeatsPerBar);
        const double inBar = beats - bars * self->masterBeatsPerBar;
        pos->valid = JackPositionBBT;
        pos->bar = static_cast<int32_t>(bars) + 1;
        pos->beat = static_cast<int32_t>(inBar) + 1;
        pos->ticks_per_beat = 1920.0;
        pos->tick = static_cast<int32_t>((inBar - std::floor(inBar)) * pos->ticks_per_beat);
        pos->bar_start_tick = bars * self->masterBeatsPerBar * pos->ticks_per_beat;
        pos->beats_per_bar = self->masterBeatsPerBar;
        pos->beat_type = self->masterBeatType;
        pos->beats_per_minute = self->masterBpm;
    }
    static int onProcess(jack_nframes_t frames, void* self) {
        static_cast<JackTestClient*>(self)->process(frames);
        return 0;
    }
    // Test code: a lock that the test thread holds only briefly. A cycle's
    // input buffer is gone after the cycle, so what arrives is first kept
    // on this thread's side and handed over in the first cycle that gets
    // the lock; one that finds it taken sends nothing and sends later.
    void process(jack_nframes_t frames) {
        void* outBuffer = jack_port_get_buffer(out, frames);
        void* inBuffer = jack_port_get_buffer(in, frames);
        jack_midi_clear_buffer(outBuffer);
        const std::uint64_t start = jack_last_frame_time(client);
        const auto now = std::chrono::steady_clock::now();
        const jack_nframes_t n = jack_midi_get_event_count(inBuffer);
        for (jack_nframes_t i = 0; i < n; ++i) {
            jack_midi_event_t e{};
            if (jack_midi_event_get(&e, inBuffer, i) == 0)
                arriving.push_back(
                    {std::vector<std::uint8_t>(e.buffer, e.buffer + e.size), e.time, start + e.time, now});
        }
        std::unique_lock lock(mutex, std::try_to_lock);
        if (!lock.owns_lock()) return;
        incoming.insert(incoming.end(), arriving.begin(), arriving.end());
        arriving.clear();
        if (!outgoing.empty()) {
            for (const MidiMessage& m : outgoing.front()) {
                jack_midi_event_write(outBuffer, m.offset, m.bytes.data(), m.bytes.size());
                played.push_back({m.bytes, m.offset, start + m.offset, now});
            }
            outgoing.pop_front();
        }
    }

    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    std::atomic<bool> serverGone{false};
    double masterBpm = 120.0;
    float masterBeatsPerBar = 4.0f;
    float masterBeatType = 4.0f;
    std::mutex mutex;
    std::deque<std::vector<MidiMessage>> outgoing;
    std::vector<MidiMessage> incoming;
    std::vector<MidiMessage> played;
    std::vector<MidiMessage> arriving;  // the process thread's alone
};

}  // namespace vl::test
