// The configuration record: the chord library, the active scale's layout
// and chord groups, the box sizes, the group styles and the active scale.
//
// [main] Used only on the controller's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BoxSizes.h"
#include "ChordDefinition.h"
#include "ChordGroup.h"
#include "DocumentSet.h"
#include "GroupStyle.h"
#include "LayoutInterval.h"
#include "ScaleShape.h"

namespace vl {

struct ConfigData {
    ChordLibrary chordLibrary;
    std::vector<LayoutInterval> layout;
    std::vector<ChordGroup> chordGroups;
    BoxSizes sizes;
    GroupStyleMap groupStyles;
    std::string scaleName;
    std::int32_t scaleIndex = 0;
    // Raised by every successful load or scale switch, so that whatever was
    // built from the layout and the groups (a second editor's blocks) can tell
    // it is out of date.
    std::uint32_t revision = 0;

    // An empty record reading from `documents` (the compiled-in ones by default).
    explicit ConfigData(const DocumentSet& documents = compiledInDocuments());

    // Resets every member and loads the chord library, scale 0 and the theme.
    // Raises the loaders' errors, and ConfigError for a scale that breaks
    // what the editor relies on.
    void loadDefaults();
    // Moves to the next scale (0, 1, 2, 3, 0, ...) and reloads its layout,
    // chord groups, sizes and name. On any error the record is left exactly
    // as it was (the previous scale stays usable) and the error is raised.
    void selectNextScale();
    // Moves to scale `index` the same way; an index outside the scale
    // documents raises ConfigError and changes nothing.
    void selectScale(std::int32_t index);

    const DocumentSet& documents() const noexcept { return *source; }

private:
    const DocumentSet* source;
};

// The most layout positions and chord groups a scale may have: the user's
// choices hold twelve blocks, and a block names its group in one byte.
inline constexpr std::size_t kMaxLayoutPositions = kMaxScalePositions;
inline constexpr std::size_t kMaxChordGroups = 256;

// Checks a loaded scale against the record it will join: at most the
// positions and groups above, every default layer
// names a chord group, every stack holds at least chordBoxCount entries, and
// every group has a style. Raises ConfigError naming the first offending entry.
void validateScale(const std::string& scaleName, const std::vector<LayoutInterval>& layout,
                   const std::vector<ChordGroup>& groups, const BoxSizes& sizes, const GroupStyleMap& styles);

}  // namespace vl
