/*
 * Takes events off a ring on a polling thread and writes the printable ones as text. start
 * launches the thread, which alternates drain with a short sleep; stop ends it and drains once
 * more on the calling thread. The ring and the stream are only referred to, so both must outlive
 * the printer.
 */
#include "EventPrinter.h"

#include <chrono>

#include "vst3/vst/IMidiMapping.h"

namespace vl::host {

using Steinberg::Vst::Event;

EventPrinter::EventPrinter(AudioEngine::PrintRing& r, std::FILE* o) : ring(r), out(o) {}

EventPrinter::~EventPrinter() { stop(); }

void EventPrinter::start() {
    // A second start while the thread runs does nothing; assigning over a joinable std::thread
    // would terminate the program.
    if (running.exchange(true)) return;
    thread = std::thread([this] {
        while (running.load(std::memory_order_acquire)) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

void EventPrinter::stop() {
    running.store(false, std::memory_order_release);
    if (thread.joinable()) thread.join();
    // Only after the join, so that the two threads do not pop at the same time; it picks up events
    // pushed since the thread's last pass.
    drain();
}

std::size_t EventPrinter::format(const Event& e, char* buffer, std::size_t size) noexcept {
    int n = 0;
    switch (e.type) {
        case Event::kNoteOnEvent:
            n = std::snprintf(buffer, size, "note-on ch=%d pitch=%d vel=%.2f id=%d", e.noteOn.channel, e.noteOn.pitch,
                              static_cast<double>(e.noteOn.velocity), e.noteOn.noteId);
            break;
        case Event::kNoteOffEvent:
            n = std::snprintf(buffer, size, "note-off ch=%d pitch=%d vel=%.2f id=%d", e.noteOff.channel,
                              e.noteOff.pitch, static_cast<double>(e.noteOff.velocity), e.noteOff.noteId);
            break;
        case Event::kPolyPressureEvent:
            n = std::snprintf(buffer, size, "poly-pressure ch=%d pitch=%d pressure=%.2f id=%d", e.polyPressure.channel,
                              e.polyPressure.pitch, static_cast<double>(e.polyPressure.pressure),
                              e.polyPressure.noteId);
            break;
        case Event::kLegacyMIDICCOutEvent: {
            // Numbers from 128 up are VST 3's codes for messages that are not controllers. A pitch
            // bend joins two 7-bit halves, low one first: value 0 and value2 64 give 64 << 7 =
            // 8192, the centre.
            const auto& cc = e.midiCCOut;
            if (cc.controlNumber < 128)
                n = std::snprintf(buffer, size, "control ch=%d cc=%d value=%d", cc.channel, cc.controlNumber, cc.value);
            else if (cc.controlNumber == Steinberg::Vst::kAfterTouch)
                n = std::snprintf(buffer, size, "channel-pressure ch=%d value=%d", cc.channel, cc.value);
            else if (cc.controlNumber == Steinberg::Vst::kPitchBend)
                n = std::snprintf(buffer, size, "pitch-bend ch=%d value=%d", cc.channel, cc.value | cc.value2 << 7);
            else
                n = std::snprintf(buffer, size, "controller ch=%d number=%d value=%d value2=%d", cc.channel,
                                  cc.controlNumber, cc.value, cc.value2);
            break;
        }
        default:
            return 0;
    }
    // snprintf returns the length the whole line needed, so a line that would be cut short is
    // dropped. With drain's 128-byte buffer n is at most 127, which leaves room for the newline in
    // place of the terminating zero.
    return n > 0 && static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : 0;
}

void EventPrinter::drain() noexcept {
    Event e{};
    bool wrote = false;
    char line[128];
    while (ring.pop(e)) {
        if (const std::size_t n = format(e, line, sizeof line); n > 0) {
            line[n] = '\n';
            std::fwrite(line, 1, n + 1, out);
            wrote = true;
        }
    }
    // One flush for the whole batch, and none when nothing was written.
    if (wrote) std::fflush(out);
}

}  // namespace vl::host
