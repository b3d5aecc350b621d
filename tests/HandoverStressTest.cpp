// The message thread sends chords and stops while the audio thread
// processes: no chord may ever be played half old and half new, the last
// chord sent is the one left sounding, and every note-on gets exactly one
// note-off. Run under ThreadSanitizer in CI.
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "controller/VSTController.h"
#include "processor/Progression.h"
#include "support/BundleFixture.h"
#include "support/Messages.h"
#include "support/StateStreams.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A failed assertion returns from a test: its sender is told and joined.
struct JoinOnExit {
    std::thread& thread;
    std::atomic<bool>& abandoned;
    ~JoinOnExit() {
        abandoned.store(true);
        if (thread.joinable()) thread.join();
    }
};

// The plug-in's notes on the output, by id: a note-on must start an id not
// sounding and a note-off end one that is. `take` fails fatally otherwise,
// so call it under ASSERT_NO_FATAL_FAILURE.
struct SoundingNotes {
    std::set<int> ids;
    int noteOns = 0;
    void take(const Event& e) {
        if (e.type == Event::kNoteOnEvent) {
            ASSERT_TRUE(ids.insert(e.noteOn.noteId).second) << "a note id started twice";
            ++noteOns;
        } else if (e.type == Event::kNoteOffEvent) {
            ASSERT_EQ(ids.erase(e.noteOff.noteId), 1u) << "a note-off without its note-on";
        }
    }
};

// Chord k has 1 + k % 8 notes; every note carries k in pitch and velocity
// and its place in the chord in its channel (one note per channel and
// pitch sounds once), so a mixed chord shows at once.
std::vector<MidiNote> signedChord(int k) {
    const int count = 1 + k % 8;
    std::vector<MidiNote> notes;
    for (int i = 0; i < count; ++i) notes.push_back(note(k % 120, 1 + k / 120, i));  // a velocity of 1 or more
    return notes;
}

TEST_F(BundleTest, ConcurrentChordsArriveWholeAndTheLastOneWins) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 64));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    constexpr int kChords = 15000;  // 1 + k / 120 stays below 128

    // The sender waits for a new block before every third chord, and the
    // processing loop yields after each block, so the two threads interleave
    // densely whether they run on two cores or take turns on one.
    std::atomic<bool> done{false};
    std::atomic<int> blocksProcessed{0};
    std::thread sender([&] {
        int blockAtLastWait = 0;
        for (int k = 0; k < kChords; ++k) {
            if (k % 3 == 0) {
                while (blocksProcessed.load() == blockAtLastWait) std::this_thread::yield();
                blockAtLastWait = blocksProcessed.load();
            }
            sendChord(*point, signedChord(k));
        }
        done.store(true);
    });

    host::ProcessBlock block(64, 64);
    int lastSeen = -1;
    int blocksWithChord = 0;
    bool finalPass = false;
    while (true) {
        const bool finished = done.load();
        block.process(*instance->processor(), 32);
        blocksProcessed.fetch_add(1);
        std::this_thread::yield();
        std::vector<Event> ons;
        for (const Event& e : block.output().all())
            if (e.type == Event::kNoteOnEvent) ons.push_back(e);
        if (!ons.empty()) {
            ++blocksWithChord;
            const int count = static_cast<int>(ons.size());
            for (int i = 0; i < count; ++i) {
                const Event& e = ons[static_cast<std::size_t>(i)];
                ASSERT_EQ(e.noteOn.pitch, ons.front().noteOn.pitch) << "notes of two chords mixed";
                ASSERT_EQ(e.noteOn.velocity, ons.front().noteOn.velocity) << "notes of two chords mixed";
                ASSERT_EQ(e.noteOn.channel, i) << "a chord lost notes";
            }
            const int k = ons.front().noteOn.pitch +
                          120 * static_cast<int>(std::lround(ons.front().noteOn.velocity * 127.0f) - 1);
            ASSERT_GT(k, lastSeen) << "an older chord played after a newer one";
            ASSERT_EQ(1 + k % 8, count) << "a chord lost or gained notes";
            lastSeen = k;
        }
        if (finalPass) break;
        if (finished) finalPass = true;  // one more block takes whatever was published last
    }
    sender.join();
    EXPECT_EQ(lastSeen, kChords - 1);
    EXPECT_GT(blocksWithChord, kChords / 10) << "the threads hardly interleaved";
}

// Chords alternate with stops, and the sender sometimes waits for a block
// between a chord and its stop and sometimes not, so stops land before,
// with and after the take-over of their chord.
TEST_F(BundleTest, ConcurrentChordsAndStopsReleaseEveryNoteOnce) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 64));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    constexpr int kChords = 6000;

    std::atomic<bool> done{false};
    std::atomic<int> blocksProcessed{0};
    std::thread sender([&] {
        for (int k = 0; k < kChords; ++k) {
            const int before = blocksProcessed.load();
            sendChord(*point, {note(40 + k % 40), note(90 + k % 30)});
            if (k % 2 == 0)
                while (blocksProcessed.load() == before) std::this_thread::yield();
            if (k % 3 != 2) sendStop(*point);
        }
        sendStop(*point);
        done.store(true);
    });

    host::ProcessBlock block(64, 64);
    SoundingNotes sounding;
    bool finalPass = false;
    while (true) {
        const bool finished = done.load();
        block.process(*instance->processor(), 32);
        blocksProcessed.fetch_add(1);
        std::this_thread::yield();
        int onsInBlock = 0;
        for (const Event& e : block.output().all()) {
            ASSERT_NO_FATAL_FAILURE(sounding.take(e));
            if (e.type == Event::kNoteOnEvent) ++onsInBlock;
            if (e.type == Event::kNoteOffEvent) {
                ASSERT_TRUE(e.sampleOffset == 0 || e.sampleOffset == 31) << e.sampleOffset;
            }
        }
        ASSERT_TRUE(onsInBlock == 0 || onsInBlock == 2) << "a chord lost or gained notes";
        ASSERT_LE(sounding.ids.size(), 2u);
        if (finalPass) break;
        if (finished) finalPass = true;
    }
    sender.join();
    EXPECT_TRUE(sounding.ids.empty()) << "notes left sounding after the last stop";
    EXPECT_GT(sounding.noteOns, kChords / 2) << "the threads hardly interleaved";
}

// A project loaded while chords play: the message thread restores the
// component's state between chords; each restore releases the chord it
// finds, so every note-on still gets exactly one note-off and nothing
// sounds after the last restore.
TEST_F(BundleTest, ConcurrentRestoresReleaseEveryNoteOnce) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 64));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    const Bytes state = savedState(*instance->component());
    constexpr int kChords = 3000;

    std::atomic<bool> done{false};
    std::atomic<int> blocksProcessed{0};
    std::thread sender([&] {
        for (int k = 0; k < kChords; ++k) {
            const int before = blocksProcessed.load();
            sendChord(*point, {note(40 + k % 40), note(90 + k % 30)});
            if (k % 2 == 0)
                while (blocksProcessed.load() == before) std::this_thread::yield();
            restore(*instance->component(), *instance->controller(), StateEntry::kComponentSetState, state);
        }
        done.store(true);
    });

    host::ProcessBlock block(64, 64);
    SoundingNotes sounding;
    bool finalPass = false;
    while (true) {
        const bool finished = done.load();
        block.process(*instance->processor(), 32);
        blocksProcessed.fetch_add(1);
        std::this_thread::yield();
        for (const Event& e : block.output().all()) ASSERT_NO_FATAL_FAILURE(sounding.take(e));
        ASSERT_LE(sounding.ids.size(), 2u);
        if (finalPass) break;
        if (finished) finalPass = true;
    }
    sender.join();
    EXPECT_TRUE(sounding.ids.empty()) << "notes left sounding after the last restore";
    EXPECT_GT(sounding.noteOns, kChords / 2) << "the threads hardly interleaved";
}

// Key tables arrive while keys play. Table g maps key 60 to 1 + g % 8 notes
// 40, 45, 50, ... all at velocity 1 + g % 120; every fifth table is of the
// saved mode and the next one of chords, so mode switches release held keys
// too. Each block presses key 60 on one channel and lifts it on the channel
// pressed four blocks before, so keys never share a pitch. A key's chord
// must come whole from one table, and every note-on gets one note-off.
TEST_F(BundleTest, KeyTablesChangeWhileKeysPlay) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 64));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    constexpr int kTables = 4000;

    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};  // the audio side failed and stopped
    std::atomic<int> blocksProcessed{0};
    std::thread sender([&] {
        for (int g = 0; g < kTables && !abandoned.load(); ++g) {
            if (g % 2 == 0) {
                const int before = blocksProcessed.load();
                while (blocksProcessed.load() == before && !abandoned.load()) std::this_thread::yield();
            }
            std::vector<int> pitches;
            for (int i = 0; i <= g % 8; ++i) pitches.push_back(40 + 5 * i);
            KeyTable table = keyTable(g % 5 == 4 ? KeyboardMode::saved : KeyboardMode::chords, {{60, pitches}}, false);
            for (auto& v : table.keys[60].velocities) v = static_cast<std::uint8_t>(1 + g % 120);
            sendKeyTable(*point, table);
        }
        done.store(true);
    });

    JoinOnExit joinOnExit{sender, abandoned};

    host::ProcessBlock block(64, 256);
    SoundingNotes sounding;
    int pressesHeard = 0;
    bool finalPass = false;
    for (int n = 0;; ++n) {
        const bool finished = done.load();
        block.input().clear();
        Event down = keyEvent(true, 60, 3, n % 16);
        Event up = keyEvent(false, 60, 20, (n + 12) % 16);
        block.input().addEvent(down);
        block.input().addEvent(up);
        block.process(*instance->processor(), 32);
        blocksProcessed.fetch_add(1);
        std::this_thread::yield();
        std::vector<Event> ons;
        for (const Event& e : block.output().all()) {
            // Passed through (no table yet): the input's own, id -1.
            if (e.type == Event::kNoteOnEvent && e.noteOn.noteId < 0) continue;
            if (e.type == Event::kNoteOffEvent && e.noteOff.noteId < 0) continue;
            ASSERT_NO_FATAL_FAILURE(sounding.take(e));
            if (e.type == Event::kNoteOnEvent) {
                ASSERT_EQ(e.sampleOffset, 3);
                ons.push_back(e);
            }
        }
        if (!ons.empty()) {
            ++pressesHeard;
            const int velocity = static_cast<int>(std::lround(ons.front().noteOn.velocity * 127.0f));
            ASSERT_EQ(static_cast<int>(ons.size()), 1 + (velocity - 1) % 8) << "a chord lost or gained notes";
            for (std::size_t i = 0; i < ons.size(); ++i) {
                ASSERT_EQ(ons[i].noteOn.pitch, 40 + 5 * static_cast<int>(i)) << "notes of two tables mixed";
                ASSERT_EQ(ons[i].noteOn.velocity, ons.front().noteOn.velocity) << "notes of two tables mixed";
                ASSERT_EQ(ons[i].noteOn.channel, n % 16);
            }
        }
        if (finalPass) break;
        if (finished) finalPass = true;
    }
    block.input().clear();
    for (int channel = 0; channel < 16; ++channel) {
        Event up = keyEvent(false, 60, 0, channel);
        block.input().addEvent(up);
    }
    block.process(*instance->processor(), 32);
    for (const Event& e : block.output().all())
        if (e.type == Event::kNoteOffEvent) sounding.ids.erase(e.noteOff.noteId);
    EXPECT_TRUE(sounding.ids.empty()) << "notes left sounding after every key was lifted";
    EXPECT_GT(pressesHeard, kTables / 10) << "the threads hardly interleaved";
}

// Play settings change between chords (strum times, directions, spreads,
// lead on and off) while chords strum across blocks and stops cut them
// short: every note-on still gets exactly one note-off, and nothing is
// left sounding or waiting after the last stop.
TEST_F(BundleTest, ConcurrentPlaySettingsAndStrumsReleaseEveryNoteOnce) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 64));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    constexpr int kChords = 3000;

    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::atomic<int> blocksProcessed{0};
    std::thread sender([&] {
        for (int k = 0; k < kChords && !abandoned.load(); ++k) {
            sendPlaySettings(*point, PlaySettings{static_cast<std::uint8_t>(k % 3), static_cast<StrumDirection>(k % 4),
                                                  static_cast<std::uint8_t>(k % 2), k % 5 == 0});
            sendChord(*point, {note(40 + k % 40), note(60 + k % 20), note(90 + k % 30)});
            const int before = blocksProcessed.load();
            while (blocksProcessed.load() < before + k % 4 && !abandoned.load()) std::this_thread::yield();
            if (k % 3 != 2) sendStop(*point);
        }
        sendStop(*point);
        done.store(true);
    });
    JoinOnExit joinOnExit{sender, abandoned};

    host::ProcessBlock block(64, 64);
    SoundingNotes sounding;
    int quietBlocks = 0;
    while (true) {
        const bool finished = done.load();
        block.process(*instance->processor(), 32);
        blocksProcessed.fetch_add(1);
        std::this_thread::yield();
        bool any = false;
        for (const Event& e : block.output().all()) {
            any = true;
            ASSERT_NO_FATAL_FAILURE(sounding.take(e));
        }
        ASSERT_LE(sounding.ids.size(), 3u);
        quietBlocks = any ? 0 : quietBlocks + 1;
        // After the last stop: 4 ms of blocks (2 ms strum, 1 ms spread) without an event.
        if (finished && quietBlocks > 6) break;
    }
    EXPECT_TRUE(sounding.ids.empty()) << "notes left sounding after the last stop";
    EXPECT_GT(sounding.noteOns, kChords) << "the threads hardly interleaved";
}

// Progressions arrive while follow mode plays them at a fast tempo (a span
// every 37 blocks or so). Progression k has 1 + k % 4 chords; chord c of it
// 1 + (k + c) % 4 notes, pitches 30 + 10c upwards, all at velocity
// 1 + k % 124. Every chord that starts must come whole from one
// progression, every note-on gets one note-off, and once follow mode is
// off nothing sounds.
TEST_F(BundleTest, ProgressionsChangeWhileFollowing) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 64));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    constexpr int kProgressions = 3000;
    const auto message = [](int k, bool follow) {
        ChoiceState choices;
        choices.follow = follow;
        for (int c = 0; c < 1 + k % 4; ++c) {
            SavedChord chord;
            for (int i = 0; i < 1 + (k + c) % 4; ++i) chord.notes.push_back(note(30 + 10 * c + i, 1 + k % 124));
            chord.beats = 1;
            choices.savedChords.push_back(chord);
        }
        const auto bytes = encodeProgression(choices);
        return binaryMessage(kProgressionMessageId, kProgressionMessageAttr, &bytes);
    };

    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::atomic<int> blocksProcessed{0};
    std::thread sender([&] {
        for (int k = 0; k < kProgressions && !abandoned.load(); ++k) {
            const int before = blocksProcessed.load();
            point->notify(message(k, true).get());
            // At least a block for each: the progressions play while they change.
            while (blocksProcessed.load() == before && !abandoned.load()) std::this_thread::yield();
        }
        point->notify(message(0, false).get());
        done.store(true);
    });
    JoinOnExit join{sender, abandoned};

    host::ProcessBlock block(64, 64);
    ProcessContext& context = block.context();
    context.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    context.tempo = 2400.0;
    context.projectTimeMusic = 0.0;
    SoundingNotes sounding;
    int chords = 0;
    int finalPasses = 0;
    while (finalPasses < 2) {
        if (done.load()) ++finalPasses;
        block.process(*instance->processor(), 32);
        blocksProcessed.fetch_add(1);
        context.projectTimeMusic += 32 * context.tempo / 60.0 / 48000.0;
        std::map<int, std::vector<Event>> started;  // the note-ons of a block by offset: one chord each
        for (const Event& e : block.output().all()) {
            ASSERT_NO_FATAL_FAILURE(sounding.take(e));
            if (e.type == Event::kNoteOnEvent) started[e.sampleOffset].push_back(e);
        }
        for (const auto& [offset, notes] : started) {
            const int velocity = static_cast<int>(std::lround(notes.front().noteOn.velocity * 127.0f));
            const int chord = (notes.front().noteOn.pitch - 30) / 10;
            for (const Event& e : notes) {
                EXPECT_EQ(std::lround(e.noteOn.velocity * 127.0f), velocity) << "a chord of two progressions";
                EXPECT_EQ((e.noteOn.pitch - 30) / 10, chord) << "two chords at once";
            }
            EXPECT_EQ(static_cast<int>(notes.size()), 1 + (velocity - 1 + chord) % 4) << "a chord not whole";
            ++chords;
        }
    }
    EXPECT_TRUE(sounding.ids.empty()) << "notes left sounding with follow mode off";
    EXPECT_GT(chords, 20) << "the progressions hardly played";
}

// The user changes choices in the editor (the controller's settings and key
// chords go out) while a host automates the same settings and keys play:
// every note-on still gets exactly one note-off, and lifting every key
// leaves nothing sounding.
TEST_F(BundleTest, EditorChangesMeetAutomationWhileKeysPlay) {
    auto instance = makeInstance(/*connect=*/true);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 64));
    auto* controller = pluginObject<VSTController>(instance->controller());
    ASSERT_NE(controller, nullptr);
    constexpr int kChanges = 1500;

    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::atomic<int> blocksProcessed{0};
    std::thread editor([&] {
        ChoiceModel& model = controller->getChoices();
        for (int k = 0; k < kChanges && !abandoned.load(); ++k) {
            model.setKeyboardMode(static_cast<std::uint8_t>(k % 7 == 6 ? 0 : 1));
            model.setInversion(static_cast<std::size_t>(k % 12), static_cast<std::uint8_t>(k % 3));
            model.setOctave(static_cast<std::int8_t>(k % 3 - 1));
            model.setStrumMs(static_cast<std::uint8_t>(k % 2 * 5));
            if (k % 50 == 0) controller->getContext().selectScale(static_cast<std::uint8_t>(k / 50 % 4));
            const int before = blocksProcessed.load();
            while (blocksProcessed.load() < before + k % 3 && !abandoned.load()) std::this_thread::yield();
        }
        done.store(true);
    });
    JoinOnExit joinOnExit{editor, abandoned};

    host::ProcessBlock block(64, 256, 16, 16);
    SoundingNotes sounding;
    bool finalPass = false;
    for (int n = 0;; ++n) {
        const bool finished = done.load();
        block.input().clear();
        block.parameters().clear();
        block.parameters().add(2, n % 32, (n % 12) / 11.0);           // transpose
        block.parameters().add(4, 16, (n % 7) / 6.0);                 // voicing
        if (n % 9 == 0) block.parameters().add(1, 8, (n % 4) / 3.0);  // scale
        Event down = keyEvent(true, 48 + n % 24, 3, n % 16);
        Event up = keyEvent(false, 48 + (n + 20) % 24, 20, (n + 12) % 16);
        block.input().addEvent(down);
        block.input().addEvent(up);
        block.process(*instance->processor(), 32);
        blocksProcessed.fetch_add(1);
        std::this_thread::yield();
        for (const Event& e : block.output().all()) {
            if (e.type == Event::kNoteOnEvent && e.noteOn.noteId < 0) continue;  // passed through
            if (e.type == Event::kNoteOffEvent && e.noteOff.noteId < 0) continue;
            ASSERT_NO_FATAL_FAILURE(sounding.take(e));
        }
        if (finalPass) break;
        if (finished) finalPass = true;
    }
    block.parameters().clear();
    // Every key lifted, a channel a block, then blocks for what was owed.
    for (int channel = 0; channel < 20; ++channel) {
        block.input().clear();
        for (int pitch = 48; channel < 16 && pitch < 72; ++pitch) {
            Event up = keyEvent(false, pitch, 0, channel);
            block.input().addEvent(up);
        }
        block.process(*instance->processor(), 32);
        // Strummed notes still due start meanwhile.
        for (const Event& e : block.output().all()) {
            if (e.type == Event::kNoteOnEvent && e.noteOn.noteId < 0) continue;
            if (e.type == Event::kNoteOffEvent && e.noteOff.noteId < 0) continue;
            ASSERT_NO_FATAL_FAILURE(sounding.take(e));
        }
    }
    EXPECT_TRUE(sounding.ids.empty()) << "notes left sounding after every key was lifted";
    EXPECT_GT(sounding.noteOns, kChanges / 4) << "the threads hardly interleaved";
}

}  // namespace
}  // namespace vl::test
