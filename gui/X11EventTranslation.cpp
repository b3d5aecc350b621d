/*
 * Turns one X event of the child window into at most one SFML event, keeping no state between
 * calls. translateX11Event first drops events reported to other windows, then picks a builder by
 * event type. Key events go through the given lookup to a keysym and through two constant tables
 * to a key; button events are split by number into pointer buttons and wheel notches. Input
 * without a counterpart ends as nullopt, except an unmapped key, which still gives an event with
 * the code Unknown.
 */
#include "X11EventTranslation.h"

#include <X11/keysym.h>

namespace vl {
namespace {

using Key = sf::Keyboard::Key;

// Keysyms in a row that name keys in a row.
struct KeysymRun {
    unsigned long first, last;
    Key key;  // the key of `first`
};
// The offset within a run is added to its key, so sf::Keyboard::Key must number these keys
// consecutively too: XK_c is 2 past XK_a and gives Key::A + 2, which is Key::C. Both letter cases
// have a run, so a lookup that applies Shift finds the same keys.
constexpr KeysymRun kKeysymRuns[] = {
    {XK_0, XK_9, Key::Num0},          {XK_A, XK_Z, Key::A},     {XK_a, XK_z, Key::A},
    {XK_KP_0, XK_KP_9, Key::Numpad0}, {XK_F1, XK_F15, Key::F1},
};

struct NamedKeysym {
    unsigned long keysym;
    Key key;
};
// None of these keysyms lies in a run above, so the order of the two searches does not matter.
// Several keysyms may share a key, as both Enter keys do.
constexpr NamedKeysym kNamedKeysyms[] = {
    {XK_space, Key::Space},
    {XK_apostrophe, Key::Quote},
    {XK_comma, Key::Comma},
    {XK_minus, Key::Hyphen},
    {XK_period, Key::Period},
    {XK_slash, Key::Slash},
    {XK_semicolon, Key::Semicolon},
    {XK_equal, Key::Equal},
    {XK_bracketleft, Key::LBracket},
    {XK_backslash, Key::Backslash},
    {XK_bracketright, Key::RBracket},
    {XK_grave, Key::Tilde},
    {XK_ISO_Left_Tab, Key::Tab},
    {XK_Tab, Key::Tab},
    {XK_BackSpace, Key::Backspace},
    {XK_Return, Key::Enter},
    {XK_KP_Enter, Key::Enter},
    {XK_Pause, Key::Pause},
    {XK_Escape, Key::Escape},
    {XK_Home, Key::Home},
    {XK_Left, Key::Left},
    {XK_Up, Key::Up},
    {XK_Right, Key::Right},
    {XK_Down, Key::Down},
    {XK_Page_Up, Key::PageUp},
    {XK_Page_Down, Key::PageDown},
    {XK_End, Key::End},
    {XK_Insert, Key::Insert},
    {XK_Delete, Key::Delete},
    {XK_Menu, Key::Menu},
    {XK_KP_Multiply, Key::Multiply},
    {XK_KP_Add, Key::Add},
    {XK_KP_Subtract, Key::Subtract},
    {XK_KP_Divide, Key::Divide},
    {XK_Shift_L, Key::LShift},
    {XK_Shift_R, Key::RShift},
    {XK_Control_L, Key::LControl},
    {XK_Control_R, Key::RControl},
    {XK_Alt_L, Key::LAlt},
    {XK_Alt_R, Key::RAlt},
    {XK_Super_L, Key::LSystem},
    {XK_Super_R, Key::RSystem},
};

// X fills `state` with the modifiers held just before the event: pressing Shift alone gives shift
// false, releasing it gives shift true.
sf::Event keyEvent(sf::Event::EventType type, XKeyEvent& key, KeysymLookup lookup) noexcept {
    sf::Event out{};
    out.type = type;
    out.key.code = keysymToKey(lookup(&key));
    out.key.alt = (key.state & Mod1Mask) != 0;
    out.key.control = (key.state & ControlMask) != 0;
    out.key.shift = (key.state & ShiftMask) != 0;
    out.key.system = (key.state & Mod4Mask) != 0;
    return out;
}

// The pointer buttons the editor knows; wheel buttons and the rest are not among them.
std::optional<sf::Mouse::Button> pointerButton(unsigned int button) noexcept {
    switch (button) {
        case 1:
            return sf::Mouse::Left;
        case 2:
            return sf::Mouse::Middle;
        case 3:
            return sf::Mouse::Right;
        case 8:
            return sf::Mouse::XButton1;
        case 9:
            return sf::Mouse::XButton2;
        default:
            return std::nullopt;
    }
}

sf::Event buttonEvent(sf::Event::EventType type, sf::Mouse::Button button, const XButtonEvent& x) noexcept {
    sf::Event out{};
    out.type = type;
    out.mouseButton.button = button;
    out.mouseButton.x = x.x;
    out.mouseButton.y = x.y;
    return out;
}

// X reports one wheel notch as a press and a release of buttons 4 to 7; the
// release alone becomes the scroll, so a notch scrolls once.
std::optional<sf::Event> wheelEvent(const XButtonEvent& x) noexcept {
    if (x.button < 4 || x.button > 7) return std::nullopt;
    sf::Event out{};
    out.type = sf::Event::MouseWheelScrolled;
    // Buttons 4 and 5 are vertical, 6 and 7 horizontal; the lower of each pair scrolls by +1 and
    // the other by -1, so button 5 gives vertical -1.
    out.mouseWheelScroll.wheel = x.button <= 5 ? sf::Mouse::VerticalWheel : sf::Mouse::HorizontalWheel;
    out.mouseWheelScroll.delta = (x.button == 4 || x.button == 6) ? 1.0f : -1.0f;
    out.mouseWheelScroll.x = x.x;
    out.mouseWheelScroll.y = x.y;
    return out;
}

}  // namespace

unsigned long lookupUnshiftedKeysym(XKeyEvent* event) { return XLookupKeysym(event, 0); }

sf::Keyboard::Key keysymToKey(unsigned long keysym) noexcept {
    for (const KeysymRun& run : kKeysymRuns)
        if (keysym >= run.first && keysym <= run.last) return static_cast<Key>(run.key + (keysym - run.first));
    for (const NamedKeysym& named : kNamedKeysyms)
        if (named.keysym == keysym) return named.key;
    return Key::Unknown;
}

// A replacement lookup must not throw: an exception leaving this noexcept function ends the
// process.
std::optional<sf::Event> translateX11Event(XEvent& event, unsigned long childWindow, KeysymLookup lookup) noexcept {
    // This is the window the event was reported to, so the pointer coordinates copied below are
    // relative to the child.
    if (event.xany.window != childWindow) return std::nullopt;
    switch (event.type) {
        case KeyPress:
            return keyEvent(sf::Event::KeyPressed, event.xkey, lookup);
        case KeyRelease:
            return keyEvent(sf::Event::KeyReleased, event.xkey, lookup);
        case ButtonPress: {
            const auto button = pointerButton(event.xbutton.button);
            if (!button) return std::nullopt;
            return buttonEvent(sf::Event::MouseButtonPressed, *button, event.xbutton);
        }
        case ButtonRelease: {
            const auto button = pointerButton(event.xbutton.button);
            // Besides the wheel's releases, buttons 10 and above arrive here too, and wheelEvent
            // returns nullopt for them.
            if (!button) return wheelEvent(event.xbutton);
            return buttonEvent(sf::Event::MouseButtonReleased, *button, event.xbutton);
        }
        case MotionNotify: {
            sf::Event out{};
            out.type = sf::Event::MouseMoved;
            out.mouseMove.x = event.xmotion.x;
            out.mouseMove.y = event.xmotion.y;
            return out;
        }
        case DestroyNotify: {
            // With substructure notification the child also hears of its own
            // children's ends; only its own destruction closes the editor.
            if (event.xdestroywindow.window != childWindow) return std::nullopt;
            sf::Event out{};
            out.type = sf::Event::Closed;
            return out;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace vl
