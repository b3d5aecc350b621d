#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <SFML/Graphics/Color.hpp>

namespace vl {

// The look of one chord group's chord boxes and value boxes.
struct GroupStyle {
    std::uint32_t fontSize = 0;
    sf::Color fontColor;
    sf::Color backgroundColor;
    sf::Color outlineColor;
    sf::Color highlightColor;
    std::uint32_t valueBoxFontSize = 0;  // stored; value-box texts have fixed sizes
    sf::Color valueBoxFontColor;
    sf::Color valueBoxBackgroundColor;
    sf::Color valueBoxOutlineColor;
    sf::Color valueBoxHighlightColor;
};

// Group styles by group name.
using GroupStyleMap = std::unordered_map<std::string, GroupStyle>;

}  // namespace vl
