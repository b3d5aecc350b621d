/*
 * Adds and removes entries, raising the revision after the list has changed; a refused index
 * leaves both as they were.
 */
#include "SavedChordList.h"

namespace vl {

void SavedChordList::addSavedChord(std::string label, std::vector<MidiNote> notes) {
    chords.push_back(SavedChord{std::move(label), std::move(notes)});
    ++revision;
}

void SavedChordList::eraseSavedChord(std::size_t index) {
    if (index >= chords.size()) return;
    chords.erase(chords.begin() + static_cast<std::ptrdiff_t>(index));
    ++revision;
}

}  // namespace vl
