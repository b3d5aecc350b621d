// Translation of the child window's X11 events into editor input events.
// One X event gives at most one event; nothing here talks to the server
// except the keysym lookup, which callers may replace.
#pragma once

// SFML before Xlib: Xlib's macros (None, Status, ...) break SFML's headers.
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <optional>

#include <X11/Xlib.h>

namespace vl {

// Finds the keysym of a key event; the default asks the event's display.
using KeysymLookup = unsigned long (*)(XKeyEvent*);

// [main] The keysym of the key without modifiers (index 0), so shifted and
// unshifted letters give the same key.
unsigned long lookupUnshiftedKeysym(XKeyEvent* event);

// [any] The key for an X11 keysym; Unknown for keysyms the editor has no key for.
sf::Keyboard::Key keysymToKey(unsigned long keysym) noexcept;

// [main] The event for one X event of `childWindow`. Events of other windows,
// presses of the wheel buttons, buttons 10 and above and every kind the
// editor does not use give nothing. Key events never give text.
std::optional<sf::Event> translateX11Event(XEvent& event, unsigned long childWindow,
                                           KeysymLookup lookup = lookupUnshiftedKeysym) noexcept;

}  // namespace vl
