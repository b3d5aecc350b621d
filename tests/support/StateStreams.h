// Saving and restoring states through a host's streams, and choices that
// differ from a fresh instance's in every field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "controller/ChoiceModel.h"
#include "hosts/common/HostMemoryStream.h"
#include "vst3/vst/IComponent.h"
#include "vst3/vst/IEditController.h"

namespace vl::test {

using Bytes = std::vector<std::uint8_t>;

// Where a host hands a state stream.
enum class StateEntry { kComponentSetState, kControllerSetComponentState, kControllerSetState };

inline const char* entryName(StateEntry entry) {
    switch (entry) {
        case StateEntry::kComponentSetState:
            return "component setState";
        case StateEntry::kControllerSetComponentState:
            return "controller setComponentState";
        case StateEntry::kControllerSetState:
            return "controller setState";
    }
    // Reached only by a value cast from outside the enumerators, as each case returns.
    return "?";
}

inline Steinberg::tresult restore(Steinberg::Vst::IComponent& component, Steinberg::Vst::IEditController& controller,
                                  StateEntry entry, const Bytes& bytes) {
    // Each call gets a stream of its own, so no read position carries over from an earlier
    // restore.
    auto stream = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream(bytes));
    switch (entry) {
        case StateEntry::kComponentSetState:
            return component.setState(stream.get());
        case StateEntry::kControllerSetComponentState:
            return controller.setComponentState(stream.get());
        case StateEntry::kControllerSetState:
            return controller.setState(stream.get());
    }
    return Steinberg::kInternalError;
}

// A template, so that any type whose getState takes the stream will do, component and controller
// alike.
template <typename Side>
Bytes savedState(Side& side) {
    auto stream = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream);
    // EXPECT_EQ rather than ASSERT_EQ, since gtest's fatal assertions need a function returning
    // void; after a failure the bytes written so far are still returned.
    EXPECT_EQ(side.getState(stream.get()), Steinberg::kResultOk);
    return stream->bytes();
}

// Every field away from its default, three saved chords among them, with
// lengths of their own and out of the order they were saved in.
inline void changeEverything(ChoiceModel& model) {
    // A failed ASSERT_TRUE leaves this function only, so the caller goes on with a partly changed
    // model. The scale index must match scaleShapes()[2] below, whose group count bounds the
    // groups.
    ASSERT_TRUE(model.setScale(2));
    for (std::size_t k = 0; k < kDegreeCount; ++k) {
        model.setGroup(k, static_cast<std::uint8_t>((k * 5 + 3) % model.scaleShapes()[2].groupCount));
        model.setInversion(k, static_cast<std::uint8_t>((k + 1) % kInversionCount));
        // Runs 9, 8, 7 and so on; k % 10 keeps it within 0 to 9, so the cast never sees a negative
        // number.
        model.setChordBox(k, static_cast<std::uint8_t>(9 - k % 10));
    }
    ASSERT_TRUE(model.setOrder(5));
    ASSERT_TRUE(model.setTranspose(7));
    ASSERT_TRUE(model.setOctave(-3));
    ASSERT_TRUE(model.setVoicing(4));
    ASSERT_TRUE(model.setVelocityRange(10, 90));
    ASSERT_TRUE(model.setLayoutMode(0));
    ASSERT_TRUE(model.setStatusHidden(true));
    ASSERT_TRUE(model.setKeyboardMode(2));
    ASSERT_TRUE(model.setStrumMs(35));
    ASSERT_TRUE(model.setStrumDirection(3));
    ASSERT_TRUE(model.setHumanizeMs(20));
    for (int c = 0; c < 3; ++c) {
        std::vector<MidiNote> notes;
        // Chord c gets 3c + 1 notes, so 1, 4 and 7: pitch 40, pitches 47 to 50, then 54 to 60,
        // with velocities from 30 up to 96.
        for (int i = 0; i <= c * 3; ++i) {
            MidiNote n;
            n.pitch = static_cast<std::uint8_t>(40 + c * 7 + i);
            n.velocity = static_cast<std::uint8_t>(30 + i * 11);
            n.channel = static_cast<std::uint8_t>(c);
            notes.push_back(n);
        }
        // The line break in the name has to be escaped in JSON, so a round trip covers that too.
        ASSERT_TRUE(model.addSavedChord("Chord " + std::to_string(c) + "\nline", notes));
    }
    // These indices count before the move below; set after it, the lengths would land on other
    // chords.
    ASSERT_TRUE(model.setSavedChordBeats(0, 1));
    ASSERT_TRUE(model.setSavedChordBeats(1, 16));
    ASSERT_TRUE(model.moveSavedChord(2, 0));
    ASSERT_TRUE(model.setFollow(true));
    // The fractions are exact in binary, so the values can be compared for equality after a round
    // trip.
    ASSERT_TRUE(model.setCamera({-120.5f, 333.25f, 2.5f, false}));
}

// The JSON part of a state stream, and a stream with that JSON and a version.
inline nlohmann::json fieldsOf(const Bytes& state) {
    // The state must hold at least the header; text that is not valid JSON makes parse throw.
    return nlohmann::json::parse(state.begin() + static_cast<std::ptrdiff_t>(kStateHeaderSize), state.end());
}

// The text goes in unchecked, so malformed JSON and other versions can be built as well.
inline Bytes streamOf(const std::string& text, std::uint32_t version = kStateVersion) {
    Bytes bytes(kStateMagic, kStateMagic + 4);
    // Least significant byte first whatever the machine's order: version 258 gives 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(version >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

}  // namespace vl::test
