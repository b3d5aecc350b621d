// The user's choices, owned by the controller: the one place where they
// change. The editor draws and changes them, the saved state is their
// encoding, and the processor follows them through the controller's
// messages. Every change raises the revision and then tells the
// observers; a call that would change nothing (or is out of range)
// changes nothing and tells no one.
//
// [main] Used only on the controller's thread. No X11, SFML or VST 3 types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "IChoiceObserver.h"
#include "choices/ChoiceState.h"
#include "choices/StateCodec.h"
#include "config/ScaleShape.h"

namespace vl {

class ChoiceModel {
public:
    // A fresh instance's choices for scales of these shapes.
    explicit ChoiceModel(std::vector<ScaleShape> shapes);
    ChoiceModel(const ChoiceModel&) = delete;
    ChoiceModel& operator=(const ChoiceModel&) = delete;

    const ChoiceState& state() const noexcept { return current; }
    const BlockChoice& block(std::size_t degree) const { return current.blocks.at(degree); }
    const std::vector<ScaleShape>& scaleShapes() const noexcept { return shapes; }
    // Raised by every change; 0 only before the first.
    std::uint64_t revision() const noexcept { return changes; }
    // Raised by changes of the saved chords alone (the bar rebuilds on it).
    std::uint64_t savedChordsRevision() const noexcept { return savedChanges; }
    // Raised when a restored state brought another camera. Each editor pans
    // and zooms its own camera and writes it here; it takes the camera back
    // from here only when it opens and when this rises.
    std::uint64_t cameraRestoreRevision() const noexcept { return cameraRestores; }

    // Observers are not owned and must leave before they are destroyed.
    void addObserver(IChoiceObserver* observer);
    void removeObserver(IChoiceObserver* observer) noexcept;
    // Tells the observers that something else every editor shows changed
    // (an editor asleep wakes for it); the choices stay as they are.
    void tellShownChanged();

    // A scale switch: the scale and every block back on its position's first group.
    bool setScale(std::uint8_t scale);
    bool setGroup(std::size_t degree, std::uint8_t group);
    bool setInversion(std::size_t degree, std::uint8_t inversion);
    bool setChordBox(std::size_t degree, std::uint8_t box);
    // One step up (+1) or down (-1) as the value boxes and the I and L keys
    // move: past the last group or inversion to 0; below 0 the group stays
    // at 0 and the inversion goes to 0.
    bool stepGroup(std::size_t degree, int delta);
    bool stepInversion(std::size_t degree, int delta);
    bool setOrder(std::uint8_t order);
    bool setTranspose(std::int8_t transpose);
    // One semitone up (+1) or down (-1): the transpose stays within 0..11 and
    // carries into the octave, so every chord moves by exactly one semitone;
    // at the octave's limit nothing changes.
    bool stepTranspose(int direction);
    bool setOctave(std::int8_t octave);
    bool setVoicing(std::uint8_t voicing);
    // Both bounds at once; refused unless min <= max <= 127.
    bool setVelocityRange(std::uint8_t min, std::uint8_t max);
    bool setLayoutMode(std::uint8_t mode);
    bool setStatusHidden(bool hidden);
    bool setKeyboardMode(std::uint8_t mode);
    // Strum time and humanizing spread: 0..100 and 0..30 ms in steps of 5.
    bool setStrumMs(std::uint8_t ms);
    bool setStrumDirection(std::uint8_t direction);
    bool setHumanizeMs(std::uint8_t ms);
    bool setCamera(const CameraChoice& camera);
    // Whether setCamera takes `camera` (NaN is out of range).
    static bool cameraInRange(const CameraChoice& camera) noexcept;
    // Appends a chord, keeping its first 8 notes and at most 128 bytes of
    // its label (whole UTF-8 characters; a stray byte becomes '?'), lasting
    // `beats` (1..16) in the progression; refused once 255 are saved or for a
    // length out of range.
    bool addSavedChord(std::string label, std::vector<MidiNote> notes, std::uint8_t beats = kDefaultChordBeats);
    bool eraseSavedChord(std::size_t index);
    // The progression: a saved chord's length in beats (1..16), one beat
    // shorter (-1) or longer (+1) within that range, and its place in the bar
    // (the chord at `from` moves to `to`, the others keep their order).
    bool setSavedChordBeats(std::size_t index, std::uint8_t beats);
    bool stepSavedChordBeats(std::size_t index, int delta);
    bool moveSavedChord(std::size_t from, std::size_t to);
    // Follow mode: the progression plays in time with the host's transport.
    bool setFollow(bool on);

    // Replaces every choice with checked ones (the codec's, for these shapes).
    void replace(ChoiceState choices);
    // Checks a whole stream and decodes it without changing anything.
    StateCheck decode(const void* bytes, std::size_t size, ChoiceState& out) const noexcept;
    // The stream of the current choices, encoded once per revision.
    const std::vector<std::uint8_t>& encoded() const;

private:
    void changed(bool savedChordsToo);
    // Stores an allowed value that differs, then tells the observers.
    template <typename T>
    bool set(T& field, T value, bool allowed);
    bool validDegree(std::size_t degree) const noexcept { return degree < kDegreeCount; }
    std::uint32_t groupCount() const noexcept;

    std::vector<ScaleShape> shapes;
    ChoiceState current;
    std::uint64_t changes = 0;
    std::uint64_t savedChanges = 0;
    std::uint64_t cameraRestores = 0;
    std::vector<IChoiceObserver*> observers;
    mutable std::vector<std::uint8_t> encodedBytes;
    mutable std::uint64_t encodedRevision = ~std::uint64_t{0};
};

}  // namespace vl
