#pragma once

namespace vl {

class ChoiceModel;

// Told after every change of the user's choices.
class IChoiceObserver {
public:
    virtual ~IChoiceObserver() = default;
    // [main] The model has already changed; its revision is the new one.
    virtual void onChoicesChanged(const ChoiceModel& model) = 0;
    // [main] Something else every editor shows changed (what the processor
    // reports, the chord that sounds); the choices are as they were.
    virtual void onShownChanged() {}
};

}  // namespace vl
