/*
 * Holds the user's choices as one state record and guards its ranges. A setter tests the new value
 * against fixed limits or the shape of the current scale, writes it, then goes through changed(),
 * which raises the revision and tells the observers; a refused or already held value answers false
 * and tells nobody. Saved chords have a second counter, so their edits can be told from the rest.
 * A restored state takes another path: decode() reads it against the scale shapes, and replace()
 * swaps it in whole. encoded() uses the revision to know when its cached bytes are stale.
 */
#include "ChoiceModel.h"

#include <algorithm>

namespace vl {
namespace {

// Cuts `text` to at most `limit` bytes of whole UTF-8 characters and turns
// every byte that starts no valid character into '?', so that the state
// written from it always reads back.
void keepUtf8(std::string& text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length; a stray continuation byte such as 0x82
        // matches none and gets 0, which makes it invalid.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // The size test comes before the continuation bytes are read, so a character cut off at
        // the end of the text is never read past it.
        bool valid = length > 0 && i + length <= text.size() && !(lead == 0xC0 || lead == 0xC1 || lead > 0xF4);
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length >= 3) {
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            const auto second = static_cast<unsigned char>(text[i + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0) &&
                    !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (!valid) length = 1;
        // A character that would cross the limit is dropped whole and ends the copy: with a limit
        // of 4, "abc" followed by a two-byte character stays "abc".
        if (out.size() + length > limit) break;
        if (valid)
            out.append(text, i, length);
        else
            out += '?';
        i += length;
    }
    text.swap(out);
}

}  // namespace

// The defaults are made from the member, since the parameter has been moved from by then; shapes
// must therefore stay declared before current.
ChoiceModel::ChoiceModel(std::vector<ScaleShape> scaleShapes)
    : shapes(std::move(scaleShapes)), current(defaultChoices(shapes)) {}

// Null and an observer already listed are ignored, so nobody is told twice. An observer has to be
// removed before it dies, because changed() calls through the stored pointer.
void ChoiceModel::addObserver(IChoiceObserver* observer) {
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void ChoiceModel::removeObserver(IChoiceObserver* observer) noexcept {
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

// Raises neither counter, so the cached encoding stays valid.
void ChoiceModel::tellShownChanged() {
    for (std::size_t i = 0; i < observers.size(); ++i) observers[i]->onShownChanged();
}

void ChoiceModel::changed(bool savedChordsToo) {
    // Counted before the observers are told, so one that calls encoded() from its callback gets
    // the new state.
    ++changes;
    if (savedChordsToo) ++savedChanges;
    // By index: an observer may add or remove observers while it is told.
    for (std::size_t i = 0; i < observers.size(); ++i) observers[i]->onChoicesChanged(*this);
}

// `field` refers into current; `allowed` is the caller's range test, already evaluated.
template <typename T>
bool ChoiceModel::set(T& field, T value, bool allowed) {
    if (!allowed || field == value) return false;
    field = value;
    changed(false);
    return true;
}

// With 0 for an unknown scale, setGroup refuses any group.
std::uint32_t ChoiceModel::groupCount() const noexcept {
    return current.scale < shapes.size() ? shapes[current.scale].groupCount : 0;
}

bool ChoiceModel::setScale(std::uint8_t scale) {
    if (scale >= shapes.size()) return false;
    // A scale brings its own default blocks, so choosing the current scale again resets edited
    // blocks and counts as a change.
    const auto blocks = defaultBlocks(shapes[scale]);
    if (current.scale == scale && current.blocks == blocks) return false;
    current.scale = scale;
    current.blocks = blocks;
    changed(false);
    return true;
}

bool ChoiceModel::setGroup(std::size_t degree, std::uint8_t group) {
    // The degree test must come first: it keeps blocks[degree] from being evaluated out of range.
    return validDegree(degree) && set(current.blocks[degree].group, group, group < groupCount());
}

bool ChoiceModel::setInversion(std::size_t degree, std::uint8_t inversion) {
    return validDegree(degree) && set(current.blocks[degree].inversion, inversion, inversion < kInversionCount);
}

bool ChoiceModel::setChordBox(std::size_t degree, std::uint8_t box) {
    const bool inRange = current.scale < shapes.size() && box < shapes[current.scale].chordBoxCount;
    return validDegree(degree) && set(current.blocks[degree].chordBox, box, inRange);
}

// Stepping below group 0 is refused, while stepping past the last returns to 0: with 3 groups, 2 +
// 1 gives 0.
bool ChoiceModel::stepGroup(std::size_t degree, int delta) {
    if (!validDegree(degree)) return false;
    const int next = current.blocks[degree].group + delta;
    if (next < 0) return false;
    return setGroup(degree, next >= static_cast<int>(groupCount()) ? 0 : static_cast<std::uint8_t>(next));
}

bool ChoiceModel::stepInversion(std::size_t degree, int delta) {
    if (!validDegree(degree)) return false;
    const int next = current.blocks[degree].inversion + delta;
    // Leaving the range at either end gives 0, so a step down from 0 changes nothing and answers
    // false.
    return setInversion(degree, next < 0 || next >= kInversionCount ? 0 : static_cast<std::uint8_t>(next));
}

bool ChoiceModel::setOrder(std::uint8_t order) { return set(current.order, order, order < kDegreeCount); }

bool ChoiceModel::setTranspose(std::int8_t transpose) {
    return set(current.transpose, transpose, transpose >= 0 && transpose < kTransposeCount);
}

bool ChoiceModel::stepTranspose(int direction) {
    // Octave and transpose step as one semitone count, so a step carries between them.
    const int semitones = 12 * current.octave + current.transpose + direction;
    // Rounds down for negative counts too, which keeps transpose in 0..11: from octave 0,
    // transpose 0, a step of -1 gives -((11 + 1) / 12) = -1 and transpose -1 + 12 = 11.
    const int octave = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
    if (octave < kMinOctave || octave > kMaxOctave) return false;
    const auto transpose = static_cast<std::int8_t>(semitones - 12 * octave);
    if (current.octave == octave && current.transpose == transpose) return false;
    current.octave = static_cast<std::int8_t>(octave);
    current.transpose = transpose;
    changed(false);
    return true;
}

bool ChoiceModel::setOctave(std::int8_t octave) {
    return set(current.octave, octave, octave >= kMinOctave && octave <= kMaxOctave);
}

bool ChoiceModel::setVoicing(std::uint8_t voicing) {
    return set(current.voicing, voicing, voicing < kVoicingModeCount);
}

// Both bounds are set together, so observers get one call and never see a minimum above the
// maximum.
bool ChoiceModel::setVelocityRange(std::uint8_t min, std::uint8_t max) {
    if (min > max || max > kMaxVelocity) return false;
    if (current.velocityMin == min && current.velocityMax == max) return false;
    current.velocityMin = min;
    current.velocityMax = max;
    changed(false);
    return true;
}

bool ChoiceModel::setLayoutMode(std::uint8_t mode) { return set(current.layoutMode, mode, mode < kLayoutModeCount); }

bool ChoiceModel::setStatusHidden(bool hidden) { return set(current.statusHidden, hidden, true); }

bool ChoiceModel::setKeyboardMode(std::uint8_t mode) {
    return set(current.keyboardMode, mode, mode < kKeyboardModeCount);
}

bool ChoiceModel::setStrumMs(std::uint8_t ms) {
    return set(current.strumMs, ms, ms <= kMaxStrumMs && ms % kPlayStepMs == 0);
}

bool ChoiceModel::setStrumDirection(std::uint8_t direction) {
    return set(current.strumDirection, direction, direction < kStrumDirectionCount);
}

bool ChoiceModel::setHumanizeMs(std::uint8_t ms) {
    return set(current.humanizeMs, ms, ms <= kMaxHumanizeMs && ms % kPlayStepMs == 0);
}

bool ChoiceModel::cameraInRange(const CameraChoice& camera) noexcept {
    // Written as a range test that NaN fails.
    return camera.x >= -kMaxPan && camera.x <= kMaxPan && camera.y >= -kMaxPan && camera.y <= kMaxPan &&
           camera.zoom >= kMinZoom && camera.zoom <= kMaxZoom;
}

bool ChoiceModel::setCamera(const CameraChoice& camera) { return set(current.camera, camera, cameraInRange(camera)); }

// A full list or a bad length refuses the chord, whereas an overlong label, surplus notes and high
// values are cut to fit. The same chord may be saved twice.
bool ChoiceModel::addSavedChord(std::string label, std::vector<MidiNote> notes, std::uint8_t beats) {
    if (current.savedChords.size() >= kMaxSavedChords || beats < kMinChordBeats || beats > kMaxChordBeats) return false;
    keepUtf8(label, kMaxSavedChordLabel);
    if (notes.size() > kMaxSavedChordNotes) notes.resize(kMaxSavedChordNotes);
    for (MidiNote& n : notes) {
        // What the state keeps of a note: channel, pitch and velocity.
        n.flag = 1;
        n.noteId = 0;
        n.channel = std::min<std::uint8_t>(n.channel, 15);
        n.pitch = std::min<std::uint8_t>(n.pitch, 127);
        n.velocity = std::min<std::uint8_t>(n.velocity, 127);
    }
    current.savedChords.push_back(SavedChord{std::move(label), std::move(notes), beats});
    changed(true);
    return true;
}

bool ChoiceModel::eraseSavedChord(std::size_t index) {
    if (index >= current.savedChords.size()) return false;
    // Later chords move down one index, and with them the white keys that play them in saved mode.
    current.savedChords.erase(current.savedChords.begin() + static_cast<std::ptrdiff_t>(index));
    changed(true);
    return true;
}

bool ChoiceModel::setSavedChordBeats(std::size_t index, std::uint8_t beats) {
    if (index >= current.savedChords.size() || beats < kMinChordBeats || beats > kMaxChordBeats) return false;
    std::uint8_t& length = current.savedChords[index].beats;
    if (length == beats) return false;
    length = beats;
    changed(true);
    return true;
}

bool ChoiceModel::stepSavedChordBeats(std::size_t index, int delta) {
    if (index >= current.savedChords.size()) return false;
    const int next = current.savedChords[index].beats + delta;
    // The range is tested before the cast, as -1 would otherwise turn into 255. Unlike the group
    // step, this one stops at both ends.
    return next >= kMinChordBeats && next <= kMaxChordBeats &&
           setSavedChordBeats(index, static_cast<std::uint8_t>(next));
}

bool ChoiceModel::moveSavedChord(std::size_t from, std::size_t to) {
    std::vector<SavedChord>& chords = current.savedChords;
    if (from >= chords.size() || to >= chords.size() || from == to) return false;
    const auto first = chords.begin();
    // Rotating keeps the other chords in order, and `to` is the index the chord ends up with:
    // moving 0 to 2 in A B C D gives B C A D, moving 2 to 0 gives C A B D.
    if (from < to)
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    changed(true);
    return true;
}

bool ChoiceModel::setFollow(bool on) { return set(current.follow, on, true); }

// Tests no ranges, so the caller must pass a state already checked, such as one from decode().
void ChoiceModel::replace(ChoiceState choices) {
    if (choices == current) return;
    // Both comparisons need the old state and must precede the move. Only a camera replaced here
    // raises cameraRestores; setCamera does not, so an editor's own pan is not taken for a
    // restore.
    const bool savedChordsToo = choices.savedChords != current.savedChords;
    if (choices.camera != current.camera) ++cameraRestores;
    current = std::move(choices);
    changed(savedChordsToo);
}

// Writes to `out` and leaves the current choices alone; replace() is the step that applies them.
StateCheck ChoiceModel::decode(const void* bytes, std::size_t size, ChoiceState& out) const noexcept {
    return decodeState(bytes, size, shapes, out);
}

const std::vector<std::uint8_t>& ChoiceModel::encoded() const {
    // Encodes at most once per revision. The revision is noted after the bytes are stored, so an
    // encoding that throws is tried again on the next call. The returned reference is to the
    // cache, whose contents change with a later encoding.
    if (encodedRevision != changes) {
        encodedBytes = encodeState(current);
        encodedRevision = changes;
    }
    return encodedBytes;
}

}  // namespace vl
