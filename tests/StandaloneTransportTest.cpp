// The standalone keeps time: follow mode plays the saved chords in time
// with JACK's transport as a JACK client starts and stops it, and, without a
// server, with the internal clock's own transport when --play starts it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "choices/StateCodec.h"
#include "config/ScaleShape.h"
#include "support/ChildProcess.h"
#include "support/JackTestClient.h"
#include "support/PrivateJackServer.h"
#include "support/StandaloneCommand.h"
#include "support/StateFiles.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;

// A state with follow mode on: C4 for one beat, then G4 for one.
std::filesystem::path followState(const TempDirectory& dir) {
    ChoiceState choices = defaultChoices(compiledInScaleShapes());
    choices.follow = true;
    MidiNote n;
    n.velocity = 100;
    n.pitch = 60;
    choices.savedChords.push_back(SavedChord{"C", {n}, 1});
    n.pitch = 67;
    choices.savedChords.push_back(SavedChord{"G", {n}, 1});
    const std::filesystem::path file = dir.path() / "state";
    writeBytes(file, encodeState(choices));
    return file;
}

std::vector<std::uint8_t> midi(int a, int b, int c) {
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c)};
}

// Who gives the musical position: --tempo alone, or a timebase master
// whose bars and beats win over it.
struct TimebaseCase {
    const char* name;
    const char* tempo;  // --tempo
    double masterBpm;   // 0: no timebase master
    float beatType;
};

class JackTransportTest : public ::testing::TestWithParam<TimebaseCase> {};

// Either way a quarter note lasts 12000 frames at 48 kHz (240 BPM, or 480
// eighths a minute from the master while --tempo says 60): the chords leave
// midi_out 12000 frames apart, counted from the frame the transport started
// at; the transport stopped, the chord that sounds ends.
TEST_P(JackTransportTest, FollowsJacksTransportAsAClientStartsAndStopsIt) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    const std::filesystem::path state = followState(dir);
    PrivateJackServer server;
    ASSERT_TRUE(server.start()) << "jackd did not start: " << server.log();
    JackTestClient client("vela-test", server.name());
    ASSERT_TRUE(client.ok());
    const TimebaseCase& c = GetParam();
    if (c.masterBpm > 0.0) {
        ASSERT_TRUE(client.becomeTimebaseMaster(c.masterBpm, 7.0f, c.beatType));
    }
    client.stopTransport();
    client.locate(0);
    ChildProcess host(
        hostCommand({"--no-editor", "--state", state.string(), "--tempo", c.tempo, "--connect", client.inPort()}),
        {{"JACK_DEFAULT_SERVER", server.name()}});
    ASSERT_TRUE(host.waitForOutput("midi_out \u2192 " + client.inPort(), 10s, true)) << host.err();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(client.received().empty()) << "nothing while the transport is stopped";

    client.startTransport();
    ASSERT_TRUE(client.waitForMessages(3, 5s)) << client.received().size() << " messages; " << host.err();
    std::vector<MidiMessage> got = client.received();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, midi(0x90, 60, 100));
    EXPECT_EQ(got[1].bytes, midi(0x80, 60, 100));
    EXPECT_EQ(got[2].bytes, midi(0x90, 67, 100));
    // A master's position comes in whole ticks (1920 an eighth, 3.125 frames
    // each here): the start is as exact as that.
    const std::int64_t apart = static_cast<std::int64_t>(got[1].frame - got[0].frame);
    EXPECT_LE(std::llabs(apart - 12000), c.masterBpm > 0.0 ? 4 : 0) << apart;
    EXPECT_EQ(got[2].frame, got[1].frame);

    client.stopTransport();
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.waitForMessages(4, 5s)) << host.err();
    got = client.received();
    // The fourth message ends whatever sounded when the transport stopped:
    // G, or C again if the loop came round first.
    const MidiMessage& last = got.back();
    ASSERT_EQ(last.bytes.size(), 3u);
    EXPECT_EQ(last.bytes[0], 0x80);
    EXPECT_EQ(last.bytes[1], got[got.size() - 2].bytes[1]) << "the note-off of the chord that sounded";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(client.received().size(), got.size()) << "nothing after the stop";
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s);
    host.signal(SIGTERM);
    EXPECT_EQ(host.waitForExit(10s), 0) << host.err();
}

INSTANTIATE_TEST_SUITE_P(StandaloneTransport, JackTransportTest,
                         ::testing::Values(TimebaseCase{"Tempo", "240", 0.0, 4.0f},
                                           TimebaseCase{"TimebaseMaster", "60", 480.0, 8.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a server --play rolls the internal clock's transport from the
// start at --tempo: the chords are printed in bar order, each ending as the
// next starts.
TEST(StandaloneTransport, PlayStartsTheClocksOwnTransport) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    const std::filesystem::path state = followState(dir);
    ChildProcess host(hostCommand({"--no-editor", "--play", "--tempo", "300", "--state", state.string()}),
                      withoutJack());
    ASSERT_TRUE(host.waitForOutput("playing from the start at 300 BPM", 10s, true)) << host.err();
    ASSERT_TRUE(host.waitForOutput("note-on ch=0 pitch=60", 5s)) << host.out();
    ASSERT_TRUE(host.waitForOutput("note-on ch=0 pitch=67", 5s)) << host.out();
    host.signal(SIGTERM);
    EXPECT_EQ(host.waitForExit(10s), 0) << host.err();
    const std::vector<std::string> lines = host.outLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("note-on ch=0 pitch=60", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("note-off ch=0 pitch=60", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("note-on ch=0 pitch=67", 0), 0u) << lines[2];

    // Without --play the clock's transport stays stopped: follow mode plays nothing.
    ChildProcess quiet(hostCommand({"--no-editor", "--state", state.string()}), withoutJack());
    ASSERT_TRUE(quiet.waitForOutput("playing through internal clock", 10s, true)) << quiet.err();
    std::this_thread::sleep_for(500ms);
    quiet.signal(SIGTERM);
    EXPECT_EQ(quiet.waitForExit(10s), 0) << quiet.err();
    EXPECT_EQ(quiet.out(), "");
}

}  // namespace
}  // namespace vl::test
