/*
 * Turns the host's musical position into chord changes at sample offsets and plays them. At a
 * block's start followBlock takes a new progression, settles the follow state and plans changes
 * into `changes`, which beginBlock has emptied; changeNext later carries them out one by one.
 * Planning compares the position's span with soundingSpan, which changeNext and end set.
 * expectedBeats carries over between blocks, so a block that cannot emit has to pass through
 * skipBlock to keep the position continuous.
 */
#include "ProgressionPlayer.h"

#include <algorithm>
#include <cmath>

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A span starts at the first sample that lies at or after its start; a
// sample within this fraction of one after it counts as at it, so that the
// rounding of a host's musical time never moves a start by a whole sample.
constexpr double kEdgeSamples = 1.0e-3;
// Cycles beyond this (musical positions beyond any song) are no position.
constexpr double kMostCycles = 1.0e12;

}  // namespace

bool ProgressionPlayer::receive(const void* data, std::uint32_t size) noexcept {
    if (!progressions.publish([&](Progression& slot) { return decodeProgression(data, size, slot); })) return false;
    return true;
}

// Splits the position into whole passes and a rest, then looks the rest up among the chord starts.
// With two chords of 4 beats, starts 0, 4, 8, beat 13 is pass 1 with rest 5: chord 1, ending at 8
// + 8 = 16. The entry after a chord's start serves as its end.
ProgressionPlayer::Span ProgressionPlayer::spanAt(const Progression& p, double beats) noexcept {
    // Written as a negation so that NaN also ends here, as a position before the project's start
    // does.
    if (!(beats >= 0.0) || p.count == 0 || p.totalBeats() == 0) return {};
    const auto length = static_cast<double>(p.totalBeats());
    const double cycle = std::floor(beats / length);
    if (!(cycle < kMostCycles)) return {};
    const double within = std::clamp(beats - cycle * length, 0.0, length);
    const auto* first = p.starts.data();
    const auto* after = std::upper_bound(first, first + p.count, within,
                                         [](double b, std::uint16_t start) { return b < static_cast<double>(start); });
    const int index = static_cast<int>(after - first) - 1;
    Span span;
    span.cycle = static_cast<std::int64_t>(cycle);
    span.index = std::clamp(index, 0, static_cast<int>(p.count) - 1);
    span.end = cycle * length + p.starts[static_cast<std::size_t>(span.index) + 1];
    return span;
}

void ProgressionPlayer::plan(int32 offset, const Span& span) noexcept {
    if (changeCount < kMaxChanges) changes[static_cast<std::size_t>(changeCount++)] = Change{offset, span};
}

bool ProgressionPlayer::musicalTime(const ProcessContext* context, double sampleRate) noexcept {
    return context != nullptr && (context->state & ProcessContext::kProjectTimeMusicValid) != 0 &&
           (context->state & ProcessContext::kTempoValid) != 0 && context->tempo > 0.0 &&
           context->tempo <= kMostTempo && std::fabs(context->projectTimeMusic) <= kMostBeats &&
           std::isfinite(sampleRate) && sampleRate > 0.0;
}

void ProgressionPlayer::skipBlock(const ProcessData& data, int32 samples, double sampleRate) noexcept {
    if (samples <= 0 || !rolling) return;
    const ProcessContext* context = data.processContext;
    if (!musicalTime(context, sampleRate) || (context->state & ProcessContext::kPlaying) == 0) {
        // The next block that plays then counts as a jump and starts its chord afresh at offset 0.
        rolling = false;
        return;
    }
    expectedBeats = context->projectTimeMusic + static_cast<double>(samples) * context->tempo / 60.0 / sampleRate;
}

void ProgressionPlayer::followBlock(const ProcessData& data, int32 samples, double sampleRate) noexcept {
    const bool changed = progressions.take() != nullptr;
    const Progression& p = progressions.current();
    const ProcessContext* context = data.processContext;
    // A progression sent again with the follow mode it had leaves an
    // automated one alone.
    if (changed && p.follow != messageFollow) followOn = messageFollow = p.follow;

    const bool follow = followOn && p.count > 0;
    const bool timed = musicalTime(context, sampleRate);
    const bool playing = context != nullptr && (context->state & ProcessContext::kPlaying) != 0;
    // The order decides: with follow on, a host without tempo reports kNoMusicalTime even while
    // its transport is stopped.
    const FollowState state = !follow   ? FollowState::kIdle
                              : !timed  ? FollowState::kNoMusicalTime
                              : playing ? FollowState::kPlaying
                                        : FollowState::kStopped;
    outputs.set(kStateSlot, static_cast<std::uint32_t>(state), 0);
    if (state == FollowState::kPlaying) {
        plan(p, *context, samples, sampleRate, changed);
    } else {
        rolling = false;
        // An empty span has index -1, so changeNext ends the chord and starts none.
        if (sounding()) plan(0, Span{});
    }
    // A change at offset 0 reports its own chord from changeNext; without one, the chord going on
    // is reported here.
    if (changeCount == 0 || changes[0].offset > 0)
        outputs.set(kChordSlot, static_cast<std::uint32_t>(soundingSpan.index + 1), 0);
}

void ProgressionPlayer::plan(const Progression& p, const ProcessContext& context, int32 samples, double sampleRate,
                             bool progressionChanged) noexcept {
    const double perSample = context.tempo / 60.0 / sampleRate;  // beats
    const double first = context.projectTimeMusic;
    const bool jumped = !rolling || !(std::fabs(first - expectedBeats) <= jumpBeats);
    rolling = true;
    const double blockBeats = static_cast<double>(samples) * perSample;
    expectedBeats = first + blockBeats;
    // At 120 BPM and 48 kHz a block of 512 samples lasts about 0.0213 beats; a quarter of it,
    // 0.0053, exceeds 1/256 (0.0039) and becomes the tolerance for the next planned block.
    jumpBeats = std::max(kJumpBeats, kJumpShareOfBlock * blockBeats);

    // Offset 0: the span of the block's first sample.
    Span at = spanAt(p, first + kEdgeSamples * perSample);
    bool restart = false;
    if (jumped) {
        restart = true;
    } else if (progressionChanged) {
        // The chord of the position goes on when it is the one sounding.
        const bool same =
            at.index >= 0 && sounding() && p.chords[static_cast<std::size_t>(at.index)].sameNotes(soundingChord);
        restart = !same && (at.index >= 0 || sounding());
        if (same) soundingSpan = at;
    } else {
        // The spans also differ when a boundary fell in a skipped block or rounded up past the
        // last block's end; that change is made up for here.
        restart = !at.same(soundingSpan);
    }
    if (restart) plan(0, at);

    // The spans that start within the block.
    int32 last = 0;
    while (changeCount < kMaxChanges) {
        // Before the project's start there is no span to end, so the first chord's start at beat 0
        // is the boundary.
        const double boundary = at.index < 0 ? 0.0 : at.end;
        const double samplesAway = (boundary - first) / perSample;
        if (!(samplesAway < static_cast<double>(samples))) break;
        // A boundary 240.0004 samples away gives 240, not 241; max keeps the offsets in order.
        const auto offset = std::max(last, static_cast<int32>(std::ceil(samplesAway - kEdgeSamples)));
        if (offset >= samples) break;
        // Looking up no earlier than the boundary keeps rounding from finding the span that just
        // ends.
        const Span next =
            spanAt(p, std::max(first + (static_cast<double>(offset) + kEdgeSamples) * perSample, boundary));
        if (next.index < 0 || next.same(at)) break;
        plan(offset, next);
        at = next;
        last = offset;
    }
}

void ProgressionPlayer::changeNext(IEventList& out) noexcept {
    if (nextChange >= changeCount) return;
    const Change& change = changes[static_cast<std::size_t>(nextChange++)];
    // Ending comes first and clears soundingSpan, so a change without a chord leaves index -1 and
    // reports 0 below.
    end(out, change.offset);
    const Progression& p = progressions.current();
    if (change.span.index >= 0 && static_cast<std::uint32_t>(change.span.index) < p.count) {
        soundingSpan = change.span;
        soundingChord = p.chords[static_cast<std::size_t>(change.span.index)];
        std::array<MidiNote, kMaxEnvelopeNotes> notes;
        const std::uint32_t count = soundingChord.writeNotes(notes);
        const ChordStarter::Now now = starter.start(kTag, notes.data(), count, change.offset);
        startNotes(out, now.notes, now.count, change.offset);
    }
    outputs.set(kChordSlot, static_cast<std::uint32_t>(soundingSpan.index + 1), change.offset);
}

void ProgressionPlayer::setFollow(bool on, IEventList& out, int32 offset) noexcept {
    followOn = on;
    if (on) return;
    changeCount = nextChange;  // nothing planned later starts
    if (sounding()) {
        end(out, offset);
        outputs.set(kChordSlot, 0, offset);
    }
}

void ProgressionPlayer::end(IEventList& out, int32 offset) noexcept {
    // Cancelled before the release, so that strummed notes still waiting cannot start after it.
    // The chord output is left to the caller or the next block.
    starter.cancel(kTag);
    if (!held.empty()) held.release(player, out, offset);
    soundingSpan = Span{};
}

// Serves both the notes due at once from changeNext and the strummed ones from startNote, so any
// sharing with the router happens before the start on either path.
void ProgressionPlayer::startNotes(IEventList& out, const MidiNote* notes, std::uint32_t count, int32 offset) noexcept {
    if (keys.passingUncounted())
        for (std::uint32_t i = 0; i < count; ++i) keys.share(notes[i].channel, notes[i].pitch, player);
    held.start(player, out, notes, count, offset);
}

}  // namespace vl
