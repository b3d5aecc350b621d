// Sends the changes of the plug-in's MIDI parameters on as MIDI
// controllers: each point of each queue becomes a LegacyMIDICCOutEvent at
// the point's offset, with the controller, channel and value restored.
//
// A value equal to the one the receiver holds is not sent again (see
// MidiControlParameter::repeats); a first half of a 14-bit pair and Reset
// All Controllers make the receiver forget values, which then go out again.
//
// Points are merged across the queues by offset (one cursor per queue, its
// key in a heap, or in a ring for the usual few), so a block with thousands
// of changes costs what its points cost and leaves in time order. The
// pass-through of input events asks for the controllers due up to each
// event's offset, so the output stays in order with the rest.
//
// A block's first kMaxQueues queues of MIDI parameters are taken: a song's
// opening sets some fifteen controllers on each of the 16 channels (reset,
// bank select in two halves, volume, pan, expression, two effect sends,
// modulation, sustain, the pitch bend's range through the four parameter
// number and data entry controllers, the bend itself), 240 queues in one
// block. The cursors and keys for them are all the merge keeps, 24 bytes a
// queue, so an instance stays small.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

#include "../vst3/vst/IEventList.h"
#include "../vst3/vst/IParameterChanges.h"
#include "MidiControlParameters.h"

namespace vl {

class MidiControlOutput {
public:
    // Points read from one queue in one block at the most: a host that
    // claims more cannot keep the audio thread busy with them.
    static constexpr Steinberg::int32 kMaxPointsPerQueue = UINT16_MAX;
    // Queues of MIDI parameters taken from one block at the most.
    static constexpr int kMaxQueues = 256;

    // [main] From the next block on every value is unseen again (a new
    // activation); called while the host does not process.
    void restart() noexcept { restartPending.store(true, std::memory_order_release); }

    // [audio] Starts a block; its queues of MIDI parameters come through
    // take(), after beginChanges().
    void begin() noexcept {
        keyCount = 0;
        if (restartPending.load(std::memory_order_relaxed)) takeRestart();
    }
    // [audio] Before the first take() of a block of `numSamples`.
    void beginChanges(Steinberg::int32 numSamples) noexcept {
        taken = 0;
        ringHead = 0;
        lastOffset = numSamples > 0 ? numSamples - 1 : 0;
    }
    // [audio] Takes the block's queue of parameter `id` if the parameter is
    // a MIDI parameter (true); past the kMaxQueues-th such queue, further
    // ones are left out.
    bool take(Steinberg::Vst::IParamValueQueue& queue, Steinberg::Vst::ParamID id) noexcept {
        const MidiControlParameter* param = MidiControlParameters::find(id);
        if (param == nullptr) return false;
        if (!full()) takeQueue(queue, *param);
        return true;
    }
    // [audio] Whether this block's queues of MIDI parameters are all taken.
    bool full() const noexcept { return taken == kMaxQueues; }
    // [audio] Emits the taken points with offsets up to `offset`, in offset
    // order (points of one offset in the order of their queues, the second
    // halves of 14-bit pairs last).
    void emitUntil(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept {
        if (keyCount > 0) emitDue(out, offset);
    }
    // [audio] Whether points taken in this block wait to be emitted.
    bool pending() const noexcept { return keyCount > 0; }
    // [audio] Emits all points not yet emitted.
    void emitRest(Steinberg::Vst::IEventList& out) noexcept {
        emitUntil(out, std::numeric_limits<Steinberg::int32>::max());
    }

private:
    // A queue being read, with the MIDI value of the point it holds; the
    // point's offset is in the cursor's key.
    struct Cursor {
        Steinberg::Vst::IParamValueQueue* queue;
        std::uint16_t next;   // the queue's next point
        std::uint16_t count;  // at most kMaxPointsPerQueue
        std::uint16_t param;  // the parameter's index in MidiControlParameters
        std::uint16_t value;
    };
    static_assert(sizeof(Cursor) == 16);
    // A cursor's key: its point's offset above its rank, so that one integer
    // compare orders by offset and, at one offset, by queue; the second
    // halves of 14-bit pairs (32-63) after the rest, since the first half
    // makes the receiver take its second half as 0. The lowest bits are the
    // cursor's index.
    static std::uint64_t keyOf(Steinberg::int32 offset, std::uint32_t rank) noexcept {
        return static_cast<std::uint64_t>(offset) << 32 | rank;
    }
    static std::uint32_t rankOf(const MidiControlParameter& p, int index) noexcept {
        const bool secondHalf = p.control >= 32 && p.control < 64;
        return (secondHalf ? 0x80000000u : 0u) | static_cast<std::uint32_t>(index);
    }
    // No key: offsets are never negative, so no key has its top bit set.
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
    static Steinberg::int32 offsetOf(std::uint64_t key) noexcept { return static_cast<Steinberg::int32>(key >> 32); }
    static std::size_t indexOf(std::uint64_t key) noexcept { return key & 0x7FFFFFFFu; }

    void takeRestart() noexcept;
    void takeQueue(Steinberg::Vst::IParamValueQueue& queue, const MidiControlParameter& param) noexcept;
    void emitDue(Steinberg::Vst::IEventList& out, Steinberg::int32 offset) noexcept;
    // Loads the cursor's next point that stands for a MIDI value into it,
    // and the point's offset into `key`; false when none is left.
    bool advance(Cursor& c, std::uint64_t& key) const noexcept;
    // Reads the cursor's next point, which is there; true when it stands
    // for a MIDI value.
    bool readPoint(Cursor& c, std::uint64_t& key) const noexcept;
    // The key past the cursor's points that carry no value, or kNoKey; the
    // key goes in and out by value, so that the usual path keeps it in a
    // register.
    [[gnu::noinline]] std::uint64_t skipToValue(Cursor& c, std::uint64_t key) const noexcept;
    void emit(Steinberg::Vst::IEventList& out, const Cursor& c, Steinberg::int32 offset) noexcept;
    // Keeps what the receiver holds after the cursor's point was sent.
    void remember(const Cursor& c) noexcept;
    // Emits the point of the key's cursor and moves the key on to the
    // cursor's next point; false when its queue is done.
    bool emitNext(Steinberg::Vst::IEventList& out, std::uint64_t& key) noexcept;
    // Moves the key at `at` down to its place in the heap.
    void siftDown(int at) noexcept;
    // Puts the keys in offset order into the ring.
    void formRing() noexcept;
    // Adds a key while the block's queues are taken: up to kRing keys in
    // order from the first entry (a ring whose head is 0), more as a heap,
    // which the sorted first ones already are.
    void push(std::uint64_t key) noexcept;

    std::array<Cursor, kMaxQueues> cursors{};
    // The keys of the cursors with a point left. More than kRing of them are
    // a min-heap; up to kRing, the first kRing entries are a ring in offset
    // order, whose earliest key is at ringHead. Where the queues take turns,
    // as a host's lanes do, a cursor's next key goes behind all others: one
    // compare in the ring, where the heap would sift it down.
    static constexpr int kRing = 8;  // a power of two
    std::array<std::uint64_t, kMaxQueues> keys{};
    int keyCount = 0;
    int ringHead = 0;
    int taken = 0;  // cursors of this block
    Steinberg::int32 lastOffset = 0;
    // [audio] Per parameter, what the receiver holds from what was sent in
    // this activation: the value's lower 7 bits (kUnknown: nothing known, the
    // next value goes out), and for the pitch bend of each channel the upper 7.
    static constexpr std::uint8_t kUnknown = 0x80;
    std::array<std::uint8_t, MidiControlParameters::kCount> lastSent{};
    std::array<std::uint8_t, MidiControlParameters::kChannels> lastBendMsb{};
    std::atomic<bool> restartPending{true};
};

}  // namespace vl
