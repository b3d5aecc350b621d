// A messenger that records what the editor sends instead of delivering it:
// the fake at the edge between the editor and the host's connection.
#pragma once

#include <vector>

#include "controller/IMidiMessenger.h"

namespace vl::test {

class RecordingMessenger final : public IMidiMessenger {
public:
    struct Call {
        bool stop;                    // a stop request, else a chord
        std::vector<MidiNote> notes;  // the chord sent (empty for a stop)
    };

    bool sendNotes(const std::vector<MidiNote>& notes) override {
        calls.push_back({false, notes});
        playing = true;
        return true;
    }
    // Records only the stops that would go out, as the real messenger sends
    // nothing while nothing plays.
    bool stopNotes() override {
        if (playing) calls.push_back({true, {}});
        playing = false;
        return true;
    }
    bool isPlaying() const override { return playing; }

    std::vector<Call> calls;
    bool playing = false;
};

}  // namespace vl::test
