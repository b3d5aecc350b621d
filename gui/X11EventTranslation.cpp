#include "X11EventTranslation.h"

#include <X11/keysym.h>

namespace vl {
namespace {

using Key = sf::Keyboard::Key;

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
    out.mouseWheelScroll.wheel = x.button <= 5 ? sf::Mouse::VerticalWheel : sf::Mouse::HorizontalWheel;
    out.mouseWheelScroll.delta = (x.button == 4 || x.button == 6) ? 1.0f : -1.0f;
    out.mouseWheelScroll.x = x.x;
    out.mouseWheelScroll.y = x.y;
    return out;
}

}  // namespace

unsigned long lookupUnshiftedKeysym(XKeyEvent* event) { return XLookupKeysym(event, 0); }

sf::Keyboard::Key keysymToKey(unsigned long keysym) noexcept {
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<Key>(Key::Num0 + (keysym - XK_0));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<Key>(Key::A + (keysym - XK_A));
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<Key>(Key::A + (keysym - XK_a));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<Key>(Key::Numpad0 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F15) return static_cast<Key>(Key::F1 + (keysym - XK_F1));
    switch (keysym) {
        case XK_space:
            return Key::Space;
        case XK_apostrophe:
            return Key::Quote;
        case XK_comma:
            return Key::Comma;
        case XK_minus:
            return Key::Hyphen;
        case XK_period:
            return Key::Period;
        case XK_slash:
            return Key::Slash;
        case XK_semicolon:
            return Key::Semicolon;
        case XK_equal:
            return Key::Equal;
        case XK_bracketleft:
            return Key::LBracket;
        case XK_backslash:
            return Key::Backslash;
        case XK_bracketright:
            return Key::RBracket;
        case XK_grave:
            return Key::Tilde;
        case XK_ISO_Left_Tab:
        case XK_Tab:
            return Key::Tab;
        case XK_BackSpace:
            return Key::Backspace;
        case XK_Return:
        case XK_KP_Enter:
            return Key::Enter;
        case XK_Pause:
            return Key::Pause;
        case XK_Escape:
            return Key::Escape;
        case XK_Home:
            return Key::Home;
        case XK_Left:
            return Key::Left;
        case XK_Up:
            return Key::Up;
        case XK_Right:
            return Key::Right;
        case XK_Down:
            return Key::Down;
        case XK_Page_Up:
            return Key::PageUp;
        case XK_Page_Down:
            return Key::PageDown;
        case XK_End:
            return Key::End;
        case XK_Insert:
            return Key::Insert;
        case XK_Menu:
            return Key::Menu;
        case XK_KP_Multiply:
            return Key::Multiply;
        case XK_KP_Add:
            return Key::Add;
        case XK_KP_Subtract:
            return Key::Subtract;
        case XK_KP_Divide:
            return Key::Divide;
        case XK_Shift_L:
            return Key::LShift;
        case XK_Shift_R:
            return Key::RShift;
        case XK_Control_L:
            return Key::LControl;
        case XK_Control_R:
            return Key::RControl;
        case XK_Alt_L:
            return Key::LAlt;
        case XK_Alt_R:
            return Key::RAlt;
        case XK_Super_L:
            return Key::LSystem;
        case XK_Super_R:
            return Key::RSystem;
        case XK_Delete:
            return Key::Delete;
        default:
            return Key::Unknown;
    }
}

std::optional<sf::Event> translateX11Event(XEvent& event, unsigned long childWindow, KeysymLookup lookup) noexcept {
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
