// Writes the processor's output parameters into a block's
// outputParameterChanges: a value goes out when it changes, at the offset
// of the change; one the host's list cannot take (or a block without a
// list) goes at the start of the next block that has one.
//
// [audio] Everything but construction and resend; nothing allocates,
// locks or throws.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "../vst3/vst/IParameterChanges.h"
#include "OutputParameters.h"

namespace vl {

template <std::size_t N>
class OutputParameterWriter {
public:
    explicit OutputParameterWriter(const std::array<OutputParameter, N>& parameterList) noexcept
        : parameters(parameterList) {}

    // [any] From the next block on every value goes out again (a new
    // activation: the host may have forgotten what it handed on).
    void resend() noexcept { resendRequests.fetch_add(1, std::memory_order_acq_rel); }

    // At the start of a block: where its points go (null: none can), and
    // the values still owed, at offset 0.
    // Inline for the usual block, which owes nothing.
    void begin(Steinberg::Vst::IParameterChanges* changes) noexcept {
        out = changes;
        queued = 0;
        const std::uint32_t requests = resendRequests.load(std::memory_order_acquire);
        if (requests != resendsDone) {
            resendsDone = requests;
            owed = kAll;
        }
        if (owed != 0) writeOwed();
    }

    // The value of parameter `slot` from `offset` of this block on.
    void set(std::size_t slot, std::uint32_t plain, Steinberg::int32 offset) noexcept {
        if (slot >= N || (plain == values[slot] && (owed & bitOf(slot)) == 0)) return;
        values[slot] = plain;
        owed |= bitOf(slot);
        write(slot, offset);
    }

    std::uint32_t value(std::size_t slot) const noexcept { return slot < N ? values[slot] : 0; }

private:
    static_assert(N <= 32);
    static constexpr std::uint32_t kAll = N == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << N) - 1;
    static constexpr std::uint32_t bitOf(std::size_t slot) noexcept { return std::uint32_t{1} << slot; }

    void writeOwed() noexcept {
        for (std::uint32_t bits = owed; bits != 0; bits &= bits - 1)
            write(static_cast<std::size_t>(std::countr_zero(bits)), 0);
    }
    void write(std::size_t slot, Steinberg::int32 offset) noexcept {
        if (out == nullptr) return;
        if ((queued & bitOf(slot)) == 0) {
            Steinberg::int32 index = 0;
            queues[slot] = out->addParameterData(parameters[slot].id, index);
            if (queues[slot] == nullptr) return;
            queued |= bitOf(slot);
        }
        Steinberg::int32 point = 0;
        if (queues[slot]->addPoint(offset, parameters[slot].normalized(values[slot]), point) == Steinberg::kResultOk)
            owed &= ~bitOf(slot);
    }

    const std::array<OutputParameter, N> parameters;
    std::array<std::uint32_t, N> values{};
    std::uint32_t owed = 0;    // a bit for each value not yet handed to the host
    std::uint32_t queued = 0;  // a bit for each parameter whose queue this block has
    std::array<Steinberg::Vst::IParamValueQueue*, N> queues{};
    Steinberg::Vst::IParameterChanges* out = nullptr;
    std::atomic<std::uint32_t> resendRequests{0};
    std::uint32_t resendsDone = 0;
};

// The same for values of which only a block's last counts, as hosts hand
// on to the controller: a block's changes wait for its end, and then each
// parameter changed goes out once, at the offset of its last change (not
// at all when that leaves it as it was).
template <std::size_t N>
class LastValueWriter {
public:
    explicit LastValueWriter(const std::array<OutputParameter, N>& parameterList) noexcept : writer(parameterList) {}

    // [any] As OutputParameterWriter::resend.
    void resend() noexcept { writer.resend(); }

    // The value of parameter `slot` from `offset` of this block on.
    void set(std::size_t slot, std::uint32_t plain, Steinberg::int32 offset) noexcept {
        if (slot >= N) return;
        values[slot] = plain;
        offsets[slot] = offset;
        changed |= std::uint32_t{1} << slot;
    }
    // At the end of a block: the values owed from earlier blocks at offset 0,
    // then the block's changes, into `changes` (null: owed to the next block).
    void endBlock(Steinberg::Vst::IParameterChanges* changes) noexcept {
        writer.begin(changes);
        for (; changed != 0; changed &= changed - 1) {
            const auto slot = static_cast<std::size_t>(std::countr_zero(changed));
            writer.set(slot, values[slot], offsets[slot]);
        }
    }

private:
    OutputParameterWriter<N> writer;
    std::array<std::uint32_t, N> values{};
    std::array<Steinberg::int32, N> offsets{};
    std::uint32_t changed = 0;  // a bit for each parameter changed in this block
};

}  // namespace vl
