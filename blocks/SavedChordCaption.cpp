/*
 * Fits a chord label into a button by trying layouts from the most to the least readable. The
 * label is first put on one line, then tried at falling sizes, whole or broken between words, and
 * at last broken between characters. Each trial sets the caption's own size and string and
 * measures it, so the caption itself is the working state and the first layout that fits is
 * already in place on return.
 */
#include "SavedChordCaption.h"

#include <cctype>
#include <vector>

#include "InterfaceText.h"

namespace vl {
namespace {

// `rest` is what follows the line feed. "tal" joins and "Upper" does not; "sus4" does not either,
// since the run of letters and digits must be lowercase throughout.
bool joinsAcrossLineFeed(std::string_view rest) {
    if (rest.empty()) return false;
    const auto c = static_cast<unsigned char>(rest.front());
    if (std::isdigit(c)) return true;
    std::size_t letters = 0;
    while (letters < rest.size() && std::isalnum(static_cast<unsigned char>(rest[letters]))) ++letters;
    if (letters == 0) return false;
    for (std::size_t i = 0; i < letters; ++i)
        if (!std::islower(static_cast<unsigned char>(rest[i]))) return false;
    return true;
}

bool fits(const sf::Text& text, float width, float height) {
    // Measured from the text's origin, not from its ink, because the caption is placed by its
    // origin. Local bounds leave out the text's scale, so it is applied here.
    const sf::FloatRect ink = text.getLocalBounds();
    const sf::Vector2f scale = text.getScale();
    return (ink.left + ink.width) * scale.x <= width && (ink.top + ink.height) * scale.y <= height;
}

// Fills lines greedily with the pieces (words, or characters), each line as
// long as fits `width` at the text's size; pieces after the first on a line
// are joined by `glue`.
std::string wrapped(sf::Text& text, const std::vector<std::string>& pieces, const std::string& glue, float width) {
    std::string out;
    std::string line;
    for (const std::string& piece : pieces) {
        if (line.empty()) {
            line = piece;
            continue;
        }
        text.setString(toSfString(line + glue + piece));
        // The huge height limits this test to the width. A single piece wider than `width` still
        // gets its own line, and the caller's fit test then rejects the result.
        if (fits(text, width, 1e9f)) {
            line += glue + piece;
        } else {
            out += line + '\n';
            line = piece;
        }
    }
    return out + line;
}

std::vector<std::string> split(const std::string& text, bool atSpaces) {
    std::vector<std::string> pieces;
    if (!atSpaces) {
        for (char c : text) pieces.emplace_back(1, c);
        return pieces;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        // At the last word find returns npos, which min turns into the end of the text. Runs of
        // spaces add no empty pieces.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool tryLayout(sf::Text& caption, const std::string& text, float width, float height) {
    caption.setString(toSfString(text));
    return fits(caption, width, height);
}

}  // namespace

std::string oneLineLabel(std::string_view label) {
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '\n') {
            out += label[i];
        } else if (!joinsAcrossLineFeed(label.substr(i + 1)) && !out.empty() && out.back() != ' ') {
            // A line feed at the start or after a space adds nothing, so no leading or double
            // space arises from it.
            out += ' ';
        }
    }
    return out;
}

void layOutCaption(sf::Text& caption, std::string_view label, float width, float height, unsigned size,
                   unsigned readable, unsigned smallest, float contentScale) {
    const std::string line = oneLineLabel(label);
    const std::vector<std::string> words = split(line, true);
    // The s > 0 test matters because s is unsigned: with `readable` at 0, --s would wrap round and
    // the loop would not end.
    for (unsigned s = size; s >= readable && s > 0; --s) {
        setScreenTextSize(caption, s, contentScale);
        if (tryLayout(caption, line, width, height)) return;
        if (words.size() > 1 && tryLayout(caption, wrapped(caption, words, " ", width), width, height)) return;
    }
    // No scale makes such a label; it is not left over the buttons beside.
    const std::vector<std::string> characters = split(line, false);
    for (unsigned s = std::min(readable, size); s >= smallest && s > 0; --s) {
        setScreenTextSize(caption, s, contentScale);
        // At `smallest` the layout is kept whether it fits or not, so the caption ends with some
        // string set.
        if (tryLayout(caption, wrapped(caption, characters, "", width), width, height) || s == smallest) return;
    }
}

}  // namespace vl
