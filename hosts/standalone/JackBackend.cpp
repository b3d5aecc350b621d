/*
 * Joins a running JACK server and lets its process callback drive the engine. open makes the
 * client and its ports, start activates it, and connectOutput comes after that, since JACK
 * connects only ports of active clients. In a cycle runCycle reads the transport once, then for
 * each part fills the engine's input, runs the block and writes the output; readInput leaves the
 * messages that bypass the engine in `direct` for writeOutput. The main thread and JACK's threads
 * meet in serverGone and cycleInside, from which stop learns when the engine is free.
 */
#include "JackBackend.h"

#include <fcntl.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "MidiCodec.h"

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// libjack reports on standard error, also while merely probing for a
// server and partly past its own error hooks; the host says itself what it
// found, so standard error is closed for the probe. [main] Runs before any
// other thread writes to it.
void quiet(const char*) {}

jack_client_t* openQuietly(jack_status_t& status) {
    // Flushed first, so that text still buffered from before the probe goes to the real standard
    // error and not to /dev/null.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirected only when the old descriptor was saved: without the copy it could not be put
    // back, and the host's later reports would be lost.
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    jack_client_t* client = jack_client_open("vela-blocks", JackNoStartServer, &status);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return client;
}

}  // namespace

std::unique_ptr<JackBackend> JackBackend::open(AudioEngine& engine, const WakePipe& wake, std::string connectTo,
                                               std::string& error) {
    // These hooks belong to the whole process and stay set after open, so libjack's later messages
    // are dropped too.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    // The backend owns the client from here on, so each early return below closes it through the
    // destructor.
    std::unique_ptr<JackBackend> backend(new JackBackend(engine, wake));
    jack_status_t status{};
    backend->client = openQuietly(status);
    if (backend->client == nullptr) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "the server did not take the client (status 0x%x)",
                      static_cast<unsigned>(status));
        // The caller compares this text with kNoServer to choose between settling for the clock
        // and trying again every second. Status 0x11 has the JackServerFailed bit (0x10) and gives
        // kNoServer; 0x21 lacks it and gives the detail with the number.
        error = (status & JackServerFailed) != 0 ? kNoServer : detail;
        return nullptr;
    }
    backend->connectTo = std::move(connectTo);
    backend->rate = static_cast<double>(jack_get_sample_rate(backend->client));
    backend->midiIn = jack_port_register(backend->client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    backend->midiOut = jack_port_register(backend->client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (backend->midiIn == nullptr || backend->midiOut == nullptr) {
        error = "cannot register the JACK MIDI ports";
        return nullptr;
    }
    // Both callbacks must be set before the client is activated. They keep the object's plain
    // address, which stays valid because only the unique_ptr moves, not the object.
    jack_set_process_callback(backend->client, &JackBackend::onProcess, backend.get());
    jack_on_shutdown(backend->client, &JackBackend::onShutdown, backend.get());
    return backend;
}

// Stops before closing, so that no cycle still uses this object or the engine. The client is null
// when open failed.
JackBackend::~JackBackend() {
    stop();
    if (client != nullptr) jack_client_close(client);
}

// A second call does nothing. The callback may already run before `active` is set, which is
// harmless because the audio thread does not read it.
bool JackBackend::start(std::string& error) {
    if (active) return true;
    if (jack_activate(client) != 0) {
        error = "cannot activate the JACK client";
        return false;
    }
    active = true;
    return true;
}

// Answers false while no port has that name, so connectOutput asks again once the port has
// appeared.
bool JackBackend::targetIsOwnPort() const {
    if (connectTo.empty()) return false;
    const jack_port_t* port = jack_port_by_name(client, connectTo.c_str());
    return port != nullptr && jack_port_is_mine(client, port) != 0;
}

// Clears connectionWaiting first and sets it again only for a port that does not exist. The other
// outcomes are final: retryConnection stays quiet after them.
void JackBackend::connectOutput(std::string& line) {
    connectionWaiting = false;
    if (connectTo.empty()) {
        line =
            "midi_out is not connected, so nothing is heard yet: connect it to a synthesizer with --connect "
            "SYNTH:PORT or a patchbay; " +
            otherMidiInputs();
        return;
    }
    const std::string arrow = "midi_out \u2192 " + connectTo;
    if (targetIsOwnPort()) {
        line = "not connecting " + arrow + ": that is this program's own port; " + otherMidiInputs();
        return;
    }
    const jack_port_t* port = jack_port_by_name(client, connectTo.c_str());
    if (port == nullptr) {
        connectionWaiting = true;
        const char* what = connectTo.find(':') == std::string::npos
                               ? ": a port is named CLIENT:PORT"
                               : ": no such port (yet; connecting when it appears)";
        line = "cannot connect " + arrow + what + "; " + otherMidiInputs();
        return;
    }
    const bool midiInput = (jack_port_flags(port) & JackPortIsInput) != 0 &&
                           std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) == 0;
    if (!midiInput) {
        line = "cannot connect " + arrow + ": not a MIDI input port; " + otherMidiInputs();
        return;
    }
    // EEXIST means the two ports are connected already, by a patchbay for example, and counts as
    // success.
    const int result = jack_connect(client, jack_port_name(midiOut), connectTo.c_str());
    line = result == 0 || result == EEXIST ? arrow : "cannot connect " + arrow + ": the server refused";
}

// Leaves `line` alone when it answers false. Should the port vanish again before connectOutput
// looks it up, the wait resumes and the line says so.
bool JackBackend::retryConnection(std::string& line) {
    if (!connectionWaiting || jack_port_by_name(client, connectTo.c_str()) == nullptr) return false;
    connectOutput(line);
    return true;
}

std::string JackBackend::otherMidiInputs() const {
    // The result is null when no port matches; otherwise the array is the caller's to release with
    // jack_free. This client's own midi_in matches as well and is skipped in the loop.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    std::string list;
    for (const char** p = ports; p != nullptr && *p != nullptr; ++p) {
        const jack_port_t* port = jack_port_by_name(client, *p);
        if (port != nullptr && jack_port_is_mine(client, port) != 0) continue;
        list += (list.empty() ? "" : ", ") + std::string(*p);
    }
    if (ports != nullptr) jack_free(ports);
    return list.empty() ? "there are no MIDI input ports" : "the MIDI input ports are: " + list;
}

void JackBackend::stop() {
    // Makes repeated calls harmless: the host may stop a backend that the destructor then stops
    // again.
    if (!active) return;
    active = false;
    // A client the server has shut down is inactive already, but libjack
    // may have told so while a cycle was still inside the engine: whoever
    // drives the engine next waits for that cycle to leave. A cycle that
    // comes later sees the server gone and leaves the engine alone.
    if (!gone()) {
        jack_deactivate(client);
        return;
    }
    while (cycleInside.load(std::memory_order_seq_cst)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Asks for the client's actual name, since the server may have changed it to keep names unique
// when a second instance runs.
std::string JackBackend::describe() const {
    return std::string("JACK client '") + jack_get_client_name(client) + "' (" +
           std::to_string(static_cast<int>(rate)) + " Hz, " + std::to_string(blockSize()) +
           " frames), MIDI on midi_in and midi_out";
}

int JackBackend::onProcess(jack_nframes_t frames, void* self) noexcept {
    static_cast<JackBackend*>(self)->process(frames);
    // Zero keeps the client in the graph; JACK takes any other value as a failure of the client.
    return 0;
}

void JackBackend::onShutdown(void* self) noexcept {
    auto* backend = static_cast<JackBackend*>(self);
    // Stored before the post, so that when the main thread wakes, stop finds the server gone and
    // waits for the cycle instead of deactivating the client.
    backend->serverGone.store(true, std::memory_order_seq_cst);
    backend->wake.post(WakePipe::kJackGone);
}

void JackBackend::process(jack_nframes_t frames) noexcept {
    // Inside first, then the look at the server, both sequentially
    // consistent with the shutdown's store and stop's wait: either this
    // cycle sees the server gone, or stop sees the cycle inside.
    cycleInside.store(true, std::memory_order_seq_cst);
    if (!serverGone.load(std::memory_order_seq_cst)) runCycle(frames);
    cycleInside.store(false, std::memory_order_release);
}

void JackBackend::runCycle(jack_nframes_t frames) noexcept {
    void* inBuffer = jack_port_get_buffer(midiIn, frames);
    void* outBuffer = jack_port_get_buffer(midiOut, frames);
    // JACK wants the buffer cleared before a cycle's first write. Once per cycle, not per part, or
    // a later part would erase the events of the earlier ones.
    jack_midi_clear_buffer(outBuffer);
    const AudioEngine::Transport start = queryTransport();
    for (jack_nframes_t from = 0; from < frames; from += AudioEngine::kMaxBlock) {
        const jack_nframes_t left = frames - from;
        const jack_nframes_t count = left < AudioEngine::kMaxBlock ? left : AudioEngine::kMaxBlock;
        readInput(inBuffer, from, count);
        // A cycle longer than one block: the later parts further on.
        AudioEngine::Transport part = start;
        // A stopped transport stands still for the whole cycle. When rolling at 48000 Hz and 120
        // BPM, a part that starts at frame 1024 begins 1024 / 48000 * 120 / 60 = 0.043 beats
        // later.
        if (part.rolling && from > 0) {
            part.frame += from;
            if (part.musical) part.beats += static_cast<double>(from) / rate * part.tempo / 60.0;
        }
        engine.processBlock(static_cast<int32>(count), part);
        writeOutput(inBuffer, outBuffer, from, count);
    }
}

AudioEngine::Transport JackBackend::queryTransport() noexcept {
    jack_position_t position{};
    const jack_transport_state_t state = jack_transport_query(client, &position);
    AudioEngine::Transport t;
    t.rolling = state == JackTransportRolling;
    t.frame = position.frame;
    // A timebase master may fill these fields with anything, so the divisors and the 1-based bar
    // and beat are checked before use.
    const bool bbt = (position.valid & JackPositionBBT) != 0 && position.bar >= 1 && position.beat >= 1 &&
                     position.beats_per_bar > 0.0f && position.beat_type > 0.0f && position.ticks_per_beat > 0.0 &&
                     position.beats_per_minute > 0.0 && std::isfinite(position.beats_per_minute);
    if (bbt) {
        // BBT counts beats of the bar's beat type; the plug-in counts quarter notes.
        const double quarters = 4.0 / position.beat_type;
        // In 6/8 at 120 BPM, bar 2, beat 4, tick 0 gives 1 * 6 + 3 = 9 eighths; with quarters =
        // 0.5 that is beat 4.5 at a tempo of 60.
        const double beats = static_cast<double>(position.bar - 1) * position.beats_per_bar + (position.beat - 1) +
                             position.tick / position.ticks_per_beat;
        t.musical = true;
        t.beats = beats * quarters;
        t.tempo = position.beats_per_minute * quarters;
        t.barBeats = static_cast<std::int32_t>(position.beats_per_bar);
        t.beatType = static_cast<std::int32_t>(position.beat_type);
    }
    return t;
}

// Goes through the whole cycle's buffer for each part and keeps the messages in [from, from +
// count), so each lands in exactly one part. With from = 1024, a message at frame 1500 gets offset
// 476.
void JackBackend::readInput(void* inBuffer, jack_nframes_t from, jack_nframes_t count) noexcept {
    HostEventList& input = engine.input();
    HostParameterChanges& changes = engine.parameters();
    input.clear();
    changes.clear();
    directCount = 0;
    const jack_nframes_t n = jack_midi_get_event_count(inBuffer);
    for (jack_nframes_t i = 0; i < n; ++i) {
        jack_midi_event_t midi{};
        if (jack_midi_event_get(&midi, inBuffer, i) != 0 || midi.size == 0) continue;
        if (midi.time < from || midi.time >= from + count) continue;
        const auto offset = static_cast<int32>(midi.time - from);
        Event e{};
        MidiController c{};
        if (MidiCodec::toEvent(midi.buffer, midi.size, offset, e)) {
            input.addEvent(e);
        } else if (MidiCodec::toController(midi.buffer, midi.size, c) &&
                   engine.controllers().find(c.channel, c.control) != kNoParamId) {
            changes.add(engine.controllers().find(c.channel, c.control), offset, c.normalized);
        } else if (MidiCodec::isMessage(midi.buffer, midi.size) && directCount < kDirectCapacity) {
            direct[static_cast<std::size_t>(directCount++)] = i;
        }
    }
}

// JACK refuses an event earlier than the last one written, so the plug-in's events are sorted by
// offset and merged with the direct messages. Sorting indices in `order` avoids allocating on the
// audio thread.
void JackBackend::writeOutput(void* inBuffer, void* outBuffer, jack_nframes_t from, jack_nframes_t frames) noexcept {
    const auto& events = engine.output();
    const int n = static_cast<int>(events.size() < order.size() ? events.size() : order.size());
    auto offsetOf = [&](int i) {
        const int32 offset = events[static_cast<std::size_t>(i)].sampleOffset;
        // Offsets outside the part move to its nearest frame: with 256 frames, -3 becomes 0 and
        // 300 becomes 255.
        return offset < 0 ? 0 : offset >= static_cast<int32>(frames) ? static_cast<int32>(frames) - 1 : offset;
    };
    // Insertion sort keeps events of equal offset in the plug-in's order.
    for (int i = 0; i < n; ++i) {
        // Offsets 5, 0, 5 end as the order 1, 0, 2.
        int j = i;
        const int offset = offsetOf(i);
        while (j > 0 && offsetOf(order[static_cast<std::size_t>(j - 1)]) > offset) {
            order[static_cast<std::size_t>(j)] = order[static_cast<std::size_t>(j - 1)];
            --j;
        }
        order[static_cast<std::size_t>(j)] = i;
    }
    // The direct messages join at their frames, after the plug-in's events
    // of the same frame (a bank select through the plug-in, then the
    // program change).
    int next = 0;
    auto writeDirectUntil = [&](jack_nframes_t frame) {
        for (; next < directCount; ++next) {
            jack_midi_event_t midi{};
            if (jack_midi_event_get(&midi, inBuffer, direct[static_cast<std::size_t>(next)]) != 0) continue;
            // Strictly before `frame`: with a direct message and an event both at 10, the message
            // waits for the next call. Its time already counts from the cycle's start, so `from`
            // is not added.
            if (midi.time >= frame) return;
            jack_midi_event_write(outBuffer, midi.time, midi.buffer, midi.size);
        }
    };
    for (int k = 0; k < n; ++k) {
        const int i = order[static_cast<std::size_t>(k)];
        const jack_nframes_t at = from + static_cast<jack_nframes_t>(offsetOf(i));
        writeDirectUntil(at);
        std::uint8_t bytes[3];
        if (const std::size_t size = MidiCodec::toMidi(events[static_cast<std::size_t>(i)], bytes); size > 0)
            jack_midi_event_write(outBuffer, at, bytes, size);
    }
    // Writes what follows the last event, leaving nothing over when readInput starts the next
    // part.
    writeDirectUntil(from + frames);
}

}  // namespace vl::host
