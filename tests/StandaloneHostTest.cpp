// vela-blocks as a user runs it: a child process with its command line,
// its printed events, its JACK ports and its end on a signal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/JackTestClient.h"
#include "support/PrivateJackServer.h"
#include "support/StandaloneCommand.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, EndsWithOneLineAndStatusTwo) {
    std::vector<std::string> args{VELA_HOST_PATH};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    ChildProcess host(args, withoutJack());
    ASSERT_TRUE(host.started());
    EXPECT_EQ(host.waitForExit(10s), 2);
    EXPECT_EQ(lineCount(host.err()), 1) << host.err();
    EXPECT_NE(host.err().find(GetParam().message), std::string::npos) << host.err();
    EXPECT_EQ(host.out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    StandaloneHost, UsageTest,
    ::testing::Values(UsageCase{"UnknownOption", {"--no-editor", "--loud"}, "unknown option '--loud'"},
                      UsageCase{"OptionWithoutValue", {"--connect"}, "--connect needs a value"},
                      UsageCase{"UnknownKeyboardMode", {"--keys", "melody"}, "--keys takes off, chords or saved"},
                      UsageCase{"ScaleNotANumber", {"--scale", "big", "--no-editor"}, "--scale needs a number"},
                      UsageCase{"ScaleTooLarge", {"--scale", "9", "--no-editor"}, "not '9'"},
                      UsageCase{"ScaleTrailing", {"--scale", "2x", "--no-editor"}, "not '2x'"},
                      UsageCase{"TempoTooSlow", {"--tempo", "19.9", "--no-editor"}, "from 20 to 300, not '19.9'"},
                      UsageCase{"TempoTooFast", {"--tempo", "301", "--no-editor"}, "from 20 to 300, not '301'"},
                      UsageCase{"TempoNotANumber", {"--tempo", "fast", "--no-editor"}, "--tempo needs a number"},
                      UsageCase{"TempoWithoutValue", {"--tempo"}, "--tempo needs a value"},
                      UsageCase{"MissingBundle",
                                {"--bundle", "/nonexistent/vela.blocks.vst3", "--no-editor"},
                                "/nonexistent/vela.blocks.vst3"},
                      UsageCase{"StateInAMissingDirectory",
                                {"--no-editor", "--state", "/nonexistent/vela/state"},
                                "cannot save the state to /nonexistent/vela/state (--state): no directory"},
                      UsageCase{"StateUnderAFile",
                                {"--no-editor", "--state", "/dev/null/state"},
                                "cannot save the state to /dev/null/state (--state): /dev/null is not a directory"},
                      UsageCase{"StateIsADirectory",
                                {"--no-editor", "--state", "/tmp"},
                                "cannot save the state to /tmp (--state): not a regular file"},
                      UsageCase{"StateWithoutAName", {"--no-editor", "--state", ""}, "--state needs a file name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandaloneHost, HelpDescribesBothWaysOutAndTheOptions) {
    ChildProcess host({VELA_HOST_PATH, "--help"});
    ASSERT_EQ(host.waitForExit(10s), 0);
    const std::string help = host.out();
    for (const char* text : {"midi_out",
                             "midi_in",
                             "--connect PORT",
                             "--keys MODE",
                             "--print-events",
                             "--bundle PATH",
                             "--no-editor",
                             "--verbose",
                             "--state FILE",
                             "$XDG_CONFIG_HOME/vela-blocks/state",
                             "--scale F",
                             "Xft.dpi",
                             "256 frames at 48 kHz",
                             "note-on ch=0 pitch=60 vel=0.79 id=0",
                             "SIGINT",
                             "SIGTERM",
                             "SIGHUP",
                             "SIGQUIT",
                             "exit status 1",
                             "--tempo BPM",
                             "from 20 to 300 (default 120)",
                             "--play",
                             "jack_transport",
                             "timebase master"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

// The range --help gives for --scale is the one the host takes: both ends
// play, a step past either is refused, naming the same range.
TEST(StandaloneHost, ScaleTakesTheRangeTheHelpGives) {
    ChildProcess help({VELA_HOST_PATH, "--help"});
    ASSERT_EQ(help.waitForExit(10s), 0);
    const std::string text = help.out();
    const std::string option = text.substr(std::min(text.find("--scale F"), text.size()));
    std::smatch range;
    ASSERT_TRUE(std::regex_search(option, range, std::regex(R"(from ([0-9.]+) to ([0-9.]+))"))) << text;
    const float low = std::stof(range[1]);
    const float high = std::stof(range[2]);
    const struct {
        float factor;
        bool taken;
    } cases[] = {{low, true}, {high, true}, {low - 0.01f, false}, {high + 0.01f, false}};
    for (const auto& c : cases) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", c.factor);
        ChildProcess host(hostCommand({"--no-editor", "--scale", value}), withoutJack());
        if (c.taken) {
            EXPECT_TRUE(host.waitForOutput("playing through internal clock", 10s, true)) << value << ": " << host.err();
            host.signal(SIGTERM);
            EXPECT_EQ(host.waitForExit(10s), 0) << value << ": " << host.err();
        } else {
            EXPECT_EQ(host.waitForExit(10s), 2) << value << ": " << host.err();
            EXPECT_NE(host.err().find("--scale needs a number " + range.str(0)), std::string::npos) << host.err();
        }
    }
}

// The signals that end the host as Ctrl+C does, by name for the test names.
const auto kEndingSignals = ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT);
std::string signalName(const ::testing::TestParamInfo<int>& info) {
    switch (info.param) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "SIGQUIT";
    }
}

// Without a server the internal clock runs and the host waits, printing
// nothing while nothing plays, until a signal ends it cleanly. It says how
// to get sound, and the JACK library's own complaints stay off the terminal.
class NoServerTest : public ::testing::TestWithParam<int> {};

TEST_P(NoServerTest, RunsOnTheInternalClockUntilASignal) {
    ChildProcess host(hostCommand({"--no-editor"}), withoutJack());
    ASSERT_TRUE(host.waitForOutput("internal clock (48000 Hz, 256 frames)", 10s, true)) << host.err();
    std::this_thread::sleep_for(100ms);
    host.signal(GetParam());
    EXPECT_EQ(host.waitForExit(10s), 0) << host.err();
    EXPECT_EQ(host.out(), "");
    for (const char* hint : {"no JACK server found", "start JACK (or PipeWire's JACK)", "--connect SYNTH:PORT"})
        EXPECT_NE(host.err().find(hint), std::string::npos) << hint << " in " << host.err();
    EXPECT_EQ(foreignLines(host.err()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(StandaloneHost, NoServerTest, kEndingSignals, signalName);

// The JACK client name the host reports, from its start-up line.
std::string clientName(const std::string& err) {
    const std::string marker = "JACK client '";
    const std::size_t at = err.find(marker);
    if (at == std::string::npos) return {};
    const std::size_t start = at + marker.size();
    return err.substr(start, err.find('\'', start) - start);
}

std::vector<std::uint8_t> midi(int a, int b, int c) {
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c)};
}

// A host and a test client on a JACK server: the one that scripts/test.sh
// starts (JACK_DEFAULT_SERVER names it), or a private one.
class JackHostTest : public ::testing::Test {
protected:
    void startHost(std::vector<std::string> extra, std::map<std::string, std::string> env = {}) {
        extra.insert(extra.begin(), "--no-editor");
        host = std::make_unique<ChildProcess>(hostCommand(extra), env);
        ASSERT_TRUE(host->waitForOutput("playing through JACK client", 10s, true)) << host->err();
        name = clientName(host->err());
        ASSERT_FALSE(name.empty()) << "the host did not become a JACK client: " << host->err();
        ASSERT_TRUE(client->waitForPort(name + ":midi_out", 5s));
        // Told to connect midi_out to this client, the host may still be
        // doing so when it says it plays: what it sends before would be lost.
        const auto connect = std::find(extra.begin(), extra.end(), "--connect");
        if (connect != extra.end() && connect + 1 != extra.end() && *(connect + 1) == client->inPort()) {
            ASSERT_TRUE(client->waitForConnectionFrom(name + ":midi_out", 5s)) << host->err();
        }
    }
    void openClient(const std::string& server = {}) {
        const char* shared = std::getenv("JACK_DEFAULT_SERVER");
        ASSERT_TRUE(!server.empty() || shared != nullptr)
            << "these tests need a JACK server named by JACK_DEFAULT_SERVER (scripts/test.sh starts one)";
        client = std::make_unique<JackTestClient>("vela-test-" + std::to_string(getpid()), server);
        ASSERT_TRUE(client->ok()) << "no JACK server '" << (server.empty() ? shared : server.c_str()) << "' runs";
    }
    void SetUp() override { openClient(); }
    void TearDown() override {
        host.reset();
        client.reset();
    }

    std::unique_ptr<JackTestClient> client;
    std::unique_ptr<ChildProcess> host;
    std::string name;
};

// Notes into midi_in leave midi_out as they came, at the same offsets in
// their blocks, and --print-events shows them as well.
TEST_F(JackHostTest, NotesIntoMidiInComeOutOfMidiOutUnchanged) {
    startHost({"--connect", client->inPort(), "--print-events"});
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    const std::vector<MidiMessage> first{
        {midi(0x90, 60, 100), 17}, {midi(0xA3, 60, 32), 100}, {midi(0x9F, 127, 127), 200}};
    const std::vector<MidiMessage> second{{midi(0x80, 60, 64), 5}, {midi(0x8F, 127, 0), 255}};
    client->sendInOneBlock(first);
    client->sendInOneBlock(second);
    ASSERT_TRUE(client->waitForMessages(5, 5s)) << client->received().size() << " messages; " << host->err();

    const auto got = client->received();
    std::vector<MidiMessage> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(got, expected);
    const std::uint64_t buffer = client->bufferSize();
    EXPECT_EQ(got[1].frame - got[0].frame, 100u - 17u) << "offsets within a block";
    EXPECT_EQ(got[3].frame - got[0].frame, buffer + 5 - 17) << "the next block's notes one block later";

    ASSERT_TRUE(host->waitForOutput("note-off ch=15 pitch=127 vel=0.00 id=-1\n", 5s));
    EXPECT_EQ(host->outLines(),
              (std::vector<std::string>{
                  "note-on ch=0 pitch=60 vel=0.79 id=-1", "poly-pressure ch=3 pitch=60 pressure=0.25 id=-1",
                  "note-on ch=15 pitch=127 vel=1.00 id=-1", "note-off ch=0 pitch=60 vel=0.50 id=-1",
                  "note-off ch=15 pitch=127 vel=0.00 id=-1"}));
}

// A keyboard's whole stream passes as a DAW passes it: controllers, channel
// pressure and pitch bend through the plug-in as its parameters, program
// change and system exclusive directly, byte for byte, at their offsets and
// in order among the notes (a bank select before the program change of the
// same frame).
TEST_F(JackHostTest, ControllersProgramChangeAndSysExPassInOrder) {
    startHost({"--connect", client->inPort(), "--print-events"});
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    const std::vector<MidiMessage> played{
        {midi(0x90, 60, 100), 0},     {midi(0xB0, 64, 127), 10},
        {midi(0xB0, 0, 1), 20},       {{0xC0, 5}, 20},
        {midi(0xE0, 0x00, 0x40), 30}, {midi(0xE0, 0x7F, 0x7F), 31},
        {{0xD1, 0x40}, 40},           {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 50},
        {midi(0x80, 60, 0), 60},      {midi(0xB0, 64, 0), 70},
        {midi(0xBF, 123, 0), 80},
    };
    // Bytes that are no whole message go nowhere: data without a status, a
    // truncated program change, an unterminated or interrupted exclusive.
    std::vector<MidiMessage> sent = played;
    for (const std::vector<std::uint8_t>& bad : std::vector<std::vector<std::uint8_t>>{
             {0x40, 0x10}, {0xC3}, {0xF0, 0x01, 0x02}, {0xF0, 0x01, 0x90, 0xF7}, {0xF4}, {0xC0, 0x80}})
        sent.push_back({bad, 90});
    client->sendInOneBlock(sent);
    ASSERT_TRUE(client->waitForMessages(played.size(), 5s))
        << client->received().size() << " messages; " << host->err();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(client->received(), played);

    ASSERT_TRUE(host->waitForOutput("control ch=15 cc=123 value=0\n", 5s)) << host->out();
    EXPECT_EQ(
        host->outLines(),
        (std::vector<std::string>{
            "note-on ch=0 pitch=60 vel=0.79 id=-1", "control ch=0 cc=64 value=127", "control ch=0 cc=0 value=1",
            "pitch-bend ch=0 value=8192", "pitch-bend ch=0 value=16383", "channel-pressure ch=1 value=64",
            "note-off ch=0 pitch=60 vel=0.00 id=-1", "control ch=0 cc=64 value=0", "control ch=15 cc=123 value=0"}));
}

// A bank select whose first half changes sends its second half again, also
// when that is the value it had: the receiver takes a new first half as
// resetting the second, and the program change after it would pick another
// patch.
TEST_F(JackHostTest, ABankSelectKeepsBothHalves) {
    startHost({"--connect", client->inPort()});
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    const std::vector<MidiMessage> first{
        {midi(0xB0, 1, 64), 0}, {midi(0xB0, 33, 5), 1}, {midi(0xB0, 0, 0), 2}, {midi(0xB0, 32, 5), 3}, {{0xC0, 7}, 4}};
    const std::vector<MidiMessage> second{
        {midi(0xB0, 1, 65), 0}, {midi(0xB0, 33, 5), 1}, {midi(0xB0, 0, 1), 2}, {midi(0xB0, 32, 5), 3}, {{0xC0, 7}, 4}};
    client->sendInOneBlock(first);
    client->sendInOneBlock(second);
    std::vector<MidiMessage> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    client->waitForMessages(expected.size(), 5s);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(client->received(), expected) << host->err();
}

// With --keys chords a key into midi_in leaves midi_out as the chord of its
// note block (C major, the blocks as a new instance has them), at the key's
// offset and velocity; its note-off ends the chord.
TEST_F(JackHostTest, KeysPlayChordsFromMidiIn) {
    // A state file of its own: the run starts from the defaults and keeps the user's file alone.
    const std::string state = "/tmp/vela-keys-test-" + std::to_string(getpid()) + ".state";
    std::remove(state.c_str());
    startHost({"--keys", "chords", "--state", state, "--connect", client->inPort()});
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    client->sendInOneBlock({{midi(0x90, 60, 100), 10}});
    ASSERT_TRUE(client->waitForMessages(3, 5s)) << client->received().size() << " messages; " << host->err();
    std::this_thread::sleep_for(20ms);
    client->sendInOneBlock({{midi(0x80, 60, 0), 4}});
    ASSERT_TRUE(client->waitForMessages(6, 5s)) << client->received().size() << " messages; " << host->err();
    EXPECT_EQ(client->received(), (std::vector<MidiMessage>{{midi(0x90, 60, 100), 10},
                                                            {midi(0x90, 64, 100), 10},
                                                            {midi(0x90, 67, 100), 10},
                                                            {midi(0x80, 60, 100), 4},
                                                            {midi(0x80, 64, 100), 4},
                                                            {midi(0x80, 67, 100), 4}}));
    host.reset();
    std::remove(state.c_str());
}

TEST(StandaloneHost, KeysWithoutAServerSayTheyHaveNothingToListenTo) {
    const std::string state = "/tmp/vela-keys-test-" + std::to_string(getpid()) + ".state";
    ChildProcess host(hostCommand({"--no-editor", "--keys", "chords", "--state", state}), withoutJack());
    ASSERT_TRUE(host.waitForOutput("internal clock", 10s, true)) << host.err();
    host.signal(SIGTERM);
    EXPECT_EQ(host.waitForExit(10s), 0) << host.err();
    EXPECT_NE(host.err().find("--keys chords has nothing to listen to"), std::string::npos) << host.err();
    std::remove(state.c_str());
}

// Notes that sound when the host is told to end get their note-offs on
// midi_out before it exits.
class SignalWhileSoundingTest : public JackHostTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalWhileSoundingTest, ReleasesWhatSoundsBeforeExiting) {
    startHost({"--connect", client->inPort()});
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    client->sendInOneBlock({{midi(0x90, 60, 90), 0}, {midi(0x90, 64, 91), 0}, {midi(0x92, 67, 92), 3}});
    ASSERT_TRUE(client->waitForMessages(3, 5s)) << host->err();
    host->signal(GetParam());
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();

    const auto got = client->received();
    ASSERT_EQ(got.size(), 6u);
    std::vector<std::vector<std::uint8_t>> offs;
    for (std::size_t i = 3; i < got.size(); ++i) offs.push_back(got[i].bytes);
    EXPECT_THAT(offs, ::testing::UnorderedElementsAre(midi(0x80, 60, 90), midi(0x80, 64, 91), midi(0x82, 67, 92)));
}

INSTANTIATE_TEST_SUITE_P(StandaloneHost, SignalWhileSoundingTest, kEndingSignals, signalName);

// What --connect PORT does with the port it is given: connects and says
// so, or says why not and which MIDI inputs there are, and plays on.
// Without --connect it says that midi_out is unconnected and how to
// connect it, as it says how to get sound when there is no server.
struct ConnectCase {
    const char* name;
    std::function<std::string(JackTestClient&)> port;  // empty: no --connect
    const char* said;                                  // the line after "vela-blocks: ", {port} standing for the port
    bool listsInputs;                                  // the line ends with the MIDI inputs there are
};

class ConnectTest : public JackHostTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTest, SaysWhatBecameOfTheConnection) {
    const std::string port = GetParam().port(*client);
    startHost(port.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--connect", port});
    std::string line = "vela-blocks: " + std::string(GetParam().said);
    if (const std::size_t at = line.find("{port}"); at != std::string::npos) line.replace(at, 6, port);
    ASSERT_TRUE(host->waitForOutput(line, 5s, true)) << host->err();
    const std::string rest = host->err().substr(host->err().find(line));
    const std::string said = rest.substr(0, rest.find('\n'));
    if (GetParam().listsInputs) {
        EXPECT_NE(said.find("the MIDI input ports are: "), std::string::npos) << said;
        EXPECT_NE(said.find(client->inPort()), std::string::npos) << said;
        EXPECT_EQ(said.find(name + ":midi_in"), std::string::npos) << "its own input is no choice: " << said;
    }
    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
}

INSTANTIATE_TEST_SUITE_P(
    StandaloneHost, ConnectTest,
    ::testing::Values(ConnectCase{"ToASynthesizer", [](JackTestClient& c) { return c.inPort(); },
                                  "midi_out \u2192 {port}", false},
                      ConnectCase{"ToAMissingPort", [](JackTestClient&) { return std::string("bogus:port"); },
                                  "cannot connect midi_out \u2192 {port}: no such port (yet; connecting when it "
                                  "appears); ",
                                  true},
                      ConnectCase{"ToAClientName", [](JackTestClient&) { return std::string("bogus"); },
                                  "cannot connect midi_out \u2192 {port}: a port is named CLIENT:PORT; ", true},
                      ConnectCase{"ToAnOutput", [](JackTestClient& c) { return c.outPort(); },
                                  "cannot connect midi_out \u2192 {port}: not a MIDI input port; ", true},
                      ConnectCase{"Unasked", [](JackTestClient&) { return std::string(); },
                                  "midi_out is not connected, so nothing is heard yet: connect it to a "
                                  "synthesizer with --connect SYNTH:PORT or a patchbay; ",
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// A port that is not there at the start is connected when it appears.
TEST_F(JackHostTest, ConnectsToAPortThatAppearsLater) {
    const std::string late = "vela-late-" + std::to_string(getpid());
    startHost({"--connect", late + ":in"});
    ASSERT_TRUE(host->waitForOutput("no such port", 5s, true)) << host->err();
    JackTestClient synth(late);
    ASSERT_TRUE(synth.ok());
    ASSERT_TRUE(host->waitForOutput("vela-blocks: midi_out \u2192 " + late + ":in\n", 5s, true)) << host->err();
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    client->sendInOneBlock({{midi(0x90, 65, 80), 0}});
    ASSERT_TRUE(synth.waitForMessages(1, 5s)) << host->err();
    EXPECT_EQ(synth.received()[0].bytes, midi(0x90, 65, 80));
}

// A host and a test client on a server of the test's own.
class PrivateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "jackd did not start: " << server.log();
        joinClient();
    }
    void joinClient() {
        client = std::make_unique<JackTestClient>("vela-test", server.name());
        ASSERT_TRUE(client->ok());
    }
    void startHost(const std::vector<std::string>& extra, const std::string& awaited) {
        host = std::make_unique<ChildProcess>(
            hostCommand(extra), std::map<std::string, std::string>{{"JACK_DEFAULT_SERVER", server.name()}});
        ASSERT_TRUE(host->waitForOutput(awaited, 10s, true)) << host->err();
    }

    PrivateJackServer server;
    std::unique_ptr<JackTestClient> client;
    std::unique_ptr<ChildProcess> host;
};

// Connected to its own input, midi_out would feed the host's notes back
// into it without end: refused before the client plays at all.
class OwnPortTest : public PrivateServerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OwnPortTest, IsRefusedWithStatusTwo) {
    const std::string port = std::string("vela-blocks:") + GetParam();
    startHost({"--no-editor", "--connect", port}, "refusing --connect " + port);
    EXPECT_EQ(host->waitForExit(10s), 2) << host->err();
    EXPECT_NE(host->err().find("own port"), std::string::npos) << host->err();
    EXPECT_NE(host->err().find("the MIDI input ports are: " + client->inPort()), std::string::npos) << host->err();
    EXPECT_EQ(host->err().find("playing through"), std::string::npos) << "it never processed: " << host->err();
    EXPECT_EQ(host->out(), "");
}

INSTANTIATE_TEST_SUITE_P(StandaloneHost, OwnPortTest, ::testing::Values("midi_in", "midi_out"),
                         [](const auto& info) { return std::string(info.param); });

// The server stops while a note sounds: the host carries on with the
// internal clock and printing, and the note's note-off is printed at the end.
TEST_F(PrivateServerTest, FallsBackToPrintingAndStillReleases) {
    startHost({"--no-editor"}, "playing through JACK client");
    const std::string name = clientName(host->err());
    ASSERT_TRUE(client->waitForPort(name + ":midi_in", 5s));
    ASSERT_TRUE(client->connect(name + ":midi_out", client->inPort()));
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    client->sendInOneBlock({{midi(0x90, 62, 127), 0}});
    ASSERT_TRUE(client->waitForMessages(1, 5s));

    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(host->waitForOutput("went away", 10s, true)) << host->err();
    ASSERT_TRUE(host->waitForOutput("playing through internal clock", 10s, true)) << host->err();
    EXPECT_EQ(host->out(), "") << "nothing new played after the fall-back";
    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
    EXPECT_EQ(host->outLines(), (std::vector<std::string>{"note-off ch=0 pitch=62 vel=1.00 id=-1"}));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The server stops and starts again: the host rejoins it, its ports come
// back and the --connect connection is made again.
TEST_F(PrivateServerTest, RejoinsTheServerWhenItComesBack) {
    const std::string connected = "vela-blocks: midi_out \u2192 " + client->inPort() + "\n";
    startHost({"--no-editor", "--connect", client->inPort()}, connected);
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(host->waitForOutput("playing through internal clock", 10s, true)) << host->err();
    client.reset();

    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_NO_FATAL_FAILURE(joinClient());
    ASSERT_TRUE(host->waitForOutput("the JACK server is back", 10s, true)) << host->err();
    const auto restored = Clock::now() + 10s;
    while (occurrences(host->err(), connected) < 2 && Clock::now() < restored) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(occurrences(host->err(), connected), 2u) << host->err();
    const std::string err = host->err();
    const std::string name = clientName(err.substr(err.find("the JACK server is back")));
    ASSERT_TRUE(client->waitForPort(name + ":midi_in", 5s)) << err;

    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    client->sendInOneBlock({{midi(0x90, 67, 100), 0}});
    ASSERT_TRUE(client->waitForMessages(1, 5s)) << "nothing came back through midi_out: " << host->err();
    host->signal(SIGINT);
    EXPECT_EQ(host->waitForExit(10s), 0) << host->err();
    EXPECT_EQ(client->received().back().bytes, midi(0x80, 67, 100)) << "the note released at the end";
}

}  // namespace
}  // namespace vl::test
