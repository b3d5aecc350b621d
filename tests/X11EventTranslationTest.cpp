#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/X11EventTranslation.h"
#include "support/InputEvents.h"

#include <X11/keysym.h>

namespace vl {
namespace {

using Key = sf::Keyboard::Key;
using test::describe;

// Only the difference between the two ids matters: translate passes kChild as the window to listen
// to, and kOther plays any other window.
constexpr unsigned long kChild = 0x2a00007;
constexpr unsigned long kOther = 0x2a00009;

// Stands in for the server's keysym lookup: the tests put the keysym the
// server would report for index 0 into the key event's keycode.
unsigned long keysymFromKeycode(XKeyEvent* event) { return event->keycode; }

// The event is taken by non-const reference because the lookup wants a mutable XKeyEvent pointer,
// as Xlib's own lookup functions do.
std::optional<sf::Event> translate(XEvent& event) { return translateX11Event(event, kChild, keysymFromKeycode); }

XEvent keyEvent(int type, unsigned long keysym, unsigned int state = 0, unsigned long window = kChild) {
    XEvent event{};
    event.type = type;
    event.xkey.window = window;
    // The keysym travels in the keycode field, where keysymFromKeycode picks it up again.
    event.xkey.keycode = static_cast<unsigned int>(keysym);
    event.xkey.state = state;
    return event;
}

XEvent buttonEvent(int type, unsigned int button, int x = 0, int y = 0, unsigned long window = kChild) {
    XEvent event{};
    event.type = type;
    event.xbutton.window = window;
    event.xbutton.button = button;
    event.xbutton.x = x;
    event.xbutton.y = y;
    return event;
}

// The inner call picks test::describe as the exact match for sf::Event. Without that using
// declaration the event would convert back to an optional and this function would call itself
// without end.
std::string describe(const std::optional<sf::Event>& event) { return event ? describe(*event) : "nothing"; }

sf::Event keyPressed(Key code, bool shift = false, bool alt = false, bool control = false, bool system = false) {
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    // SFML orders the fields code, alt, control, shift, system, which differs from the parameter
    // order above, so the values must not be lined up by position.
    e.key = {code, alt, control, shift, system};
    return e;
}

// Rows of the keysym table as runs: `count` keysyms from `first` give
// `count` keys from `key` on.
struct KeysymRun {
    unsigned long first;
    int count;
    Key key;
};

// Letters are listed in both cases, and both Tab keysyms and both Enter keysyms share a key, so
// several keysyms may lead to one code.
const KeysymRun kKeysymTable[] = {
    {XK_space, 1, Key::Space},
    {XK_apostrophe, 1, Key::Quote},
    {XK_comma, 1, Key::Comma},
    {XK_minus, 1, Key::Hyphen},
    {XK_period, 1, Key::Period},
    {XK_slash, 1, Key::Slash},
    {XK_0, 10, Key::Num0},
    {XK_semicolon, 1, Key::Semicolon},
    {XK_equal, 1, Key::Equal},
    {XK_A, 26, Key::A},
    {XK_a, 26, Key::A},
    {XK_bracketleft, 1, Key::LBracket},
    {XK_backslash, 1, Key::Backslash},
    {XK_bracketright, 1, Key::RBracket},
    {XK_grave, 1, Key::Tilde},
    {XK_ISO_Left_Tab, 1, Key::Tab},
    {XK_Tab, 1, Key::Tab},
    {XK_BackSpace, 1, Key::Backspace},
    {XK_Return, 1, Key::Enter},
    {XK_KP_Enter, 1, Key::Enter},
    {XK_Pause, 1, Key::Pause},
    {XK_Escape, 1, Key::Escape},
    {XK_Home, 1, Key::Home},
    {XK_Left, 1, Key::Left},
    {XK_Up, 1, Key::Up},
    {XK_Right, 1, Key::Right},
    {XK_Down, 1, Key::Down},
    {XK_Page_Up, 1, Key::PageUp},
    {XK_Page_Down, 1, Key::PageDown},
    {XK_End, 1, Key::End},
    {XK_Insert, 1, Key::Insert},
    {XK_Menu, 1, Key::Menu},
    {XK_KP_Multiply, 1, Key::Multiply},
    {XK_KP_Add, 1, Key::Add},
    {XK_KP_Subtract, 1, Key::Subtract},
    {XK_KP_Divide, 1, Key::Divide},
    {XK_KP_0, 10, Key::Numpad0},
    {XK_F1, 15, Key::F1},
    {XK_Shift_L, 1, Key::LShift},
    {XK_Shift_R, 1, Key::RShift},
    {XK_Control_L, 1, Key::LControl},
    {XK_Control_R, 1, Key::RControl},
    {XK_Alt_L, 1, Key::LAlt},
    {XK_Alt_R, 1, Key::RAlt},
    {XK_Super_L, 1, Key::LSystem},
    {XK_Super_R, 1, Key::RSystem},
    {XK_Delete, 1, Key::Delete},
};

TEST(KeysymToKey, EveryRowOfTheTable) {
    for (const KeysymRun& run : kKeysymTable) {
        for (int i = 0; i < run.count; ++i) {
            // A run relies on both sides being consecutive: for XK_0 with a count of 10, i = 3
            // checks that XK_3 gives Num0 + 3, which is Num3.
            const unsigned long keysym = run.first + static_cast<unsigned long>(i);
            EXPECT_EQ(keysymToKey(keysym), static_cast<Key>(run.key + i)) << std::hex << "keysym 0x" << keysym;
        }
    }
}

TEST(KeysymToKey, KeysymsOutsideTheTableAreUnknown) {
    // Neighbours of the runs and keys the editor has no code for.
    for (unsigned long keysym : {0x00ul, 0x21ul, 0x2Bul, 0x3Aul, 0x40ul, 0x5Eul, 0x7Bul, 0xC9ul, 0xFF0Aul, 0xFFAEul,
                                 0xFFBAul, 0xFFCDul, 0xFFE5ul, 0xFFE7ul, 0xFFFEul, 0x1000041ul}) {
        // For example, 0x3A follows the digit 9 at 0x39, and 0xFFCD follows F15 at 0xFFCC, so a
        // run one too long fails here. 0x1000041 ends in the value of XK_A and catches a lookup
        // that drops the high bits.
        EXPECT_EQ(keysymToKey(keysym), Key::Unknown) << std::hex << "keysym 0x" << keysym;
    }
}

TEST(TranslateX11Event, KeysTakeTheUnshiftedKeysymAndTheModifierState) {
    struct Case {
        int type;
        unsigned long keysym;
        unsigned int state;
        sf::Event expected;
    };
    // A release carries the same key data as a press, so only the type is changed.
    sf::Event shiftedRelease = keyPressed(Key::A, true);
    shiftedRelease.type = sf::Event::KeyReleased;
    sf::Event capsLock = keyPressed(Key::Unknown, false, false, true);
    const Case cases[] = {
        // Shift+A: the server reports 'a' for index 0, with Shift in the state.
        {KeyPress, XK_a, ShiftMask, keyPressed(Key::A, true)},
        {KeyRelease, XK_a, ShiftMask, shiftedRelease},
        {KeyPress, XK_A, 0, keyPressed(Key::A)},
        {KeyPress, XK_r, Mod1Mask, keyPressed(Key::R, false, true)},
        {KeyPress, XK_c, ControlMask, keyPressed(Key::C, false, false, true)},
        {KeyPress, XK_Tab, Mod4Mask, keyPressed(Key::Tab, false, false, false, true)},
        // Num Lock (Mod2) and Caps Lock (Lock) set no flag.
        {KeyPress, XK_KP_1, Mod2Mask | LockMask, keyPressed(Key::Numpad1)},
        // A key without a code is still a key event.
        {KeyPress, XK_Caps_Lock, ControlMask, capsLock},
    };
    // Both sides are compared as text because sf::Event holds a union and has no equality
    // operator.
    for (const Case& c : cases) {
        XEvent event = keyEvent(c.type, c.keysym, c.state);
        EXPECT_EQ(describe(translate(event)), describe(c.expected)) << std::hex << "keysym 0x" << c.keysym;
    }
}

TEST(TranslateX11Event, ButtonsAndWheel) {
    struct Case {
        unsigned int button;
        std::string press;
        std::string release;
    };
    // X numbers the buttons left, middle, right as 1, 2, 3, while SFML has left 0, right 1, middle
    // 2, so 2 and 3 do not simply shift down by one. X sends a press and a release for each wheel
    // notch, and only the release gives a scroll event, so a notch counts once.
    const Case cases[] = {
        {1, "MouseButtonPressed(button 0 at 17,-3)", "MouseButtonReleased(button 0 at 17,-3)"},
        {2, "MouseButtonPressed(button 2 at 17,-3)", "MouseButtonReleased(button 2 at 17,-3)"},
        {3, "MouseButtonPressed(button 1 at 17,-3)", "MouseButtonReleased(button 1 at 17,-3)"},
        {4, "nothing", "MouseWheelScrolled(wheel 0 delta 1 at 17,-3)"},
        {5, "nothing", "MouseWheelScrolled(wheel 0 delta -1 at 17,-3)"},
        {6, "nothing", "MouseWheelScrolled(wheel 1 delta 1 at 17,-3)"},
        {7, "nothing", "MouseWheelScrolled(wheel 1 delta -1 at 17,-3)"},
        {8, "MouseButtonPressed(button 3 at 17,-3)", "MouseButtonReleased(button 3 at 17,-3)"},
        {9, "MouseButtonPressed(button 4 at 17,-3)", "MouseButtonReleased(button 4 at 17,-3)"},
        {10, "nothing", "nothing"},
        {11, "nothing", "nothing"},
        {255, "nothing", "nothing"},
        {0, "nothing", "nothing"},
    };
    // The expected texts contain bare numbers, so these checks tie them to the SFML enumerators
    // and stop the build if those values differ.
    static_assert(sf::Mouse::Right == 1 && sf::Mouse::Middle == 2 && sf::Mouse::XButton1 == 3);
    static_assert(sf::Mouse::VerticalWheel == 0 && sf::Mouse::HorizontalWheel == 1);
    for (const Case& c : cases) {
        // The negative y shows that coordinates keep their sign, as they must when a drag leaves
        // the window.
        XEvent press = buttonEvent(ButtonPress, c.button, 17, -3);
        XEvent release = buttonEvent(ButtonRelease, c.button, 17, -3);
        EXPECT_EQ(describe(translate(press)), c.press) << "button " << c.button;
        EXPECT_EQ(describe(translate(release)), c.release) << "button " << c.button;
    }
}

TEST(TranslateX11Event, MotionAndDestructionOfTheChild) {
    XEvent motion{};
    motion.type = MotionNotify;
    motion.xmotion.window = kChild;
    motion.xmotion.x = 640;
    motion.xmotion.y = 767;
    EXPECT_EQ(describe(translate(motion)), "MouseMoved(640,767)");

    XEvent destroyed{};
    destroyed.type = DestroyNotify;
    // In this event, the event field names the window that received the notice and the window
    // field the one that was destroyed. Closed needs both to be the child.
    destroyed.xdestroywindow.event = kChild;
    destroyed.xdestroywindow.window = kChild;
    EXPECT_EQ(describe(translate(destroyed)), "Closed");
    // The end of a window below the child is reported to the child too; it closes nothing.
    destroyed.xdestroywindow.window = kOther;
    EXPECT_EQ(describe(translate(destroyed)), "nothing");
}

TEST(TranslateX11Event, OtherWindowsAndOtherKindsGiveNothing) {
    std::vector<XEvent> events = {keyEvent(KeyPress, XK_a, 0, kOther), keyEvent(KeyRelease, XK_a, 0, kOther),
                                  buttonEvent(ButtonPress, 1, 5, 5, kOther),
                                  buttonEvent(ButtonRelease, 4, 5, 5, kOther)};
    XEvent motion{};
    motion.type = MotionNotify;
    motion.xmotion.window = kOther;
    events.push_back(motion);
    XEvent destroyed{};
    destroyed.type = DestroyNotify;
    // Here the child's end is reported to another window, as happens for a parent watching its
    // children, and that copy must not close anything.
    destroyed.xdestroywindow.event = kOther;
    destroyed.xdestroywindow.window = kChild;
    events.push_back(destroyed);
    for (int type : {EnterNotify, LeaveNotify, FocusIn, FocusOut, Expose, ConfigureNotify, MapNotify, ClientMessage}) {
        XEvent event{};
        event.type = type;
        // These are addressed to the child, so it is their type that gets them ignored, while the
        // events above are ignored for their window.
        event.xany.window = kChild;
        events.push_back(event);
    }
    for (XEvent& event : events) EXPECT_EQ(describe(translate(event)), "nothing") << "X event type " << event.type;
}

}  // namespace
}  // namespace vl
