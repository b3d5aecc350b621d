// The controller in a host: a chord built from a compiled-in chord box goes
// through the controller's messenger and the host's connection, and sounds.
#include "chords/ChordVoicing.h"
#include "controller/VSTController.h"
#include "processor/SettingsMessage.h"
#include "support/BundleFixture.h"
#include "support/EventMatchers.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Adds the controller object to a running instance, so that tests can reach its context directly
// while messages still travel through the host. The base SetUp has to run first, as it provides
// the instance the controller is taken from. A failed assertion in SetUp keeps the test body from
// running with a null pointer.
class ControllerTest : public RunningInstanceTest {
protected:
    void SetUp() override {
        RunningInstanceTest::SetUp();
        controller = pluginObject<VSTController>(instance->controller());
        ASSERT_NE(controller, nullptr);
    }

    IContext& context() { return controller->getContext(); }
    // Advances the processor by one block of 128 samples and returns the note events of that block
    // alone. A message shows its effect only in a later call, and a call whose result is dropped
    // serves to use up events.
    std::vector<NoteEvent> run() {
        block.process(*instance->processor(), 128);
        return noteEvents(block.output().all());
    }

    VSTController* controller = nullptr;
};

// The context's messenger pointer follows the connection: null before it, the controller's own
// messenger during it, null again afterwards. Code that keeps the pointer must ask again after a
// reconnect.
TEST_F(ControllerTest, MessengerIsReachableOnlyWhileConnected) {
    EXPECT_EQ(context().getMidiMessenger(), nullptr);
    ASSERT_TRUE(instance->connect());
    EXPECT_EQ(context().getMidiMessenger(), &controller->getMessenger());
    instance->disconnect();
    EXPECT_EQ(context().getMidiMessenger(), nullptr);
}

TEST_F(ControllerTest, ChordBoxSoundsThroughTheHost) {
    ASSERT_TRUE(instance->connect());
    IMidiMessenger* messenger = context().getMidiMessenger();
    ASSERT_NE(messenger, nullptr);

    const ConfigData& config = context().getConfig();
    const ChordStackEntry& upperV = config.chordGroups.at(4).chordStack.at(2);  // "Maj9\nUpper V"
    const std::vector<MidiNote> notes = buildChordNotes(context().getVoicingSettings(), 2, 0, upperV, config);
    ASSERT_EQ(notes.size(), 5u);

    EXPECT_FALSE(messenger->isPlaying());
    ASSERT_TRUE(messenger->sendNotes(notes));
    EXPECT_TRUE(messenger->isPlaying());
    const auto ons = run();
    // The pitches are D, F sharp, A, C sharp and E, the Maj9 chord of the box built on D. The
    // second number counts through the chord from 0, and the note-offs below must carry the same
    // numbers to end the right notes.
    EXPECT_EQ(ons, (std::vector{on(50, 0), on(54, 1), on(69, 2), on(73, 3), on(76, 4)}));
    // Velocities go from MIDI's 0..127 to the host's 0..1, so 127 becomes 1.0 and 63 about 0.496.
    // They are read from the raw events and compared with what buildChordNotes chose.
    const auto& events = block.output().all();
    for (std::size_t i = 0; i < notes.size(); ++i)
        EXPECT_FLOAT_EQ(events[i].noteOn.velocity, notes[i].velocity / 127.0f);

    ASSERT_TRUE(messenger->stopNotes());
    EXPECT_FALSE(messenger->isPlaying());
    EXPECT_EQ(run(), (std::vector{off(50, 0), off(54, 1), off(69, 2), off(73, 3), off(76, 4)}));
}

TEST_F(ControllerTest, StopWithNothingPlayingSendsNothing) {
    ASSERT_TRUE(instance->connect());
    IMidiMessenger* messenger = context().getMidiMessenger();
    // Counted after connecting, because a new peer is sent messages of its own. A stop with
    // nothing to stop succeeds without creating a message.
    const int before = instance->hostApplication().messagesCreated();
    EXPECT_TRUE(messenger->stopNotes());
    EXPECT_EQ(instance->hostApplication().messagesCreated(), before);
}

TEST_F(ControllerTest, EmptyAndOversizedChordsAreSentWhole) {
    ASSERT_TRUE(instance->connect());
    IMidiMessenger* messenger = context().getMidiMessenger();
    MidiNote n;
    std::vector<MidiNote> ten;
    for (int i = 0; i < 10; ++i) {
        n.pitch = static_cast<std::uint8_t>(60 + i);
        ten.push_back(n);
    }
    ASSERT_TRUE(messenger->sendNotes(ten));
    const auto played = run();
    // Of pitches 60 to 69 the first eight sound, up to 67. The messenger does not shorten the
    // list; the limit applies on the processor's side.
    ASSERT_EQ(played.size(), 8u);
    EXPECT_EQ(played.back(), on(67, 7));

    ASSERT_TRUE(messenger->sendNotes({}));
    // An empty chord counts as playing although nothing sounds: the messenger remembers that a
    // chord was sent and a stop is due, not how many notes it had.
    EXPECT_TRUE(messenger->isPlaying());
    EXPECT_EQ(run().size(), 8u) << "the empty chord releases all eight";
    EXPECT_TRUE(run().empty());
}

TEST_F(ControllerTest, EnvelopeBytesAreTheWholeList) {
    // The controller's messages reach the processor through the host's
    // proxy; catching them at a plain connection point shows their bytes.
    struct Catcher : host::HostObject<IConnectionPoint> {
        tresult connect(IConnectionPoint*) override { return kResultOk; }
        tresult disconnect(IConnectionPoint*) override { return kResultOk; }
        // Copies the bytes out, since they belong to the message and may not outlast this call.
        // Ids other than the envelope's and the settings' are looked up under the stop attribute;
        // the null and 0 set beforehand give an empty payload when nothing is filled in. The
        // kResultFalse returned here still counts as delivered for the sender.
        tresult notify(IMessage* message) override {
            ids.push_back(message->getMessageID());
            const void* data = nullptr;
            uint32 size = 0;
            const char* attr = ids.back() == "midiEnvelopeId"   ? "midiEnvelopeAttr"
                               : ids.back() == "velaSettingsId" ? "velaSettingsAttr"
                                                                : "midiStopAttr";
            message->getAttributes()->getBinary(attr, data, size);
            payloads.emplace_back(static_cast<const std::uint8_t*>(data),
                                  static_cast<const std::uint8_t*>(data) + size);
            return kResultFalse;
        }
        std::vector<std::string> ids;
        std::vector<std::vector<std::uint8_t>> payloads;
    };
    auto catcher = host::Ref<Catcher>::adopt(new Catcher);
    auto point = host::queryRef<IConnectionPoint>(instance->controller());
    ASSERT_EQ(point->connect(catcher.get()), kResultOk);
    // Fatal on a mismatch, because the settings are read from the fourth payload below and the
    // order of the messages decides which one that is.
    ASSERT_EQ(catcher->ids,
              (std::vector<std::string>{"choiceStateId", "keyChordSetId", "progressionId", "velaSettingsId"}))
        << "a new peer gets the choices, the key chords, the progression and every setting first";
    SettingValues sent;
    std::uint32_t mask = 0;
    ASSERT_TRUE(
        decodeSettings(catcher->payloads[3].data(), static_cast<uint32>(catcher->payloads[3].size()), sent, mask));
    // The mask tells which settings a message carries. A new peer knows none of them, so it must
    // get the full set.
    EXPECT_EQ(mask, kAllSettings);
    EXPECT_EQ(sent, settingsOf(controller->getChoices().state()));
    // Emptied so that the chords' messages start at index 0.
    catcher->ids.clear();
    catcher->payloads.clear();
    IMidiMessenger* messenger = context().getMidiMessenger();
    ASSERT_NE(messenger, nullptr);

    MidiNote a;
    a.pitch = 61;
    a.velocity = 99;
    // One note more than the processor plays at once, which shows that the envelope is not cut to
    // eight.
    std::vector<MidiNote> nine(9, a);
    ASSERT_TRUE(messenger->sendNotes(nine));
    ASSERT_TRUE(messenger->sendNotes({}));
    ASSERT_TRUE(messenger->stopNotes());
    // Chords carry no settings: those went out as they changed.
    ASSERT_EQ(catcher->ids, (std::vector<std::string>{"midiEnvelopeId", "midiEnvelopeId", "midiStopId"}));
    const auto& env = catcher->payloads[0];
    // A header of 14 bytes is followed by 8 bytes for each note: nine notes make 86 bytes, and the
    // first note begins at byte 14. An empty chord is the header alone.
    ASSERT_EQ(env.size(), 14u + 8u * 9u);
    EXPECT_EQ(env[0], 0x4C);
    EXPECT_EQ(env[1], 0x56);
    EXPECT_EQ(env[2], 9);
    // Stored low byte first: 960 is 0x03C0, so byte 6 holds 0xC0 and byte 7 holds 0x03.
    EXPECT_EQ(env[6] | env[7] << 8, 960);
    EXPECT_EQ(env[14], 1);   // flag
    EXPECT_EQ(env[16], 61);  // pitch
    EXPECT_EQ(env[17], 99);  // velocity
    EXPECT_EQ(catcher->payloads[1].size(), 14u);
    // A stop has no content but still carries one byte, as sendBinaryMessage refuses a size of 0.
    EXPECT_EQ(catcher->payloads[2].size(), 1u);
    point->disconnect(catcher.get());
}

TEST_F(ControllerTest, FailedFirstChordLeavesNothingPlaying) {
    ASSERT_TRUE(instance->connect());
    IMidiMessenger* messenger = context().getMidiMessenger();
    instance->hostApplication().refuseMessages = true;
    MidiNote n;
    n.pitch = 60;
    EXPECT_FALSE(messenger->sendNotes({n}));
    EXPECT_FALSE(messenger->isPlaying());
    // Nothing was delivered, so no stop is owed, and stopNotes succeeds even though the host still
    // refuses messages.
    EXPECT_TRUE(messenger->stopNotes());

    // A payload the host cannot store is not sent at all.
    instance->hostApplication().refuseMessages = false;
    // Here the host does create the message but fails to store the bytes in it, which is a later
    // point of failure than the one above.
    instance->hostApplication().onMessageCreated = [](host::HostMessage& m) {
        m.attributeList().failSets(kOutOfMemory);
    };
    EXPECT_FALSE(messenger->sendNotes({n}));
    EXPECT_FALSE(messenger->isPlaying());
    EXPECT_TRUE(run().empty());
}

TEST_F(ControllerTest, AFailedLaterChordKeepsTheStopOwed) {
    ASSERT_TRUE(instance->connect());
    IMidiMessenger* messenger = context().getMidiMessenger();
    MidiNote n;
    n.pitch = 60;
    ASSERT_TRUE(messenger->sendNotes({n}));
    // Uses up the note-on, so that the last run shows the note-off alone.
    run();
    instance->hostApplication().refuseMessages = true;
    EXPECT_FALSE(messenger->sendNotes({n})) << "the failure is reported";
    EXPECT_TRUE(messenger->isPlaying()) << "the first chord still needs its stop";
    // A stop that could not be sent stays owed, so the messenger goes on reporting a chord as
    // playing and a later call can try again. Clearing the flag here would leave the note hanging.
    EXPECT_FALSE(messenger->stopNotes());
    EXPECT_TRUE(messenger->isPlaying());
    instance->hostApplication().refuseMessages = false;
    EXPECT_TRUE(messenger->stopNotes());
    EXPECT_EQ(run(), (std::vector{off(60, 0)}));
}

TEST_F(ControllerTest, WithoutAPeerSendingCountsAsDelivered) {
    // Connected to nobody: the base answers kResultFalse, which counts as sent.
    auto point = host::queryRef<IConnectionPoint>(instance->controller());
    // The null peer is refused, yet the messenger can be reached after this call, which lets the
    // test send with nobody at the other end.
    EXPECT_EQ(point->connect(nullptr), kInvalidArgument);
    IMidiMessenger* messenger = context().getMidiMessenger();
    ASSERT_NE(messenger, nullptr);
    MidiNote n;
    EXPECT_TRUE(messenger->sendNotes({n}));
    EXPECT_TRUE(messenger->isPlaying());
    // A missing sender, missing data and a size of 0 are each refused on their own, with the other
    // arguments valid.
    EXPECT_FALSE(VSTController::sendBinaryMessage(nullptr, "x", "y", &n, 1));
    EXPECT_FALSE(VSTController::sendBinaryMessage(controller, "x", "y", nullptr, 1));
    EXPECT_FALSE(VSTController::sendBinaryMessage(controller, "x", "y", &n, 0));
}

TEST_F(ControllerTest, AnswersTheHostsOtherQuestions) {
    IEditController& edit = *instance->controller();
    EXPECT_EQ(edit.setComponentHandler(nullptr), kResultTrue);
    // Only "editor" names a view (the editor tests open it).
    for (const char* name : {"Editor", "", "view"}) EXPECT_EQ(edit.createView(name), nullptr) << name;
    EXPECT_EQ(edit.createView(nullptr), nullptr);

    auto edit2 = host::queryRef<IEditController2>(instance->controller());
    ASSERT_TRUE(edit2);
    EXPECT_EQ(edit2->openHelp(false), kResultFalse);
    EXPECT_EQ(edit2->openAboutBox(false), kResultFalse);
    EXPECT_EQ(edit2->setKnobMode(kLinearMode), kResultTrue);

    auto point = host::queryRef<IConnectionPoint>(instance->controller());
    EXPECT_EQ(point->notify(nullptr), kResultFalse);
    EXPECT_STREQ(controller->isA(), "VSTController");
    // The type query also answers for the names of base classes, not just the object's own.
    EXPECT_TRUE(controller->isTypeOf("EditController"));
    EXPECT_TRUE(controller->isTypeOf("ComponentBase"));
}

// The strum set in the editor reaches the processor with the next chord:
// C E G at 30 ms, 1440 samples apart at 48 kHz, in blocks of 128. With the
// voicing at Lead the next chord is placed near it.
TEST_F(ControllerTest, ChordsFollowTheEditorsPlaySettings) {
    ASSERT_TRUE(instance->connect());
    IMidiMessenger* messenger = context().getMidiMessenger();
    ChoiceModel& choices = controller->getChoices();
    choices.setStrumMs(30);
    choices.setStrumDirection(static_cast<std::uint8_t>(StrumDirection::kDown));
    choices.setVoicing(kVoicingLead);  // the first chord sounds as built
    MidiNote n;
    std::vector<MidiNote> chord;
    for (int p : {60, 64, 67}) {
        n.pitch = static_cast<std::uint8_t>(p);
        chord.push_back(n);
    }
    ASSERT_TRUE(messenger->sendNotes(chord));
    // Block b starts at sample 128 times b. The second note, at 1440, falls in block 11 at offset
    // 32, and the third, at 2880, in block 22 at offset 64. Forty blocks reach 5120 samples, well
    // past the last start. Strumming down begins with the highest pitch.
    std::vector<std::pair<int, int>> started;  // pitch, absolute sample
    for (int b = 0; b < 40; ++b)
        for (const NoteEvent& e : run()) started.emplace_back(e.pitch, b * 128 + e.sampleOffset);
    EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{67, 0}, {64, 1440}, {60, 2880}}));

    // Without a strum the whole chord starts in one block, so a single run is enough below.
    choices.setStrumMs(0);
    std::vector<MidiNote> f;
    for (int p : {65, 69, 72}) {
        n.pitch = static_cast<std::uint8_t>(p);
        f.push_back(n);
    }
    ASSERT_TRUE(messenger->sendNotes(f));
    std::vector<int> ons;
    for (const NoteEvent& e : run())
        if (e.on) ons.push_back(e.pitch);
    // F A C was built as 65, 69, 72. Near 60, 64, 67 the C drops an octave to 60, and the voices
    // move by 0, 1 and 2 semitones instead of 5 each.
    EXPECT_EQ(ons, (std::vector<int>{60, 65, 69}));
}

TEST_F(ControllerTest, ContextOutlivesConnectionsAndKeepsItsSettings) {
    // Set before the first connection, so the values must survive both connecting and a disconnect
    // in between. The saved chords' revision staying at 1 shows that reconnecting does not edit
    // them again.
    context().getChoices().setOctave(2);
    context().getChoices().addSavedChord("x", {});
    ASSERT_TRUE(instance->connect());
    instance->disconnect();
    ASSERT_TRUE(instance->connect());
    EXPECT_EQ(context().getVoicingSettings().octave, 2);
    EXPECT_EQ(context().getChoices().savedChordsRevision(), 1u);
    EXPECT_EQ(context().getChoices().state().octave, 2);
    EXPECT_EQ(context().getConfig().chordLibrary.size(), 51u);
}

}  // namespace
}  // namespace vl::test
