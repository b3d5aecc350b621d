#include "HostKeyTranslation.h"

#include <array>

namespace vl {
namespace {

using Key = sf::Keyboard::Key;

// Host virtual key codes 0 to 77; 0 is "no key" and codes past the table
// name nothing the editor knows.
constexpr std::array<Key, 78> kVirtualKeys = {
    Key::Unknown,                                                // 0: none
    Key::Backspace, Key::Tab,      Key::Unknown, Key::Enter,     // 1-4: back, tab, clear, return
    Key::Pause,     Key::Escape,   Key::Space,   Key::PageDown,  // 5-8: pause, escape, space, next
    Key::End,       Key::Home,                                   // 9-10
    Key::Left,      Key::Up,       Key::Right,   Key::Down,      // 11-14
    Key::PageUp,    Key::PageDown, Key::Unknown, Key::Unknown,   // 15-18: page up/down, select, print
    Key::Enter,     Key::Unknown,  Key::Insert,  Key::Delete,    // 19-22: enter, snapshot, insert, delete
    Key::Unknown,                                                // 23: help
    Key::Numpad0,   Key::Numpad1,  Key::Numpad2, Key::Numpad3,   // 24-27
    Key::Numpad4,   Key::Numpad5,  Key::Numpad6, Key::Numpad7,   // 28-31
    Key::Numpad8,   Key::Numpad9,                                // 32-33
    Key::Multiply,  Key::Add,      Key::Unknown, Key::Subtract,  // 34-37: separator is 36
    Key::Period,    Key::Divide,                                 // 38-39: decimal, divide
    Key::F1,        Key::F2,       Key::F3,      Key::F4,        // 40-43
    Key::F5,        Key::F6,       Key::F7,      Key::F8,        // 44-47
    Key::F9,        Key::F10,      Key::F11,     Key::F12,       // 48-51
    Key::Unknown,   Key::Unknown,                                // 52-53: num lock, scroll lock
    Key::LShift,    Key::LControl, Key::LAlt,    Key::Equal,     // 54-57
    Key::Menu,                                                   // 58: context menu
    Key::Unknown,   Key::Unknown,  Key::Unknown,                 // 59-61: media play, stop, previous
    Key::Unknown,   Key::Unknown,  Key::Unknown,                 // 62-64: media next, volume up, down
    Key::F13,       Key::F14,      Key::F15,                     // 65-67
    Key::Unknown,   Key::Unknown,  Key::Unknown, Key::Unknown,   // 68-71: F16-F19
    Key::Unknown,   Key::Unknown,  Key::Unknown, Key::Unknown,   // 72-75: F20-F23
    Key::Unknown,   Key::LSystem,                                // 76-77: F24, super
};

Key letterKey(char32_t c) noexcept {
    if (c >= U'A' && c <= U'Z') return static_cast<Key>(Key::A + (c - U'A'));
    if (c >= U'a' && c <= U'z') return static_cast<Key>(Key::A + (c - U'a'));
    return Key::Unknown;
}

Key characterKey(char16_t key) noexcept {
    if (key < 0x20) return Key::Unknown;
    if (const Key letter = letterKey(key); letter != Key::Unknown) return letter;
    if (key >= u'0' && key <= u'9') return static_cast<Key>(Key::Num0 + (key - u'0'));
    switch (key) {
        case u' ':
            return Key::Space;
        case u'[':
            return Key::LBracket;
        case u']':
            return Key::RBracket;
        case u',':
            return Key::Comma;
        case u'.':
            return Key::Period;
        default:
            return Key::Unknown;
    }
}

}  // namespace

sf::Keyboard::Key hostKeyToKey(char16_t key, std::uint8_t virtualKey, std::uint8_t) noexcept {
    if (virtualKey >= 128) {
        // The host's character range: 128 is '0', 145 is 'A', 177 is 'a'.
        const char32_t c = virtualKey - 128u + U'0';
        if (const Key letter = letterKey(c); letter != Key::Unknown) return letter;
        if (virtualKey <= 137) return static_cast<Key>(Key::Num0 + (virtualKey - 128));
    } else if (virtualKey < kVirtualKeys.size()) {
        if (const Key named = kVirtualKeys[virtualKey]; named != Key::Unknown) return named;
    }
    return characterKey(key);
}

void appendHostKeyEvents(std::deque<sf::Event>& queue, bool pressed, char16_t key, std::uint8_t virtualKey,
                         std::uint8_t modifiers) {
    sf::Event event{};
    event.type = pressed ? sf::Event::KeyPressed : sf::Event::KeyReleased;
    event.key.code = hostKeyToKey(key, virtualKey, modifiers);
    event.key.shift = (modifiers & kHostShift) != 0;
    event.key.alt = (modifiers & kHostAlternate) != 0;
    event.key.control = (modifiers & kHostCommand) != 0;
    event.key.system = (modifiers & kHostControl) != 0;
    queue.push_back(event);
    if (!pressed || key < 0x20) return;
    sf::Event text{};
    text.type = sf::Event::TextEntered;
    text.text.unicode = key;
    queue.push_back(text);
}

bool editorActsOnKey(sf::Keyboard::Key key) noexcept {
    switch (key) {
        // velocity range
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
        // block order, transpose, octave, voicing, arrangement, status rows
        case Key::R:
        case Key::F:
        case Key::T:
        case Key::G:
        case Key::W:
        case Key::S:
        case Key::V:
        case Key::Tab:
        case Key::H:
        // a note block's inversion and layer
        case Key::I:
        case Key::L:
        // scale switch
        case Key::C:
        // the whole grid fitted into the window
        case Key::Home:
        // follow mode, and a saved chord's length and place
        case Key::B:
        case Key::LBracket:
        case Key::RBracket:
        case Key::Comma:
        case Key::Period:
        // the progression exported as a MIDI file
        case Key::E:
            return true;
        default:
            return false;
    }
}

}  // namespace vl
