// Names the chord that notes make, as a musician writes it: its root, its
// quality and, when the lowest note is not the root, the bass after a
// slash (Dm7, F/A, Bb/D, Cmaj7/B). The chords it knows are those of the
// chord library; the notes' pitch classes must be exactly a library chord's
// on one of them as its root.
//
// [any] Built once from a library; naming allocates only the name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ChordDefinition.h"

namespace vl {

class ChordNamer {
public:
    explicit ChordNamer(const ChordLibrary& library);

    // The name of the chord of these MIDI pitches (in any order, doubled or
    // not); empty for fewer than two pitch classes or none the library
    // knows. Where several chords fit, one on the bass comes first, then one
    // with fewer notes above the octave, then the root nearest above the
    // bass, then the library's identifiers in order: the same notes always
    // get the same name.
    std::string name(const std::vector<std::uint8_t>& pitches) const;

    // How a musician writes the quality of a library chord after its root:
    // the library's short label, except "" for the major triad, "maj" for
    // its major sevenths and the power and two-note chords as 5, (no5), m(no5).
    static std::string quality(const ChordDefinition& definition);

private:
    struct Shape {
        std::uint16_t classes = 0;  // the pitch classes above the root, bit 0 the root
        int extensions = 0;         // intervals of an octave or more
        std::string id;
        std::string quality;
    };
    std::vector<Shape> shapes;  // by identifier
};

// The key the grid plays in, as a musician says it: the tonic (the
// transpose's pitch class) and the scale's name, "D Natural Minor".
std::string keyName(int transpose, const std::string& scaleName);

}  // namespace vl
