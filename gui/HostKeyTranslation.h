// Translation of the host's key callbacks into editor input events. The
// host describes a key by a UTF-16 character, a virtual key code and a
// modifier set, each of which may be missing (zero).
#pragma once

#include <cstdint>
#include <deque>

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

namespace vl {

// Host modifier bits, low 8 bits of the host's modifier set.
inline constexpr std::uint8_t kHostShift = 1u << 0;
inline constexpr std::uint8_t kHostAlternate = 1u << 1;
inline constexpr std::uint8_t kHostCommand = 1u << 2;  // carries the Ctrl key on Linux
inline constexpr std::uint8_t kHostControl = 1u << 3;  // the system (Super) key

// [any] The key for a host key description: the virtual key code first
// (codes from 128 on stand for the characters from '0' on), then the
// character when the code names no key. Letters are ASCII only.
sf::Keyboard::Key hostKeyToKey(char16_t key, std::uint8_t virtualKey, std::uint8_t modifiers) noexcept;

// [main] Appends the events of one host key callback: a press gives the key
// event, then a text event when the character is printable (0x20 or above);
// a release gives the key event alone.
void appendHostKeyEvents(std::deque<sf::Event>& queue, bool pressed, char16_t key, std::uint8_t virtualKey,
                         std::uint8_t modifiers);

// [any] Whether the editor acts on this key at all. The view tells the host
// it took only these keys, so that every other key (Space for the
// transport, say) still reaches the host.
bool editorActsOnKey(sf::Keyboard::Key key) noexcept;

}  // namespace vl
