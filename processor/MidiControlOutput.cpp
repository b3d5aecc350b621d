#include "MidiControlOutput.h"

#include <algorithm>
#include <cstddef>

#include "../vst3/vst/Event.h"
#include "EventStores.h"
#include "QueuePoints.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The channel mode message that returns a channel's controllers to their reset values.
constexpr int kResetAllControllers = 121;

static_assert(offsetof(Event, midiCCOut) == 24);

// Makes `e` a controller event at `offset` (bus 0, no position, no flags) in
// whole 16-byte stores; the union past the message is left as it is.
inline void setControllerEvent(Event& e, int32 offset, std::uint32_t message) noexcept {
    writeEventHead(e, offset, Event::kLegacyMIDICCOutEvent, message);
}

}  // namespace

// The heap is a binary min-heap: the children of entry i are 2i + 1 and 2i + 2.
void MidiControlOutput::siftDown(int at) noexcept {
    const std::uint64_t key = keys[static_cast<std::size_t>(at)];
    for (int child = 2 * at + 1; child < keyCount; child = 2 * at + 1) {
        if (child + 1 < keyCount && keys[static_cast<std::size_t>(child + 1)] < keys[static_cast<std::size_t>(child)])
            ++child;
        if (key <= keys[static_cast<std::size_t>(child)]) break;
        keys[static_cast<std::size_t>(at)] = keys[static_cast<std::size_t>(child)];
        at = child;
    }
    keys[static_cast<std::size_t>(at)] = key;
}

// An insertion sort: the keys mostly come in order already.
void MidiControlOutput::formRing() noexcept {
    for (int i = 1; i < keyCount; ++i) {
        const std::uint64_t key = keys[static_cast<std::size_t>(i)];
        int at = i;
        for (; at > 0 && key < keys[static_cast<std::size_t>(at - 1)]; --at)
            keys[static_cast<std::size_t>(at)] = keys[static_cast<std::size_t>(at - 1)];
        keys[static_cast<std::size_t>(at)] = key;
    }
    ringHead = 0;
}

// The flag is read plainly first (in begin): the exchange, a locked
// instruction, runs once per activation.
void MidiControlOutput::takeRestart() noexcept {
    if (restartPending.exchange(false, std::memory_order_acquire)) lastSent.fill(kUnknown);
}

void MidiControlOutput::push(std::uint64_t key) noexcept {
    int at = keyCount++;
    if (at < kRing) {
        for (; at > 0 && key < keys[static_cast<std::size_t>(at - 1)]; --at)
            keys[static_cast<std::size_t>(at)] = keys[static_cast<std::size_t>(at - 1)];
    } else {
        for (int parent = (at - 1) / 2; at > 0 && key < keys[static_cast<std::size_t>(parent)]; parent = (at - 1) / 2) {
            keys[static_cast<std::size_t>(at)] = keys[static_cast<std::size_t>(parent)];
            at = parent;
        }
    }
    keys[static_cast<std::size_t>(at)] = key;
}

void MidiControlOutput::takeQueue(IParamValueQueue& queue, const MidiControlParameter& param) noexcept {
    Cursor& c = cursors[static_cast<std::size_t>(taken)];
    c = Cursor{&queue, 0, static_cast<std::uint16_t>(readableQueuePoints(queue)), param.index, 0};
    std::uint64_t key = keyOf(0, rankOf(param, taken++));
    if (advance(c, key)) push(key);
}

// A point read moves the key on to its offset; one that stands for no MIDI
// value (out of range, or the default a host re-sends) is passed over, its
// offset still holding back the next.
inline bool MidiControlOutput::readPoint(Cursor& c, std::uint64_t& key) const noexcept {
    int32 offset = offsetOf(key);
    ParamValue normalized = 0.0;
    if (!readQueuePoint(*c.queue, c.next++, lastOffset, offset, normalized)) return false;
    key = keyOf(offset, static_cast<std::uint32_t>(key));
    const MidiControlParameter& p = MidiControlParameters::at(c.param);
    if (!MidiControlParameters::carriesValue(p, normalized)) [[unlikely]]
        return false;
    c.value = static_cast<std::uint16_t>(MidiControlParameters::nearestMidi(p, normalized));
    return true;
}

// The usual point is read inline; the loop past points passed over and the
// end of the queue stay out of the way.
inline bool MidiControlOutput::advance(Cursor& c, std::uint64_t& key) const noexcept {
    if (c.next < c.count && readPoint(c, key)) [[likely]]
        return true;
    key = skipToValue(c, key);
    return key != kNoKey;
}

std::uint64_t MidiControlOutput::skipToValue(Cursor& c, std::uint64_t key) const noexcept {
    while (c.next < c.count)
        if (readPoint(c, key)) return key;
    return kNoKey;
}

inline void MidiControlOutput::emit(IEventList& out, const Cursor& c, int32 offset) noexcept {
    const MidiControlParameter& p = MidiControlParameters::at(c.param);
    const auto lsb = static_cast<std::uint8_t>(c.value & 0x7F);
    const auto msb = static_cast<std::uint8_t>(c.value >> 7);  // 0 but for pitch bends
    if (!p.repeats && lastSent[c.param] == lsb && (p.control != kPitchBend || lastBendMsb[p.channel] == msb)) return;
    // The bytes of the message as the event holds them: control, channel, lsb, msb.
    const std::uint32_t message = (p.control | p.channel << 8 | lsb << 16 | msb << 24);
    Event e;
    setControllerEvent(e, offset, message);
    // A controller the list refused was not sent: the same value may go next time.
    if (out.addEvent(e) == kResultOk) [[likely]]
        remember(c);
}

// What the receiver no longer holds goes out again, whatever its value: a
// first half (0-31) resets its second half (32-63) to 0, and Reset All
// Controllers resets the channel's controllers.
inline void MidiControlOutput::remember(const Cursor& c) noexcept {
    const MidiControlParameter& p = MidiControlParameters::at(c.param);
    lastSent[c.param] = static_cast<std::uint8_t>(c.value & 0x7F);
    if (p.control < 32) {
        lastSent[c.param + 32u] = kUnknown;
    } else if (p.control == kPitchBend) {
        lastBendMsb[p.channel] = static_cast<std::uint8_t>(c.value >> 7);
    } else if (p.control == kResetAllControllers) {
        const auto first = lastSent.begin() + p.channel * MidiControlParameters::kControls;
        std::fill(first, first + MidiControlParameters::kControls, kUnknown);
    }
}

inline bool MidiControlOutput::emitNext(IEventList& out, std::uint64_t& key) noexcept {
    Cursor& c = cursors[indexOf(key)];
    emit(out, c, offsetOf(key));
    return advance(c, key);
}

// The earliest key's cursor emits its point and takes its queue's next one,
// or leaves when its queue is done.
void MidiControlOutput::emitDue(IEventList& out, int32 offset) noexcept {
    const std::uint64_t limit = keyOf(offset < 0 ? 0 : offset, 0xFFFFFFFFu);
    while (keyCount > kRing && keys[0] <= limit) {
        if (!emitNext(out, keys[0])) {
            keys[0] = keys[static_cast<std::size_t>(--keyCount)];
            if (keyCount == kRing) {
                formRing();
                break;
            }
        }
        siftDown(0);
    }
    if (keyCount > kRing) return;
    // Locals, so that the calls out to the host leave them in registers.
    int head = ringHead;
    int count = keyCount;
    auto ring = [&](int i) -> std::uint64_t& { return keys[static_cast<std::size_t>((head + i) & (kRing - 1))]; };
    while (count > 0 && ring(0) <= limit) {
        std::uint64_t key = ring(0);
        if (!emitNext(out, key)) {
            head = (head + 1) & (kRing - 1);
            --count;
            continue;
        }
        if (key > ring(count - 1)) {
            // Behind all others: the usual step, where the queues take turns.
            ring(count) = key;
            head = (head + 1) & (kRing - 1);
        } else if (count == 1 || key < ring(1)) {
            ring(0) = key;  // still the earliest
        } else {
            head = (head + 1) & (kRing - 1);
            int at = count - 1;
            for (; key < ring(at - 1); --at) ring(at) = ring(at - 1);
            ring(at) = key;
        }
    }
    ringHead = head;
    keyCount = count;
}

}  // namespace vl
