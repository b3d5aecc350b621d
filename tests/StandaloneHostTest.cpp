// vela-blocks as a user runs it: a child process with its command line,
// its printed events, its JACK ports and its end on a signal.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/JackTestClient.h"
#include "support/StandaloneCommand.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;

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
                      UsageCase{"MissingBundle",
                                {"--bundle", "/nonexistent/vela.blocks.vst3", "--no-editor"},
                                "/nonexistent/vela.blocks.vst3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandaloneHost, HelpDescribesBothWaysOutAndTheOptions) {
    ChildProcess host({VELA_HOST_PATH, "--help"});
    ASSERT_EQ(host.waitForExit(10s), 0);
    const std::string help = host.out();
    for (const char* text : {"midi_out", "midi_in", "--connect PORT", "--print-events", "--bundle PATH", "--no-editor",
                             "256 frames at 48 kHz", "note-on ch=0 pitch=60 vel=0.79 id=0", "SIGINT", "SIGTERM"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

// Without a server the internal clock runs and the host waits, printing
// nothing while nothing plays, until a signal ends it cleanly.
class NoServerTest : public ::testing::TestWithParam<int> {};

TEST_P(NoServerTest, RunsOnTheInternalClockUntilASignal) {
    ChildProcess host(hostCommand({"--no-editor"}), withoutJack());
    ASSERT_TRUE(host.waitForOutput("internal clock (48000 Hz, 256 frames)", 10s, true)) << host.err();
    std::this_thread::sleep_for(100ms);
    host.signal(GetParam());
    EXPECT_EQ(host.waitForExit(10s), 0) << host.err();
    EXPECT_EQ(host.out(), "");
    EXPECT_EQ(host.err().find("JACK server"), std::string::npos) << "probing for a server is not an error";
}

INSTANTIATE_TEST_SUITE_P(StandaloneHost, NoServerTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM"); });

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
        ASSERT_TRUE(host->waitForOutput("playing through", 10s, true)) << host->err();
        name = clientName(host->err());
        ASSERT_FALSE(name.empty()) << "the host did not become a JACK client: " << host->err();
        ASSERT_TRUE(client->waitForPort(name + ":midi_out", 5s));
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
    client->sendInOneBlock(played);
    ASSERT_TRUE(client->waitForMessages(played.size(), 5s))
        << client->received().size() << " messages; " << host->err();
    EXPECT_EQ(client->received(), played);

    ASSERT_TRUE(host->waitForOutput("control ch=15 cc=123 value=0\n", 5s)) << host->out();
    EXPECT_EQ(
        host->outLines(),
        (std::vector<std::string>{
            "note-on ch=0 pitch=60 vel=0.79 id=-1", "control ch=0 cc=64 value=127", "control ch=0 cc=0 value=1",
            "pitch-bend ch=0 value=8192", "pitch-bend ch=0 value=16383", "channel-pressure ch=1 value=64",
            "note-off ch=0 pitch=60 vel=0.00 id=-1", "control ch=0 cc=64 value=0", "control ch=15 cc=123 value=0"}));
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
    std::sort(offs.begin(), offs.end());
    EXPECT_EQ(offs, (std::vector{midi(0x80, 60, 90), midi(0x80, 64, 91), midi(0x82, 67, 92)}));
}

INSTANTIATE_TEST_SUITE_P(StandaloneHost, SignalWhileSoundingTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM"); });

// The server stops while a note sounds: the host carries on with the
// internal clock and printing, and the note's note-off is printed at the end.
TEST(StandaloneHostServerLoss, FallsBackToPrintingAndStillReleases) {
    // One name per build tree: JACK keeps a small table of server names,
    // and a server that ends uncleanly leaves its entry until a server of
    // the same name starts again.
    const std::string server = "vela-private-" + std::to_string(std::hash<std::string>{}(VELA_HOST_PATH) % 100000);
    ChildProcess jackd({VELA_JACKD_PATH, "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"});
    std::unique_ptr<JackTestClient> client;
    for (int attempt = 0; attempt < 400 && !(client && client->ok()); ++attempt) {
        std::this_thread::sleep_for(25ms);
        client = std::make_unique<JackTestClient>("vela-test", server);
    }
    ASSERT_TRUE(client && client->ok()) << "jackd did not start: " << jackd.err();

    ChildProcess host(hostCommand({"--no-editor"}), {{"JACK_DEFAULT_SERVER", server}});
    ASSERT_TRUE(host.waitForOutput("playing through JACK client", 10s, true)) << host.err();
    const std::string name = clientName(host.err());
    ASSERT_TRUE(client->waitForPort(name + ":midi_in", 5s));
    ASSERT_TRUE(client->connect(name + ":midi_out", client->inPort()));
    ASSERT_TRUE(client->connect(client->outPort(), name + ":midi_in"));
    std::this_thread::sleep_for(50ms);
    client->sendInOneBlock({{midi(0x90, 62, 127), 0}});
    ASSERT_TRUE(client->waitForMessages(1, 5s));

    jackd.signal(SIGTERM);
    ASSERT_TRUE(jackd.waitForEnd(10s));
    ASSERT_TRUE(host.waitForOutput("went away", 10s, true)) << host.err();
    ASSERT_TRUE(host.waitForOutput("playing through internal clock", 10s, true)) << host.err();
    EXPECT_EQ(host.out(), "") << "nothing new played after the fall-back";
    host.signal(SIGINT);
    EXPECT_EQ(host.waitForExit(10s), 0) << host.err();
    EXPECT_EQ(host.outLines(), (std::vector<std::string>{"note-off ch=0 pitch=62 vel=1.00 id=-1"}));
}

}  // namespace
}  // namespace vl::test
