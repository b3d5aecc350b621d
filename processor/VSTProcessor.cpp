#include "VSTProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "HostTempoMessages.h"
#include "NoEventList.h"
#include "NoteMessages.h"
#include "PlayableNote.h"
#include "Progression.h"
#include "SettingsMessage.h"
#include "choices/StateCodec.h"
#include "vst3/helpers/StreamIO.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

VSTProcessor::VSTProcessor(const FUID& controllerClass) noexcept
    : controllerClass(controllerClass),
      starter(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              reinterpret_cast<std::uintptr_t>(this)) {}

FUnknown* VSTProcessor::createInstance(const FUID& controllerClass) noexcept {
    auto* processor = new (std::nothrow) VSTProcessor(controllerClass);
    return processor != nullptr ? static_cast<IAudioProcessor*>(processor) : nullptr;
}

tresult VSTProcessor::initialize(FUnknown* context) {
    // Follow mode plays with the transport, the musical position and the tempo.
    processContextRequirements |= IProcessContextRequirements::kNeedProjectTimeMusic |
                                  IProcessContextRequirements::kNeedTempo |
                                  IProcessContextRequirements::kNeedTransportState;
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    try {
        setControllerClass(controllerClass);
        addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
        addEventInput(u"Event In", 16);
        addEventOutput(u"Event Out", 16);
    } catch (...) {
        removeAllBusses();
        return kOutOfMemory;
    }
    return kResultOk;
}

namespace {

// The binary attribute of a message; false when there is none.
bool binaryAttribute(IMessage& message, IAttributeList::AttrID id, const void*& data, uint32& size) noexcept {
    IAttributeList* attributes = message.getAttributes();
    return attributes != nullptr && attributes->getBinary(id, data, size) == kResultOk;
}

}  // namespace

void VSTProcessor::receiveNotes(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    if (!binaryAttribute(message, kNoteMessageAttr, data, size)) return;
    DecodedChord chord;
    if (!decodeEnvelope(data, size, chord)) return;
    // Any sender on the connection can reach this point; the host and the
    // synthesizer behind it get only notes a MIDI message can carry.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < chord.count; ++i) {
        MidiNote n = chord.notes[i];
        if (makePlayable(n)) chord.notes[kept++] = n;
    }
    handover.publish(chord.notes.data(), kept);
}

void VSTProcessor::receiveStop(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    if (!binaryAttribute(message, kStopMessageAttr, data, size) || data == nullptr || size == 0) return;
    // Also a chord that still waits for the audio thread is released by
    // this stop: process then plays it within one block.
    handover.publishStop();
}

void VSTProcessor::receiveKeyTable(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    if (!binaryAttribute(message, kKeyTableMessageAttr, data, size)) return;
    KeyTable table;
    if (decodeKeyTable(data, size, table)) keys.publish(table);
}

// Settings out of range change nothing: the chords keep the settings they had.
void VSTProcessor::receivePlaySettings(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    PlaySettings settings;
    if (!binaryAttribute(message, kPlaySettingsMessageAttr, data, size)) return;
    if (!PlaySettings::decode(data, size, settings)) return;
    // Release: a chord published after this message is taken with these settings.
    playSettingsWord.store(settings.pack(), std::memory_order_release);
    SettingValues values = this->settings.published();
    std::uint32_t mask = 1u << static_cast<int>(Setting::strumTime) | 1u << static_cast<int>(Setting::strumDirection) |
                         1u << static_cast<int>(Setting::humanize) | 1u << static_cast<int>(Setting::voicing);
    values.set(Setting::strumTime, settings.strumMs);
    values.set(Setting::strumDirection, static_cast<std::int32_t>(settings.direction));
    values.set(Setting::humanize, settings.humanizeMs);
    // Lead is a voicing: switched off, the voicing goes back to Off.
    if (settings.lead)
        values.set(Setting::voicing, kVoicingModeLead);
    else if (values[Setting::voicing] == kVoicingModeLead)
        values.set(Setting::voicing, 0);
    this->settings.publish(values, mask);
}

void VSTProcessor::receiveSettings(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    SettingValues values = settings.published();
    std::uint32_t mask = 0;
    if (!binaryAttribute(message, kSettingsMessageAttr, data, size) || !decodeSettings(data, size, values, mask))
        return;
    settings.publish(values, mask);
    playSettingsWord.store(settings.published().play().pack(), std::memory_order_release);
}

void VSTProcessor::receiveKeyChords(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    if (!binaryAttribute(message, kKeyChordSetMessageAttr, data, size)) return;
    settings.publishChords([&](KeyChordSet& slot) { return decodeKeyChordSet(data, size, slot); });
}

void VSTProcessor::receiveProgression(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    if (binaryAttribute(message, kProgressionMessageAttr, data, size)) progression.receive(data, size);
}

void VSTProcessor::receiveState(IMessage& message) noexcept {
    const void* data = nullptr;
    uint32 size = 0;
    if (!binaryAttribute(message, kStateMessageAttr, data, size) || data == nullptr) return;
    stateStore.offer(data, size);
}

void VSTProcessor::answerTempoQuery() noexcept {
    IMessage* answer = allocateMessage();
    if (answer == nullptr) return;
    answer->setMessageID(kTempoMessageId);
    if (IAttributeList* attributes = answer->getAttributes();
        attributes != nullptr &&
        attributes->setFloat(kTempoMessageAttr, hostTempo.load(std::memory_order_relaxed)) == kResultOk)
        sendMessage(answer);
    answer->release();
}

tresult VSTProcessor::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    if (const char* id = message->getMessageID(); id != nullptr) {
        if (std::strcmp(id, kNoteMessageId) == 0)
            receiveNotes(*message);
        else if (std::strcmp(id, kStopMessageId) == 0)
            receiveStop(*message);
        else if (std::strcmp(id, kStateMessageId) == 0)
            receiveState(*message);
        else if (std::strcmp(id, kKeyTableMessageId) == 0)
            receiveKeyTable(*message);
        else if (std::strcmp(id, kPlaySettingsMessageId) == 0)
            receivePlaySettings(*message);
        else if (std::strcmp(id, kSettingsMessageId) == 0)
            receiveSettings(*message);
        else if (std::strcmp(id, kKeyChordSetMessageId) == 0)
            receiveKeyChords(*message);
        else if (std::strcmp(id, kProgressionMessageId) == 0)
            receiveProgression(*message);
        else if (std::strcmp(id, kTempoQueryMessageId) == 0)
            answerTempoQuery();
    }
    return AudioEffect::notify(message);
}

tresult VSTProcessor::setState(IBStream* state) {
    handover.publishStop();
    keys.requestRelease();
    if (state == nullptr) return kInvalidArgument;
    try {
        std::vector<std::uint8_t> bytes;
        ChoiceState restored;
        if (!readStream(state, kMaxStateSize + 1, bytes) || !stateStore.restore(bytes.data(), bytes.size(), &restored))
            return kResultFalse;
        // A host may restore this half alone: the chords follow the project's settings at once.
        playSettingsWord.store(playSettingsOf(restored).pack(), std::memory_order_release);
        settings.publish(settingsOf(restored), kAllSettings);
        const std::vector<std::uint8_t> played = encodeProgression(restored);
        progression.receive(played.data(), static_cast<uint32>(played.size()));
        // The controller takes the project's choices too (its model, the
        // editor, the key tables), also when the host gives it no stream or
        // one already read; its own restore later reads the same bytes.
        sendBinaryMessage(kRestoredStateMessageId, kRestoredStateMessageAttr, bytes.data(),
                          static_cast<uint32>(bytes.size()));
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

tresult VSTProcessor::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    try {
        return writeStream(state, stateStore.saved()) ? kResultOk : kResultFalse;
    } catch (...) {
        return kResultFalse;
    }
}

void VSTProcessor::requestEndAll() noexcept {
    keys.requestRelease();
    endRequests.fetch_add(1, std::memory_order_acq_rel);
}

tresult VSTProcessor::setActive(TBool state) {
    if (!state) requestEndAll();
    if (state) {
        controls.restart();
        progression.resendOutputs();
        keyReport.restart();
        starter.resendReport();
    }
    return AudioEffect::setActive(state);
}

tresult VSTProcessor::setProcessing(TBool state) {
    if (!state) requestEndAll();
    return AudioEffect::setProcessing(state);
}

// Events from "Event In" in their order, each after the controllers due up
// to its offset: a key the key table maps plays or releases its chord at its
// offset (kept inside the block); a key passing through holds its pitch as
// the key router says; every other event goes out unchanged (bus, offset,
// type and payload).
//
// A block without an output list (`out` then takes nothing) can emit
// nothing, but a key let go in it still lets go: what it held, also a note
// it passed through, is owed to the start of the next block that has a
// list. Its other events are lost, as they must be.
//
// Either way every key is reported for the editor as it is read: the input
// is read once.
void VSTProcessor::routeInputEvents(ProcessData& data, IEventList& out, int32 samples, bool listed) noexcept {
    if (data.inputEvents == nullptr) return;
    IEventList& in = *data.inputEvents;
    const int32 count = in.getEventCount();
    if (count <= 0) return;
    const int32 last = samples > 0 ? samples - 1 : 0;
    // What waits to go before an event: the strummed notes, chord changes
    // and controllers due up to its offset (nothing timed waits up to
    // `quietThrough`), and the settings' changes due at it (from
    // `settingsDue`). Most blocks have neither, and the loop keeps in a
    // register the one offset from which an event needs either.
    int32 quietThrough = INT32_MAX;
    int32 settingsDue = INT32_MAX;
    const auto waitingFrom = [&] {
        quietThrough = timedQuietThrough();
        settingsDue = settingsDueOffset();
        const int32 timed = quietThrough < INT32_MAX ? quietThrough + 1 : INT32_MAX;
        // Settings due at 0 are due before any event, also one placed before the block.
        return std::min(timed, settingsDue > 0 ? settingsDue : INT32_MIN);
    };
    int32 waiting = listed ? waitingFrom() : INT32_MAX;
    for (int32 i = 0; i < count; ++i) {
        Event e;  // filled by the host
        if (in.getEvent(i, e) != kResultOk) continue;
        const int32 at = std::clamp(e.sampleOffset, 0, last);
        if (e.sampleOffset >= waiting) {
            if (e.sampleOffset > quietThrough) emitWaitingUntil(out, e.sampleOffset);
            if (at >= settingsDue)
                applySettings(out, at, e.type == Event::kNoteOnEvent || e.type == Event::kNoteOffEvent);
            waiting = waitingFrom();
        }
        if (KeyRouter::presses(e)) {
            keyReport.press(e.noteOn, at);
            if (!listed) continue;
            if (!keys.press(e, at, notePlayer, out)) out.addEvent(e);
            if (starter.mayHaveDelayed()) waiting = waitingFrom();  // the key's chord may be strummed
        } else if (KeyRouter::releases(e)) {
            keyReport.release(e, at);
            if (!keys.lift(e, at, notePlayer, out)) out.addEvent(e);
        } else if (listed && !keys.route(e, notePlayer, out)) {
            out.addEvent(e);
        }
    }
}

// Output channels get the input's samples where the host supplies an input
// channel beside them, and silence everywhere else: a host need not clear
// its buffers, and whatever they held would otherwise be played.
void VSTProcessor::writeAnyAudio(ProcessData& data) noexcept {
    if (data.numOutputs < 1 || data.outputs == nullptr) return;
    const auto samples = static_cast<std::size_t>(data.numSamples);
    const bool wide = data.symbolicSampleSize == kSample64;
    const AudioBusBuffers* in = data.numInputs >= 1 && data.inputs != nullptr && !wide ? &data.inputs[0] : nullptr;
    const int32 inChannels = in != nullptr && in->channelBuffers32 != nullptr ? in->numChannels : 0;
    for (int32 bus = 0; bus < data.numOutputs; ++bus) {
        AudioBusBuffers& out = data.outputs[bus];
        if (out.channelBuffers32 == nullptr) continue;
        const int32 channels = std::min<int32>(out.numChannels, 64);
        const int32 copied = bus == 0 ? std::min(inChannels, channels) : 0;
        std::uint64_t silent = 0;
        for (int32 ch = 0; ch < channels; ++ch) {
            const std::uint64_t bit = std::uint64_t{1} << ch;
            if (wide) {
                if (Sample64* dst = out.channelBuffers64[ch]; dst != nullptr) std::fill_n(dst, samples, 0.0);
                silent |= bit;
                continue;
            }
            Sample32* dst = out.channelBuffers32[ch];
            if (dst == nullptr) continue;
            if (const Sample32* src = ch < copied ? in->channelBuffers32[ch] : nullptr; src != nullptr) {
                if (src != dst) std::memmove(dst, src, samples * sizeof(Sample32));
                out.silenceFlags = (out.silenceFlags & ~bit) | (in->silenceFlags & bit);
            } else {
                std::fill_n(dst, samples, 0.0f);
                silent |= bit;
            }
        }
        out.silenceFlags |= silent;
    }
}

void VSTProcessor::emitWaitingUntil(IEventList& out, int32 offset) noexcept {
    // Each strummed note and each chord change of the progression after the
    // controllers up to its offset; a change first, so that the strummed
    // notes of the chord it ends never start there.
    for (;;) {
        const int32 due = starter.nextDueOffset();
        const int32 change = progression.nextChangeOffset();
        if (std::min(due, change) >= offset) break;
        if (change <= due) {
            controls.emitUntil(out, change);
            progression.changeNext(out);
        } else {
            controls.emitUntil(out, due);
            startDue(out, due + 1);
        }
    }
    controls.emitUntil(out, offset);
}

// Kept out of line: the loops that call followSettings stay small.
[[gnu::noinline]] void VSTProcessor::applySettings(IEventList& out, int32 offset, bool forKeys) noexcept {
    // The changes between two that must take effect at their own offsets
    // (follow mode, and the keyboard mode the keys follow) are applied as
    // one: the strum only shapes the chords that start later, and the key
    // table is built only when a key needs it.
    const std::uint32_t ownOffset =
        SettingsFollower::kFollowChanged | (settings.followsKeys() ? SettingsFollower::kModeChanged : 0u);
    for (;;) {
        const auto [changed, at] = settings.applyUntil(offset, ownOffset);
        if ((changed & SettingsFollower::kPlayChanged) != 0) {
            const PlaySettings play = settings.values().play();
            starter.change(play);
            playSettingsWord.store(play.pack(), std::memory_order_release);
        }
        if ((changed & SettingsFollower::kFollowChanged) != 0)
            progression.setFollow(settings.values()[Setting::follow] == 1, out, at);
        // Until key chords arrive the keys play the tables they are sent.
        if (settings.followsKeys())
            keysOwed |= changed & (SettingsFollower::kKeysChanged | SettingsFollower::kModeChanged);
        // Built only when a key needs it: most changes meet no key in their block.
        const bool modeOwed = (keysOwed & SettingsFollower::kModeChanged) != 0;
        if ((keysOwed & SettingsFollower::kKeysChanged) != 0 && (forKeys || modeOwed)) {
            settings.fillTable(keys.table());
            keys.tableChanged(notePlayer, out, at);
            keysOwed = 0;
        }
        if (at >= offset) return;
    }
}

void VSTProcessor::startDue(IEventList& out, int32 offset) noexcept {
    starter.startDue(offset, [&](std::uint32_t tag, const MidiNote& note, int32 at) {
        if (tag == kMouseChordTag)
            startMouseNotes(out, &note, 1, at);
        else if (tag == ProgressionPlayer::kTag)
            progression.startNote(out, note, at);
        else if (HeldChord* holder = keys.chordOf(tag); holder != nullptr)
            holder->start(notePlayer, out, &note, 1, at);
    });
}

void VSTProcessor::startMouseNotes(IEventList& out, const MidiNote* notes, std::uint32_t count, int32 offset) noexcept {
    if (keys.passingUncounted())
        for (std::uint32_t i = 0; i < count; ++i) keys.share(notes[i].channel, notes[i].pitch, notePlayer);
    mouseChord.start(notePlayer, out, notes, count, offset);
}

void VSTProcessor::endMouseChord(IEventList& out, int32 offset) noexcept {
    starter.cancel(kMouseChordTag);
    if (!mouseChord.empty()) mouseChord.release(notePlayer, out, offset);
}

bool VSTProcessor::transportStopped(const ProcessContext& context) noexcept {
    const bool playing = (context.state & ProcessContext::kPlaying) != 0;
    const bool stopped = transportWasPlaying && !playing;
    transportWasPlaying = playing;
    return stopped;
}

// The stages of a block, in time order: the note-offs of a stop that came
// after the mouse's chord, what the keys must release (a requested release,
// a new key table of another mode), the mouse's new chord at offset 0, the
// input events at their offsets, keys among them, each after the strummed
// notes due before it, the strummed notes due later, and last, at the block's
// last sample, the release of a new mouse chord that was already stopped
// when it was taken (a tap shorter than the gap between two blocks is still
// heard). The mouse's chord and stop wait for a block with a process
// context; the keys of a block cannot wait. A transport stop or a
// deactivation first ends everything, started or not.
void VSTProcessor::emitNotes(ProcessData& data, IEventList& out, int32 samples) noexcept {
    notePlayer.sendOwed(out, 0);
    const bool timed = data.processContext != nullptr && samples > 0;
    // The mark is read after the take so that it is as fresh as the chord;
    // a stop that reaches it only later releases the chord at the start of
    // the next block instead.
    const ChordHandover::Chord* chord = timed ? handover.take() : nullptr;
    const std::uint64_t stoppedThrough = handover.stoppedThrough();
    const std::uint32_t ends = endRequests.load(std::memory_order_acquire);
    const bool endAll = (timed && transportStopped(*data.processContext)) || ends != endsDone;
    endsDone = ends;
    if (endAll) {
        endMouseChord(out, 0);
        keys.releaseAll(notePlayer, out, 0);
        progression.end(out, 0);
        starter.clear();
    }
    if (timed && soundingSequence <= stoppedThrough) endMouseChord(out, 0);
    keys.beginBlock(notePlayer, out);
    followSettings(out, 0, false);
    progression.beginBlock(data, samples, processSetup.sampleRate);
    if (chord != nullptr) {
        endMouseChord(out, 0);
        const ChordStarter::Now now = starter.start(kMouseChordTag, chord->notes.data(), chord->count, 0);
        startMouseNotes(out, now.notes, now.count, 0);
        soundingSequence = chord->sequence;
    }
    routeInputEvents(data, out, samples, true);
    emitTimedUntil(out, samples);
    followSettings(out, samples > 0 ? samples - 1 : 0, false);  // the block's later changes
    if (chord != nullptr && chord->sequence <= stoppedThrough) endMouseChord(out, samples - 1);
}

// Each queue goes to what follows its parameter, in one pass: the settings,
// and the MIDI controllers where events can be sent.
void VSTProcessor::takeChanges(IParameterChanges& changes, int32 count, int32 samples, bool controllers) noexcept {
    settings.beginChanges(samples);
    if (controllers) controls.beginChanges(samples);
    for (int32 i = 0; i < count && !(settings.full() && (!controllers || controls.full())); ++i) {
        IParamValueQueue* queue = changes.getParameterData(i);
        if (queue == nullptr) continue;
        const ParamID id = queue->getParameterId();
        if (!settings.take(*queue, id) && controllers) controls.take(*queue, id);
    }
}

tresult VSTProcessor::process(ProcessData& data) {
    // A block without samples (a host flushing parameters) still routes its
    // events: a key let go in it must not stay held.
    const int32 samples = data.numSamples > 0 ? data.numSamples : 0;
    keyReport.beginBlock();
    IEventList* const out = data.outputEvents;
    settings.beginBlock();
    if (out != nullptr) controls.begin();
    if (IParameterChanges* changes = data.inputParameterChanges; changes != nullptr)
        if (const int32 queues = changes->getParameterCount(); queues > 0)
            takeChanges(*changes, queues, samples, out != nullptr);
    starter.beginBlock(samplePosition, settings.values().play(), processSetup.sampleRate);
    if (const ProcessContext* time = data.processContext;
        time != nullptr && (time->state & ProcessContext::kTempoValid) != 0 && time->tempo > 0.0 && time->tempo < 1.0e6)
        hostTempo.store(time->tempo, std::memory_order_relaxed);
    // Without an output list no event can be emitted: pending chords, stops
    // and tables wait for a later call, and only the keys let go are routed.
    // The audio output is written in every block that has samples.
    if (out != nullptr) {
        emitNotes(data, *out, samples);
        controls.emitRest(*out);
    } else {
        IEventList& none = noEventList();
        routeInputEvents(data, none, samples, false);
        followSettings(none, samples > 0 ? samples - 1 : 0, false);  // what a change of mode releases is owed
        progression.skipBlock(data, samples, processSetup.sampleRate);
    }
    // The keys before the chords the lead placed: the controller shows a
    // key's chord as built, and then where the lead put it.
    keyReport.endBlock(data.outputParameterChanges, keys.modeOff());
    starter.endReport(data.outputParameterChanges);
    if (samples > 0) writeAudio(data);
    starter.endBlock(samples, notePlayer.soundingCount() > 0);
    samplePosition += samples;
    return kResultOk;
}

}  // namespace vl
