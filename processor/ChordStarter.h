// How the processor starts every chord, whoever plays it: placed near the
// previous chord when lead is on, then started at once or note by note as
// the strum and the humanizing spread schedule it, across blocks.
//
// The previous chord is kept here, on the audio side, because only the
// processor sees every chord in the order it sounds. It is forgotten after
// 4 s in which nothing sounded or waited, and while lead is off: the next
// chord then sounds as built.
//
// Every chord placed is reported through the lead output parameters
// (LeadOutputs.h), for the editor to name what sounds: a block's last, at
// its end.
//
// Each chord carries a tag chosen by the caller; scheduled notes are handed
// back through the caller's function, with the tag, when they start.
//
// [audio] Everything but construction; nothing allocates, locks or throws.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "LeadOutputs.h"
#include "LeadVoicing.h"
#include "NoteMessages.h"
#include "NoteScheduler.h"
#include "OutputParameterWriter.h"
#include "choices/PlaySettings.h"

namespace vl {

class ChordStarter {
public:
    static constexpr double kLeadPauseSeconds = 4.0;

    explicit ChordStarter(std::uint64_t seed) noexcept : scheduler(seed) {}

    // At the start of every block: where it begins (samples since processing
    // began), the settings for chords started in it, and the host's rate.
    void beginBlock(std::int64_t blockStart, const PlaySettings& blockSettings, double rate) noexcept {
        position = blockStart;
        settings = blockSettings;
        sampleRate = rate;
        starts = Starts::unknown;  // worked out by the block's first chord: most blocks start none
    }

    // At the end of every block: its reports of placed chords (the last
    // chord placed in it) go into `changes` (null: none can).
    void endReport(Steinberg::Vst::IParameterChanges* changes) noexcept { reported.endBlock(changes); }
    // [any] From the next block on the report goes out again (a new activation).
    void resendReport() noexcept { reported.resend(); }

    // The settings change within the block: chords started from here on take them.
    void change(const PlaySettings& next) noexcept {
        settings = next;
        starts = Starts::unknown;
    }

    // The notes of a chord to start at once.
    struct Now {
        const MidiNote* notes;
        std::uint32_t count;
    };
    // Starts a chord at `offset` in this block: places it when lead is on,
    // then either gives back its notes (at most 8) to start at once at
    // `offset`, valid until the next start, or schedules them for startDue
    // and gives back none. Without lead nothing is copied: the chord goes
    // as it came.
    Now start(std::uint32_t tag, const MidiNote* notes, std::uint32_t count, std::int32_t offset) noexcept {
        count = std::min(count, kMaxEnvelopeNotes);
        if (settings.lead) {
            count = placeNearest(lastChord.data(), lastChordCount, notes, count, placed.data());
            notes = placed.data();
            if (count > 0) {
                lastChordCount = count;
                lastChord = placed;
                report(offset);
            }
        } else {
            lastChordCount = 0;  // lead starts afresh when it is switched on
        }
        if (howStarts() != Starts::later) return {notes, count};
        scheduler.schedule(tag, notes, count, position + offset, settings, sampleRate);
        return {notes, 0};
    }
    // Starts a chord that nothing places or delays, as most chords are:
    // true when lead is off and neither strum nor spread holds a note back,
    // and the caller then starts its notes at once, as they came. False,
    // with nothing done, otherwise: the chord goes through start.
    bool startAsBuilt() noexcept {
        if (howStarts() != Starts::asBuilt) return false;
        lastChordCount = 0;  // as start does: lead starts afresh when it is switched on
        return true;
    }

    // Calls emit(tag, note, offset) for every note due before `offset` of
    // this block, in due order; a note that fell due in a block that could
    // not emit starts at the block's first sample.
    template <typename Emit>
    void startDue(std::int32_t offset, Emit&& emit) noexcept {
        if (scheduler.empty()) return;
        scheduler.releaseDue(position + offset, [&](const MidiNote& note, std::int64_t due, std::uint32_t tag) {
            emit(tag, note, static_cast<std::int32_t>(due > position ? due - position : 0));
        });
    }

    // The offset in this block of the next note due (0 for one overdue),
    // or INT32_MAX when none waits.
    std::int32_t nextDueOffset() const noexcept {
        if (scheduler.empty()) return INT32_MAX;
        const std::int64_t due = scheduler.at(0).due - position;
        return due <= 0 ? 0 : due >= INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(due);
    }

    // Forgets the unstarted notes of one chord, or of all.
    void cancel(std::uint32_t tag) noexcept {
        if (!scheduler.empty()) scheduler.cancel(tag);
    }
    void clear() noexcept { scheduler.clear(); }
    bool waiting() const noexcept { return !scheduler.empty(); }

    // At the end of every block: counts the quiet towards the pause that
    // makes the lead start afresh.
    void endBlock(std::int32_t samples, bool anythingSounds) noexcept {
        if (anythingSounds || waiting()) {
            quietSamples = 0;
            return;
        }
        quietSamples += samples;
        if (static_cast<double>(quietSamples) >= kLeadPauseSeconds * sampleRate) lastChordCount = 0;
    }

private:
    // How the settings start a chord: as built (no lead, nothing delayed),
    // at once once placed, or later through the scheduler.
    enum class Starts : std::uint8_t { unknown, asBuilt, atOnce, later };
    Starts howStarts() noexcept {
        if (starts == Starts::unknown)
            starts = !NoteScheduler::startsAtOnce(settings, sampleRate) ? Starts::later
                     : settings.lead                                    ? Starts::atOnce
                                                                        : Starts::asBuilt;
        return starts;
    }
    void report(std::int32_t offset) noexcept {
        placedChords = (placedChords + 1) % kLeadChordCycle;
        for (std::size_t slot = 0; slot < kLeadParams; ++slot) {
            const std::size_t i = slot * kLeadNotesPerParam;
            const int a = i < lastChordCount ? placed[i].pitch : -1;
            const int b = i + 1 < lastChordCount ? placed[i + 1].pitch : -1;
            reported.set(slot, leadValue(placedChords, a, b), offset);
        }
    }

    NoteScheduler scheduler;
    PlaySettings settings;
    std::int64_t position = 0;
    double sampleRate = 0.0;
    Starts starts = Starts::unknown;                   // for this block's settings, once a chord starts
    std::array<MidiNote, kMaxEnvelopeNotes> placed{};  // the chord last started, placed
    std::array<MidiNote, kMaxEnvelopeNotes> lastChord{};
    std::uint32_t lastChordCount = 0;  // 0: the next chord is placed as built
    std::int64_t quietSamples = 0;
    LastValueWriter<kLeadOutputs.size()> reported{kLeadOutputs};
    std::uint32_t placedChords = 0;  // counted modulo kLeadChordCycle
};

}  // namespace vl
