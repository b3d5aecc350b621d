// The processor's processing call, loaded from the built bundle as a host
// loads it, against copying one stereo block and against each case's floor.
//
// A floor is the work a case cannot avoid: through the same host lists, it
// reads exactly the input the case reads and adds exactly the events the
// plug-in emits for it (same count, kinds, offsets and payloads), built by
// hand, and writes the silence every call owes the host's output (a host
// need not clear its buffers), with nothing else. What the plug-in costs
// above it is its own work.
// Each floor is checked once before it is timed: its output list must hold
// the plug-in's events for the same case, so it cannot get cheaper by doing
// less. The output parameters the plug-in writes beside its events (the keys
// it reports to the editor) are no part of a floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "choices/PlaySettings.h"
#include "chords/KeyTableBuilder.h"
#include "hosts/common/MidiControllerMap.h"
#include "hosts/common/PluginInstance.h"
#include "hosts/common/ProcessBlock.h"
#include "processor/NoteMessages.h"
#include "processor/Progression.h"

namespace vl::bench {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

constexpr int32 kBlock = 256;

struct Plugin {
    std::unique_ptr<host::PluginModule> module;
    std::unique_ptr<host::PluginInstance> instance;
    host::Ref<IConnectionPoint> point;

    Plugin() {
        std::string error;
        module = host::PluginModule::load(VELA_BUNDLE_PATH, error);
        if (module) instance = host::PluginInstance::create(*module, error);
        if (instance) instance->startProcessing(48000.0, kBlock);
        if (instance) point = host::queryRef<IConnectionPoint>(instance->component());
    }
    ~Plugin() {
        point.reset();
        instance.reset();
    }
    bool ok() const { return static_cast<bool>(point); }
    IAudioProcessor& processor() { return *instance->processor(); }
};

host::Ref<host::HostMessage> binaryMessage(const char* id, const char* attr, const void* bytes, std::size_t size) {
    auto message = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID(id);
    message->getAttributes()->setBinary(attr, bytes, static_cast<uint32>(size));
    return message;
}

// A chord of `notes` notes a minor third apart from C3, at velocity 100.
std::vector<MidiNote> chordNotes(int notes) {
    std::vector<MidiNote> chord(static_cast<std::size_t>(notes));
    for (int i = 0; i < notes; ++i) {
        chord[static_cast<std::size_t>(i)].pitch = static_cast<std::uint8_t>(48 + 3 * i);
        chord[static_cast<std::size_t>(i)].velocity = 100;
    }
    return chord;
}

host::Ref<host::HostMessage> chordMessage(const std::vector<MidiNote>& chord) {
    const auto bytes = encodeEnvelope(chord);
    return binaryMessage(kNoteMessageId, kNoteMessageAttr, bytes.data(), bytes.size());
}

// The timed operation, kept out of line so that a profile can count its
// instructions alone (scripts/bench-instructions.sh).
template <typename Op>
[[gnu::noinline]] void timedOperation(Op& op) {
    op();
}

// Every benchmark here times only its operation, with the same clock, so
// that the ratios compare like with like; set-up between runs is untimed.
template <typename Setup, typename Op>
void timed(benchmark::State& state, Setup setup, Op op) {
    for (auto _ : state) {
        setup();
        const auto start = Clock::now();
        timedOperation(op);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_CopyStereoBlock(benchmark::State& state) {
    std::vector<float> in[2] = {std::vector<float>(kBlock, 0.5f), std::vector<float>(kBlock, -0.5f)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    timed(
        state, [] {},
        [&] {
            for (int ch = 0; ch < 2; ++ch) std::memcpy(out[ch].data(), in[ch].data(), kBlock * sizeof(float));
            benchmark::DoNotOptimize(out[0].data());
            benchmark::DoNotOptimize(out[1].data());
            benchmark::ClobberMemory();
        });
}

// Whether two output lists hold the same events, as a host reads them:
// kind, bus, offset, position, flags and the payload of notes and
// controllers (other kinds byte for byte). Note ids need only be used
// alike, one for one, since each side numbers its notes from its own start.
bool sameEvents(const std::vector<Event>& a, const std::vector<Event>& b) {
    if (a.size() != b.size()) return false;
    std::map<int32, int32> forth, back;
    const auto sameId = [&](int32 x, int32 y) {
        return forth.emplace(x, y).first->second == y && back.emplace(y, x).first->second == x;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Event& x = a[i];
        const Event& y = b[i];
        if (x.type != y.type || x.busIndex != y.busIndex || x.sampleOffset != y.sampleOffset ||
            x.ppqPosition != y.ppqPosition || x.flags != y.flags)
            return false;
        bool same = false;
        switch (x.type) {
            case Event::kNoteOnEvent:
                same = x.noteOn.channel == y.noteOn.channel && x.noteOn.pitch == y.noteOn.pitch &&
                       x.noteOn.tuning == y.noteOn.tuning && x.noteOn.velocity == y.noteOn.velocity &&
                       x.noteOn.length == y.noteOn.length && sameId(x.noteOn.noteId, y.noteOn.noteId);
                break;
            case Event::kNoteOffEvent:
                same = x.noteOff.channel == y.noteOff.channel && x.noteOff.pitch == y.noteOff.pitch &&
                       x.noteOff.velocity == y.noteOff.velocity && x.noteOff.tuning == y.noteOff.tuning &&
                       sameId(x.noteOff.noteId, y.noteOff.noteId);
                break;
            case Event::kLegacyMIDICCOutEvent:
                same = x.midiCCOut.controlNumber == y.midiCCOut.controlNumber &&
                       x.midiCCOut.channel == y.midiCCOut.channel && x.midiCCOut.value == y.midiCCOut.value &&
                       x.midiCCOut.value2 == y.midiCCOut.value2;
                break;
            default:
                same = std::memcmp(&x.data, &y.data, sizeof x.data) == 0;
        }
        if (!same) return false;
    }
    return true;
}

// The event header every event a floor builds carries; the payload is set
// by the caller.
Event eventAt(uint16 type, int32 sampleOffset) {
    Event e;
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.ppqPosition = 0;
    e.flags = 0;
    e.type = type;
    return e;
}

Event noteOnAt(int32 sampleOffset, int16 channel, int16 pitch, float velocity, int32 noteId) {
    Event e = eventAt(Event::kNoteOnEvent, sampleOffset);
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.tuning = 0.0f;
    e.noteOn.velocity = velocity;
    e.noteOn.length = 0;
    e.noteOn.noteId = noteId;
    return e;
}

Event noteOffAt(int32 sampleOffset, int16 channel, int16 pitch, float velocity, int32 noteId) {
    Event e = eventAt(Event::kNoteOffEvent, sampleOffset);
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = velocity;
    e.noteOff.noteId = noteId;
    e.noteOff.tuning = 0.0f;
    return e;
}

// The block's silence on every channel of the output bus, by hand.
void writeSilence(ProcessData& data) {
    AudioBusBuffers& bus = data.outputs[0];
    for (int32 ch = 0; ch < bus.numChannels; ++ch)
        std::fill_n(bus.channelBuffers32[ch], static_cast<std::size_t>(data.numSamples), 0.0f);
    bus.silenceFlags = (std::uint64_t{1} << bus.numChannels) - 1;
}

// A case is the plug-in, a block holding the case's input, prepare() (the
// untimed set-up before each call) and run() (the timed call). Its floor
// works on the same block: prepare() clears the output list, run() reads the
// input, adds the events and writes the silence.
template <typename Case>
void timeCase(benchmark::State& state, Case& c) {
    if (!c.ok()) return state.SkipWithError("bundle did not load");
    timed(
        state, [&] { c.prepare(); }, [&] { c.run(); });
}

template <typename Case, typename Floor>
void timeFloor(benchmark::State& state, Case& c, Floor& floor) {
    if (!c.ok()) return state.SkipWithError("bundle did not load");
    c.prepare();
    c.run();
    const std::vector<Event> plugin = c.block.output().all();
    floor.prepare();
    floor.run();
    if (!sameEvents(plugin, c.block.output().all()))
        return state.SkipWithError("the floor's events are not the plug-in's for this case");
    timed(
        state, [&] { floor.prepare(); }, [&] { floor.run(); });
}

// Nothing pending, events passing through or a chord change from the
// editor. Before each call the output list is cleared and, for a chord
// change, the next chord's message is delivered (both untimed).
struct ProcessCase {
    Plugin plugin;
    host::ProcessBlock block{kBlock, 64};
    std::vector<MidiNote> chord;
    host::Ref<host::HostMessage> message;

    ProcessCase(int passThroughEvents, int chordCount) : chord(chordNotes(chordCount)), message(chordMessage(chord)) {
        Event e{};
        e.type = Event::kNoteOnEvent;
        for (int i = 0; i < passThroughEvents; ++i) {
            e.sampleOffset = i * 16;
            block.input().addEvent(e);
        }
        if (ok() && !chord.empty()) {
            plugin.point->notify(message.get());
            // The chord sounds: every change releases it and starts it again.
            block.process(plugin.processor(), kBlock);
        }
    }
    bool ok() const { return plugin.ok(); }
    void prepare() {
        if (!chord.empty()) plugin.point->notify(message.get());
        block.prepare(kBlock);
    }
    void run() { plugin.processor().process(block.lastData()); }
};

// Reads the events and adds each as it came.
struct PassThroughFloor {
    host::ProcessBlock& block;

    void prepare() { block.prepare(kBlock); }
    void run() {
        ProcessData& data = block.lastData();
        data.inputParameterChanges->getParameterCount();
        IEventList& in = *data.inputEvents;
        IEventList& out = *data.outputEvents;
        const int32 count = in.getEventCount();
        for (int32 i = 0; i < count; ++i) {
            Event e;
            if (in.getEvent(i, e) == kResultOk) out.addEvent(e);
        }
        writeSilence(data);
    }
};

// Ends the sounding chord and starts the same chord again: its note-offs,
// with the ids of the notes they end, then its note-ons with new ids.
struct ChordChangeFloor {
    host::ProcessBlock& block;
    const std::vector<MidiNote>& chord;
    std::array<int32, kMaxEnvelopeNotes> ids{};
    int32 nextId = 0;

    ChordChangeFloor(host::ProcessBlock& block, const std::vector<MidiNote>& chord) : block(block), chord(chord) {
        for (int32& id : ids) id = nextId++;  // the chord sounds, as the plug-in's does
    }
    void prepare() { block.prepare(kBlock); }
    void run() {
        ProcessData& data = block.lastData();
        data.inputParameterChanges->getParameterCount();
        data.inputEvents->getEventCount();
        IEventList& out = *data.outputEvents;
        const std::size_t count = chord.size();
        for (std::size_t i = 0; i < count; ++i) {
            const MidiNote& n = chord[i];
            Event e = noteOffAt(0, n.channel, n.pitch, n.velocity / 127.0f, ids[i]);
            out.addEvent(e);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const MidiNote& n = chord[i];
            ids[i] = nextId++;
            Event e = noteOnAt(0, n.channel, n.pitch, n.velocity / 127.0f, ids[i]);
            out.addEvent(e);
        }
        writeSilence(data);
    }
};

// Times the blocks of a strum in flight: an 8-note chord strummed at 5 ms
// (240 samples, so about one note-on per 256-sample block) with a 30 ms
// spread. The chord's first block and every eighth block, which start a
// new chord, run untimed; the seven between are timed.
void BM_ProcessStrumInFlight(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok()) return state.SkipWithError("bundle did not load");
    host::ProcessBlock block(kBlock, 64);
    IAudioProcessor& p = plugin.processor();
    std::uint8_t bytes[kPlaySettingsSize];
    PlaySettings{5, StrumDirection::kAlternate, 30, false}.encode(bytes);
    auto settings = binaryMessage(kPlaySettingsMessageId, kPlaySettingsMessageAttr, bytes, kPlaySettingsSize);
    plugin.point->notify(settings.get());
    auto chord = chordMessage(chordNotes(8));
    int inFlight = 0;
    timed(
        state,
        [&] {
            if (inFlight == 0) {
                plugin.point->notify(chord.get());
                block.process(p, kBlock);
                inFlight = 7;
            }
            --inFlight;
            block.prepare(kBlock);
        },
        [&] { p.process(block.lastData()); });
}

// 64 controller changes in one block, as a keyboard's modulation wheel,
// expression pedal, channel pressure and pitch bend moving together send
// them: 16 points each, spread over the block. Two sets of values take
// turns, so every change differs from the one before and is sent on.
struct Controllers64 {
    static constexpr int kControls[] = {1, 11, kAfterTouch, kPitchBend};
    static constexpr int kPoints = 16;
    Plugin plugin;
    host::MidiControllerMap map;
    host::ProcessBlock block{kBlock, 128};
    int turn = 0;

    Controllers64() {
        if (ok()) map.read(*plugin.instance->controller());
    }
    bool ok() const { return plugin.ok(); }
    static double maxOf(int control) { return control == kPitchBend ? 16383.0 : 127.0; }
    void prepare() {
        block.parameters().clear();
        for (int q = 0; q < 4; ++q) {
            const ParamID id = map.find(0, kControls[q]);
            for (int i = 0; i < kPoints; ++i)
                block.parameters().add(id, i * 16 + q * 4, ((i * 5 + turn) % 128) / maxOf(kControls[q]));
        }
        turn ^= 1;
        block.prepare(kBlock);
    }
    void run() { plugin.processor().process(block.lastData()); }
};

// Reads the four queues and turns each point into its controller event.
// The queues' points interleave by offset, so taking the i-th point of each
// queue in turn adds them in time order.
struct Controllers64Floor {
    struct Control {
        ParamID id;
        uint8 number;
        double max;
    };
    host::ProcessBlock& block;
    std::array<Control, 4> controls;

    explicit Controllers64Floor(Controllers64& c) : block(c.block) {
        for (int q = 0; q < 4; ++q) {
            const int number = Controllers64::kControls[q];
            controls[static_cast<std::size_t>(q)] = {c.map.find(0, number), static_cast<uint8>(number),
                                                     Controllers64::maxOf(number)};
        }
    }
    void prepare() { block.prepare(kBlock); }
    void run() {
        ProcessData& data = block.lastData();
        data.inputEvents->getEventCount();
        IParameterChanges& changes = *data.inputParameterChanges;
        IEventList& out = *data.outputEvents;
        std::array<IParamValueQueue*, 4> queues{};
        std::array<const Control*, 4> of{};
        std::array<int32, 4> counts{};
        const int32 queueCount = std::min(changes.getParameterCount(), 4);
        for (int32 q = 0; q < queueCount; ++q) {
            IParamValueQueue* queue = changes.getParameterData(q);
            const ParamID id = queue->getParameterId();
            const auto at = static_cast<std::size_t>(q);
            queues[at] = queue;
            for (const Control& c : controls)
                if (c.id == id) of[at] = &c;
            counts[at] = queue->getPointCount();
        }
        for (int32 i = 0; i < Controllers64::kPoints; ++i) {
            for (std::size_t q = 0; q < static_cast<std::size_t>(queueCount); ++q) {
                if (i >= counts[q]) continue;
                int32 offset = 0;
                ParamValue value = 0.0;
                queues[q]->getPoint(i, offset, value);
                const Control& c = *of[q];
                const int midi = static_cast<int>(value * c.max + 0.5);
                Event e = eventAt(Event::kLegacyMIDICCOutEvent, offset);
                e.midiCCOut.controlNumber = c.number;
                e.midiCCOut.channel = 0;
                e.midiCCOut.value = static_cast<int8>(midi & 0x7F);
                e.midiCCOut.value2 = static_cast<int8>(c.number == kPitchBend ? midi >> 7 : 0);
                out.addEvent(e);
            }
        }
        writeSilence(data);
    }
};

// Sixteen keys, 60 to 75, pressed in one block in chords mode, with the
// table of a fresh instance: every block's chord box 0 in C major, built as
// the controller builds it. Their note-offs follow in an untimed block.
struct Keys16Chords {
    Plugin plugin;
    KeyTable table;
    host::ProcessBlock block{kBlock, 256};
    host::ProcessBlock lifts{kBlock, 256};

    Keys16Chords() {
        ConfigData config;
        config.loadDefaults();
        ChoiceState choices = defaultChoices(compiledInScaleShapes());
        choices.keyboardMode = static_cast<std::uint8_t>(KeyboardMode::chords);
        table = buildKeyTable(choices, config);
        const auto bytes = encodeKeyTable(table);
        if (ok())
            plugin.point->notify(
                binaryMessage(kKeyTableMessageId, kKeyTableMessageAttr, bytes.data(), bytes.size()).get());
        for (int k = 0; k < 16; ++k) {
            Event e{};
            e.sampleOffset = k * 16;
            e.type = Event::kNoteOnEvent;
            e.noteOn.pitch = static_cast<int16>(60 + k);
            e.noteOn.velocity = 0.75f;
            block.input().addEvent(e);
            e.type = Event::kNoteOffEvent;
            e.noteOff.pitch = static_cast<int16>(60 + k);
            lifts.input().addEvent(e);
        }
    }
    bool ok() const { return plugin.ok(); }
    void prepare() {
        lifts.process(plugin.processor(), kBlock);
        block.prepare(kBlock);
    }
    void run() { plugin.processor().process(block.lastData()); }
};

// Reads each key and adds the note-ons of its chord that do not sound yet:
// keys whose chords share a pitch start it once. Which notes each key
// starts is worked out beforehand from the table, so the timed loop does
// nothing but read and add.
struct Keys16ChordsFloor {
    struct Start {
        int16 pitch;
        float velocity;
    };
    host::ProcessBlock& block;
    std::array<std::array<Start, kMaxEnvelopeNotes>, kKeyCount> starts{};
    std::array<std::uint8_t, kKeyCount> startCount{};
    int32 nextId = 0;

    explicit Keys16ChordsFloor(Keys16Chords& c) : block(c.block) {
        std::array<bool, 128> sounding{};
        for (const Event& key : c.block.input().all()) {
            const auto k = static_cast<std::size_t>(key.noteOn.pitch);
            const KeyChord& chord = c.table.keys[k];
            const auto keyVelocity = static_cast<std::uint8_t>(key.noteOn.velocity * 127.0f + 0.5f);
            for (std::size_t i = 0; i < chord.count; ++i) {
                const std::uint8_t pitch = chord.pitches[i];
                if (sounding[pitch]) continue;
                sounding[pitch] = true;
                const std::uint8_t velocity = c.table.velocityFromKey ? keyVelocity : chord.velocities[i];
                starts[k][startCount[k]++] = {pitch, velocity / 127.0f};
            }
        }
    }
    void prepare() { block.prepare(kBlock); }
    void run() {
        ProcessData& data = block.lastData();
        data.inputParameterChanges->getParameterCount();
        IEventList& in = *data.inputEvents;
        IEventList& out = *data.outputEvents;
        const int32 count = in.getEventCount();
        for (int32 i = 0; i < count; ++i) {
            Event key;
            if (in.getEvent(i, key) != kResultOk) continue;
            const auto k = static_cast<std::size_t>(key.noteOn.pitch);
            for (std::size_t n = 0; n < startCount[k]; ++n) {
                Event e =
                    noteOnAt(key.sampleOffset, key.noteOn.channel, starts[k][n].pitch, starts[k][n].velocity, nextId++);
                out.addEvent(e);
            }
        }
        writeSilence(data);
    }
};

void BM_ProcessNothingPending(benchmark::State& state) {
    ProcessCase c(0, 0);
    timeCase(state, c);
}
void BM_ProcessPassThrough16(benchmark::State& state) {
    ProcessCase c(16, 0);
    timeCase(state, c);
}
void BM_ProcessPassThrough16Floor(benchmark::State& state) {
    ProcessCase c(16, 0);
    PassThroughFloor floor{c.block};
    timeFloor(state, c, floor);
}
void BM_ProcessChordChange8(benchmark::State& state) {
    ProcessCase c(0, 8);
    timeCase(state, c);
}
void BM_ProcessChordChange8Floor(benchmark::State& state) {
    ProcessCase c(0, 8);
    ChordChangeFloor floor(c.block, c.chord);
    timeFloor(state, c, floor);
}
void BM_ProcessControllers64(benchmark::State& state) {
    Controllers64 c;
    timeCase(state, c);
    if (c.ok() && c.block.output().getEventCount() != 64) state.SkipWithError("not every change was sent on");
}
void BM_ProcessControllers64Floor(benchmark::State& state) {
    Controllers64 c;
    Controllers64Floor floor(c);
    timeFloor(state, c, floor);
}
void BM_ProcessKeys16Chords(benchmark::State& state) {
    Keys16Chords c;
    timeCase(state, c);
    long notes = 0;
    for (const Event& e : c.block.output().all()) notes += e.type == Event::kNoteOnEvent ? 1 : 0;
    state.counters["note_ons"] = static_cast<double>(notes);
}
void BM_ProcessKeys16ChordsFloor(benchmark::State& state) {
    Keys16Chords c;
    Keys16ChordsFloor floor(c);
    timeFloor(state, c, floor);
}

// 16 automated changes of the settings in one block, as a host plays back
// lanes of the strum, the spread, the transpose and the octave: 4 points
// each, spread over the block, two sets of values taking turns so that
// every change differs from the one before. The controller is connected,
// so the keys follow the settings and every transpose or octave change
// makes their table due.
void BM_ProcessAutomation16(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok() || !plugin.instance->connect()) return state.SkipWithError("bundle did not load");
    host::ProcessBlock block(kBlock, 64);
    IAudioProcessor& p = *plugin.instance->processor();
    block.process(p, kBlock);            // the connection's settings and key chords taken
    const ParamID ids[] = {6, 8, 2, 3};  // strum time, humanize, transpose, octave
    int turn = 0;
    timed(
        state,
        [&] {
            block.parameters().clear();
            for (int q = 0; q < 4; ++q)
                for (int i = 0; i < 4; ++i)
                    block.parameters().add(ids[q], i * 64 + q * 16, ((i + turn) % 2 == 0 ? 0.2 : 0.6));
            turn ^= 1;
            block.prepare(kBlock);
        },
        [&] { p.process(block.lastData()); });
}

// Follow mode: the block in which one span of the progression ends and the
// next begins, inside the block, each chord of eight notes: eight note-offs
// and eight note-ons at the boundary, as a chord change has at offset 0.
// Two chords of one beat at 240 BPM (12000 samples); the blocks between two
// boundaries run untimed, so the transport runs on without a jump.
void BM_ProcessFollowSpanBoundary(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok()) return state.SkipWithError("bundle did not load");
    ChoiceState choices;
    choices.follow = true;
    for (int c = 0; c < 2; ++c) {
        SavedChord chord;
        for (int i = 0; i < 8; ++i) {
            MidiNote n;
            n.pitch = static_cast<std::uint8_t>(48 + 2 * c + 3 * i);
            n.velocity = 100;
            chord.notes.push_back(n);
        }
        chord.beats = 1;
        choices.savedChords.push_back(chord);
    }
    const auto bytes = encodeProgression(choices);
    auto message = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID(kProgressionMessageId);
    message->getAttributes()->setBinary(kProgressionMessageAttr, bytes.data(), static_cast<uint32>(bytes.size()));
    plugin.point->notify(message.get());

    host::ProcessBlock block(kBlock, 64);
    IAudioProcessor& p = *plugin.instance->processor();
    ProcessContext& context = block.context();
    context.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    context.tempo = 240.0;
    const double perBlock = kBlock * context.tempo / 60.0 / 48000.0;  // beats
    double beats = 0.0;                                               // where the next block starts
    const auto untimed = [&] {
        context.projectTimeMusic = beats;
        block.process(p, kBlock);
        beats += perBlock;
    };
    untimed();  // the first chord sounds
    bool advance = false;
    long ons = 0;
    timed(
        state,
        [&] {
            if (advance) beats += perBlock;
            for (const Event& e : block.output().all()) ons += e.type == Event::kNoteOnEvent ? 1 : 0;
            // Untimed until the next block holds a boundary after its first sample.
            while (std::floor(beats + perBlock) == std::floor(beats) || beats == std::floor(beats)) untimed();
            context.projectTimeMusic = beats;
            block.prepare(kBlock);
            advance = true;
        },
        [&] { p.process(block.lastData()); });
    state.counters["note_ons"] = static_cast<double>(ons);
    if (state.iterations() > 1 && ons == 0) state.SkipWithError("no chord started at a boundary");
}

BENCHMARK(BM_CopyStereoBlock)->UseManualTime();
BENCHMARK(BM_ProcessNothingPending)->UseManualTime();
BENCHMARK(BM_ProcessPassThrough16)->UseManualTime();
BENCHMARK(BM_ProcessPassThrough16Floor)->UseManualTime();
BENCHMARK(BM_ProcessChordChange8)->UseManualTime();
BENCHMARK(BM_ProcessChordChange8Floor)->UseManualTime();
BENCHMARK(BM_ProcessStrumInFlight)->UseManualTime();
BENCHMARK(BM_ProcessControllers64)->UseManualTime();
BENCHMARK(BM_ProcessControllers64Floor)->UseManualTime();
BENCHMARK(BM_ProcessAutomation16)->UseManualTime();
BENCHMARK(BM_ProcessKeys16Chords)->UseManualTime();
BENCHMARK(BM_ProcessKeys16ChordsFloor)->UseManualTime();
BENCHMARK(BM_ProcessFollowSpanBoundary)->UseManualTime();

}  // namespace
}  // namespace vl::bench
