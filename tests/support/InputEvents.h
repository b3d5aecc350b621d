// Short descriptions of editor input events, so expectations read as text.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <SFML/Window/Event.hpp>

namespace vl::test {

// Turns SFML events into short text, so that a mismatch between expected and received input reads
// as words. The event's type picks the case, and each case reads only the union member that SFML
// fills for that type. describeAll runs describe over a sequence and keeps its order, one string
// per event.
inline std::string describe(const sf::Event& e) {
    std::ostringstream os;
    // Shared by press and release. Modifiers follow in a fixed order, so a press of key code 0
    // with shift and control held gives "KeyPressed(key 0 shift control)".
    auto keyFields = [&](const char* kind) {
        os << kind << "(key " << e.key.code << (e.key.shift ? " shift" : "") << (e.key.alt ? " alt" : "")
           << (e.key.control ? " control" : "") << (e.key.system ? " system" : "") << ")";
    };
    switch (e.type) {
        case sf::Event::Closed:
            os << "Closed";
            break;
        case sf::Event::KeyPressed:
            keyFields("KeyPressed");
            break;
        case sf::Event::KeyReleased:
            keyFields("KeyReleased");
            break;
        case sf::Event::TextEntered:
            // The code point prints as a number: a typed A gives "TextEntered(65)".
            os << "TextEntered(" << e.text.unicode << ")";
            break;
        case sf::Event::MouseButtonPressed:
        case sf::Event::MouseButtonReleased:
            os << (e.type == sf::Event::MouseButtonPressed ? "MouseButtonPressed(" : "MouseButtonReleased(")
               << "button " << e.mouseButton.button << " at " << e.mouseButton.x << "," << e.mouseButton.y << ")";
            break;
        case sf::Event::MouseWheelScrolled:
            os << "MouseWheelScrolled(wheel " << e.mouseWheelScroll.wheel << " delta " << e.mouseWheelScroll.delta
               << " at " << e.mouseWheelScroll.x << "," << e.mouseWheelScroll.y << ")";
            break;
        case sf::Event::MouseMoved:
            os << "MouseMoved(" << e.mouseMove.x << "," << e.mouseMove.y << ")";
            break;
        default:
            // Other types give only their enum number; their fields are not compared.
            os << "kind " << e.type;
            break;
    }
    return os.str();
}

template <typename Events>
std::vector<std::string> describeAll(const Events& events) {
    std::vector<std::string> out;
    for (const sf::Event& e : events) out.push_back(describe(e));
    return out;
}

}  // namespace vl::test
