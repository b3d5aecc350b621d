// A MIDI file as python3-mido reads it: an independent reader, so that the
// tests check the bytes against someone else's idea of the format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "choices/MidiNote.h"

#if !defined(VELA_MIDI_READER) || !defined(VELA_PYTHON)
#error "VELA_PYTHON names the system's python3, VELA_MIDI_READER tests/support/read_midi_file.py"
#endif

namespace vl::test {

// A note as saved chords hold it: a pitch and its velocity.
inline MidiNote savedNote(int pitch, int velocity) {
    MidiNote n;
    n.pitch = static_cast<std::uint8_t>(pitch);
    n.velocity = static_cast<std::uint8_t>(velocity);
    return n;
}

struct ReadNote {
    std::uint32_t tick;
    bool on;
    int channel, pitch, velocity;
    friend bool operator==(const ReadNote&, const ReadNote&) = default;
};

struct ReadMidiFile {
    std::string error;  // mido's refusal, or why it could not be asked
    int type = -1;
    int ticksPerBeat = 0;
    std::size_t trackCount = 0;
    std::string trackName;
    int tempo = 0;  // microseconds per quarter note
    int numerator = 0, denominator = 0;
    std::uint32_t endTick = 0;  // of the end of the track
    std::vector<ReadNote> notes;
};

inline ReadMidiFile readMidiFile(const std::string& path) {
    ReadMidiFile file;
    const std::string command = std::string(VELA_PYTHON) + " " + VELA_MIDI_READER + " '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        file.error = "cannot run python3";
        return file;
    }
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
    const nlohmann::json json = nlohmann::json::parse(output, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        file.error = "the reader said: " + output;
        return file;
    }
    if (json.contains("error")) {
        file.error = json["error"].get<std::string>();
        return file;
    }
    file.type = json["type"];
    file.ticksPerBeat = json["ticks_per_beat"];
    file.trackCount = json["tracks"].size();
    if (file.trackCount == 0) return file;
    for (const auto& m : json["tracks"][0]) {
        const std::string kind = m["type"];
        const auto tick = m["tick"].get<std::uint32_t>();
        if (kind == "track_name") {
            file.trackName = m["name"];
        } else if (kind == "set_tempo") {
            file.tempo = m["tempo"];
        } else if (kind == "time_signature") {
            file.numerator = m["numerator"];
            file.denominator = m["denominator"];
        } else if (kind == "end_of_track") {
            file.endTick = tick;
        } else if (kind == "note_on" || kind == "note_off") {
            // A note-on of velocity 0 would be a note-off to a reader: kept as a note-on here, so that it shows.
            file.notes.push_back(
                {tick, kind == "note_on", m["channel"], m["note"], kind == "note_on" ? m["velocity"].get<int>() : 0});
        }
    }
    return file;
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace vl::test
