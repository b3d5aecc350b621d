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
        slot = mainSide;
        return true;
    });
}

void SettingsFollower::set(Setting s, std::int32_t plain) noexcept {
    if (current[s] == plain || !current.set(s, plain)) return;
    changed |= changeOf(s);
    // The range stays whole: a bound moved past the other takes it along.
    if (s == Setting::lowestVelocity && current[Setting::highestVelocity] < plain)
        current.set(Setting::highestVelocity, plain);
    if (s == Setting::highestVelocity && current[Setting::lowestVelocity] > plain)
        current.set(Setting::lowestVelocity, plain);
}

void SettingsFollower::takePublished(const Published& p) noexcept {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (p.stamps[i] == seenStamps[i]) continue;
        seenStamps[i] = p.stamps[i];
        set(static_cast<Setting>(i), p.values.plain[i]);
    }
}

void SettingsFollower::collect(IParameterChanges& changes, int32 samples) noexcept {
    lastOffset = samples > 0 ? samples - 1 : 0;
    const int32 queues = changes.getParameterCount();
    for (int32 i = 0; i < queues && cursorCount < static_cast<int>(cursors.size()); ++i) {
        IParamValueQueue* queue = changes.getParameterData(i);
        Setting setting;
        if (queue == nullptr || !settingOfId(queue->getParameterId(), setting)) continue;
        Cursor& c = cursors[static_cast<std::size_t>(cursorCount)];
        c = Cursor{queue, 0.0, 0, 0, readableQueuePoints(*queue), setting};
        if (advance(c)) ++cursorCount;
    }
    findNext();
}

bool SettingsFollower::advance(Cursor& c) const noexcept {
    return nextQueuePoint(*c.queue, c.next, c.count, lastOffset, c.offset, c.value);
}

void SettingsFollower::findNext() noexcept {
    // The earliest point first; of points at one offset, the queue given first.
    nextOffset = kNoOffset;
    for (int i = 0; i < cursorCount; ++i) {
        if (cursors[static_cast<std::size_t>(i)].offset >= nextOffset) continue;
        nextOffset = cursors[static_cast<std::size_t>(i)].offset;
        nextCursor = i;
    }
}

std::uint32_t SettingsFollower::applyPoints(int32 offset) noexcept {
    while (nextOffset <= offset) {
        Cursor& c = cursors[static_cast<std::size_t>(nextCursor)];
        // A value outside 0..1 (or NaN) is no value of the setting: it changes nothing.
        if (c.value >= 0.0 && c.value <= 1.0) set(c.setting, rangeOf(c.setting).plainOf(c.value));
        if (!advance(c)) c = cursors[static_cast<std::size_t>(--cursorCount)];
        findNext();
    }
    return takeChanged();
}

}  // namespace vl
