/*
 * Keeps the audio side's settings up to date from two sources: values the main thread publishes,
 * taken at a block's start, and the host's automation points, applied in order of offset. Both end
 * in setStep, whose change bits gather in `changed` until applyUntil hands them over. Within a
 * block beginBlock comes first, then beginChanges, then take, because taking a queue reads its
 * first point at once and clamps it to lastOffset.
 */
#include "SettingsFollower.h"

#include <algorithm>

#include "QueuePoints.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// What a change of each setting touches.
constexpr std::uint32_t changeOf(Setting s) noexcept {
    switch (s) {
        case Setting::scale:
        case Setting::transpose:
        case Setting::octave:
            return SettingsFollower::kKeysChanged;
        case Setting::voicing:
            return SettingsFollower::kKeysChanged | SettingsFollower::kPlayChanged;  // lead is a voicing
        case Setting::keyboardMode:
            return SettingsFollower::kKeysChanged | SettingsFollower::kModeChanged;
        case Setting::strumTime:
        case Setting::strumDirection:
        case Setting::humanize:
            return SettingsFollower::kPlayChanged;
        case Setting::follow:
            return SettingsFollower::kFollowChanged;
        default:
            return 0;  // the velocity range shapes the editor's chords, which come built
    }
}

}  // namespace

SettingsFollower::SettingsFollower() noexcept : current(settingsOf(ChoiceState{})) { mainSide.values = current; }

void SettingsFollower::publish(const SettingValues& values, std::uint32_t mask) noexcept {
    bool any = false;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if ((mask >> i & 1u) == 0) continue;
        mainSide.values.plain[i] = values.plain[i];
        ++mainSide.stamps[i];
        any = true;
    }
    if (!any) return;
    fromMain.publish([&](Published& slot) {
        // The whole of mainSide goes out each time, so a publish overtaken by the next before a
        // block takes it still arrives through its raised stamps.
        slot = mainSide;
        return true;
    });
}

std::uint32_t SettingsFollower::set(Setting s, std::int32_t plain) noexcept {
    return rangeOf(s).holds(plain) ? setStep(s, plain) : 0;
}

std::uint32_t SettingsFollower::setStep(Setting s, std::int32_t plain) noexcept {
    if (current[s] == plain) return 0;
    current.plain[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(plain);
    // The range stays whole: a bound moved past the other takes it along.
    if (s == Setting::lowestVelocity && current[Setting::highestVelocity] < plain)
        current.set(Setting::highestVelocity, plain);
    // With a range of 40 to 100, a highest of 30 takes the lowest down to 30.
    if (s == Setting::highestVelocity && current[Setting::lowestVelocity] > plain)
        current.set(Setting::lowestVelocity, plain);
    return changeOf(s);
}

void SettingsFollower::takePublished(const Published& p) noexcept {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        // Stamps are compared, not values: a setting automated from 3 to 5 keeps 5 when another
        // one is published, yet 3 sent again does set it back.
        if (p.stamps[i] == seenStamps[i]) continue;
        seenStamps[i] = p.stamps[i];
        changed |= set(static_cast<Setting>(i), p.values.plain[i]);
    }
}

// Of points at one offset, the queue given first goes first (see findNext).
void SettingsFollower::takeQueue(IParamValueQueue& queue, Setting setting) noexcept {
    Cursor& c = cursors[static_cast<std::size_t>(cursorCount)];
    c = Cursor{&queue, 0.0, 0, 0, readableQueuePoints(queue), setting};
    // A queue without a readable point leaves cursorCount as it was, so its place goes to the next
    // queue.
    if (!advance(c)) return;
    if (c.offset < nextOffset) {
        nextOffset = c.offset;
        nextCursor = cursorCount;
    }
    ++cursorCount;
}

bool SettingsFollower::advance(Cursor& c) const noexcept {
    return nextQueuePoint(*c.queue, c.next, c.count, lastOffset, c.offset, c.value);
}

void SettingsFollower::findNext() noexcept {
    // The earliest point first; of points at one offset, the queue given first.
    int32 earliest = kNoOffset;
    int holder = 0;
    for (int i = 0; i < cursorCount; ++i) {
        if (const int32 at = cursors[static_cast<std::size_t>(i)].offset; at < earliest) {
            earliest = at;
            holder = i;
        }
    }
    nextOffset = earliest;
    nextCursor = holder;
}

SettingsFollower::Applied SettingsFollower::applyPoints(int32 offset, std::uint32_t stopAfter) noexcept {
    int32 through = offset;
    while (nextOffset <= through) {
        const int32 at = nextOffset;
        Cursor& c = cursors[static_cast<std::size_t>(nextCursor)];
        // A value outside 0..1 (or NaN) is no value of the setting: it changes nothing.
        if (c.value >= 0.0 && c.value <= 1.0) {
            const std::uint32_t bits = setStep(c.setting, rangeOf(c.setting).plainOf(c.value));
            changed |= bits;
            // With offset 100 and points at 20, 50, 50 and 80, a stopping change at 50 draws the
            // end in to 50: a second point there still applies, while 80 waits for a later call.
            if ((bits & stopAfter) != 0) through = at;
        }
        // A spent cursor is overwritten by the last one, which keeps those in use at the front of
        // the array.
        if (!advance(c)) c = cursors[static_cast<std::size_t>(--cursorCount)];
        findNext();
    }
    return {takeChanged(), through};
}

}  // namespace vl
