// The one table of the MIDI parameters: ids found back, and no MIDI value
// ever taken for a default, however a host normalises or stores it.
#include <gtest/gtest.h>

#include "processor/MidiControlParameters.h"

namespace vl {
namespace {

TEST(MidiControlParameters, EveryIdFindsItsEntryAndNoOtherIdDoes) {
    for (int i = 0; i < MidiControlParameters::kCount; ++i) {
        const MidiControlParameter& p = MidiControlParameters::at(i);
        EXPECT_EQ(MidiControlParameters::find(p.id), &p);
        EXPECT_EQ(p.id, MidiControlParameters::idOf(p.channel, p.control));
    }
    for (Steinberg::Vst::ParamID id :
         {0u, MidiControlParameters::kFirstId - 1, MidiControlParameters::kFirstId | 130u,
          MidiControlParameters::kFirstId | 0xFFFu, MidiControlParameters::kFirstId | 0x1000u, 0xFFFFFFFFu})
        EXPECT_EQ(MidiControlParameters::find(id), nullptr) << std::hex << id;
}

// Hosts normalise by the largest value (the SDK's way) or by one more, and
// may keep the result as a 32-bit float: every value comes back as itself
// or its nearest, and none is dropped as a default.
TEST(MidiControlParameters, NoMidiValueIsTakenForTheDefault) {
    for (int i = 0; i < MidiControlParameters::kCount; ++i) {
        const MidiControlParameter& p = MidiControlParameters::at(i);
        SCOPED_TRACE(p.id);
        ASSERT_EQ(MidiControlParameters::toMidi(p, p.defaultNormalized), -1);
        ASSERT_EQ(MidiControlParameters::toMidi(p, static_cast<float>(p.defaultNormalized)), -1);
        ASSERT_EQ(std::lround(p.defaultNormalized * p.maxValue), p.resetValue);
        for (int v = 0; v <= p.maxValue; ++v) {
            const double sdk = static_cast<double>(v) / p.maxValue;
            ASSERT_EQ(MidiControlParameters::toMidi(p, sdk), v);
            ASSERT_EQ(MidiControlParameters::toMidi(p, static_cast<float>(sdk)), v);
            ASSERT_NE(MidiControlParameters::toMidi(p, static_cast<double>(v) / (p.maxValue + 1)), -1) << v;
        }
    }
}

}  // namespace
}  // namespace vl
