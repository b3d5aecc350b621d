// Short descriptions of emitted events, so expectations read as lists.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vst3/vst/Event.h"

namespace vl::test {

struct NoteEvent {
    bool on;
    int pitch;
    int noteId;
    int sampleOffset = 0;

    friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
    friend std::ostream& operator<<(std::ostream& os, const NoteEvent& e) {
        return os << (e.on ? "on(" : "off(") << e.pitch << ", id " << e.noteId << ", @" << e.sampleOffset << ")";
    }
};

inline NoteEvent on(int pitch, int id, int offset = 0) { return {true, pitch, id, offset}; }
inline NoteEvent off(int pitch, int id, int offset = 0) { return {false, pitch, id, offset}; }

// The note-on and note-off events of a list, in order (other events left out).
inline std::vector<NoteEvent> noteEvents(const std::vector<Steinberg::Vst::Event>& events) {
    std::vector<NoteEvent> out;
    for (const auto& e : events) {
        if (e.type == Steinberg::Vst::Event::kNoteOnEvent)
            out.push_back({true, e.noteOn.pitch, e.noteOn.noteId, e.sampleOffset});
        else if (e.type == Steinberg::Vst::Event::kNoteOffEvent)
            out.push_back({false, e.noteOff.pitch, e.noteOff.noteId, e.sampleOffset});
    }
    return out;
}

}  // namespace vl::test
