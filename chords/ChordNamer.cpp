#include "ChordNamer.h"

#include <algorithm>
#include <string_view>

#include "PitchNames.h"

namespace vl {
namespace {

// The mask rotated so that pitch class `root` becomes bit 0.
std::uint16_t above(std::uint16_t classes, int root) noexcept {
    const unsigned wide = static_cast<unsigned>(classes) | static_cast<unsigned>(classes) << 12;
    return static_cast<std::uint16_t>((wide >> root) & 0xFFFu);
}

}  // namespace

ChordNamer::ChordNamer(const ChordLibrary& library) {
    for (const auto& [id, definition] : library) {
        Shape shape;
        for (const std::int32_t interval : definition.intervals) {
            shape.classes = static_cast<std::uint16_t>(shape.classes | 1u << pitchClassOf(interval));
            if (interval >= 12) ++shape.extensions;
        }
        // A shape without its root (a shell) names no root among the notes.
        if ((shape.classes & 1u) == 0) continue;
        shape.id = id;
        shape.quality = quality(definition);
        shapes.push_back(std::move(shape));
    }
    std::sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) { return a.id < b.id; });
}

std::string ChordNamer::quality(const ChordDefinition& definition) {
    const std::string_view label = definition.shortLabel;
    if (label == "Maj") return "";
    if (label == "R5") return "5";
    if (label == "R3") return "(no5)";
    if (label == "Rb3") return "m(no5)";
    if (label.substr(0, 3) == "Maj") return "maj" + std::string(label.substr(3));
    return std::string(label);
}

std::string ChordNamer::name(const std::vector<std::uint8_t>& pitches) const {
    if (pitches.empty()) return {};
    std::uint16_t classes = 0;
    for (const std::uint8_t pitch : pitches) classes = static_cast<std::uint16_t>(classes | 1u << pitchClassOf(pitch));
    const int bass = static_cast<int>(pitchClassOf(*std::min_element(pitches.begin(), pitches.end())));
    if ((classes & (classes - 1)) == 0) return {};  // one pitch class is no chord

    const Shape* best = nullptr;
    int bestRoot = 0;
    // Lower is better: off the bass, then the notes above the octave.
    auto rank = [bass](const Shape& shape, int root) { return (root == bass ? 0 : 100) + shape.extensions; };
    // Roots from the bass upwards; shapes in identifier order: the first of a rank stays.
    for (int step = 0; step < 12; ++step) {
        const int root = (bass + step) % 12;
        if ((classes >> root & 1u) == 0) continue;
        const std::uint16_t wanted = above(classes, root);
        for (const Shape& shape : shapes) {
            if (shape.classes != wanted) continue;
            if (best == nullptr || rank(shape, root) < rank(*best, bestRoot)) {
                best = &shape;
                bestRoot = root;
            }
        }
    }
    if (best == nullptr) return {};
    std::string out(kNoteNames[static_cast<std::size_t>(bestRoot)]);
    out += best->quality;
    if (bestRoot != bass) {
        out += '/';
        out += kNoteNames[static_cast<std::size_t>(bass)];
    }
    return out;
}

std::string keyName(int transpose, const std::string& scaleName) {
    return std::string(kNoteNames[pitchClassOf(transpose)]) + " " + scaleName;
}

}  // namespace vl
