/*
 * Copies choices into SettingValues through set, which stores only a value that is a step of its
 * setting's range; a value it turns down leaves that setting at 0.
 */
#include "Settings.h"

namespace vl {

SettingValues settingsOf(const ChoiceState& c) noexcept {
    SettingValues v;
    v.set(Setting::scale, c.scale);
    v.set(Setting::transpose, c.transpose);
    v.set(Setting::octave, c.octave);
    v.set(Setting::voicing, c.voicing);
    v.set(Setting::keyboardMode, c.keyboardMode);
    v.set(Setting::strumTime, c.strumMs);
    v.set(Setting::strumDirection, c.strumDirection);
    v.set(Setting::humanize, c.humanizeMs);
    v.set(Setting::lowestVelocity, c.velocityMin);
    v.set(Setting::highestVelocity, c.velocityMax);
    v.set(Setting::follow, c.follow ? 1 : 0);
    return v;
}

}  // namespace vl
