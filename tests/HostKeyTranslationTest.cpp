/*
 * Checks how a host's key messages, a character plus a virtual key code and modifier bits, become
 * SFML keys and events. A table of code runs and a loop over codes 128 to 255 pin the lookup by
 * code, and a list of cases pins the fallback to the character. The event tests compare readable
 * strings: hostEvents fills a new queue and describes it, while key builds the expected text in
 * the same format. The last test walks the SFML key range and compares the keys the editor acts on
 * with a fixed set.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "gui/HostKeyTranslation.h"
#include "support/InputEvents.h"

namespace vl {
namespace {

using Key = sf::Keyboard::Key;

// Rows of the host's virtual key table as runs of `count` codes from `first`.
struct VirtualKeyRun {
    int first;
    // Codes in the run map to consecutive SFML keys, so a run longer than one is right only where
    // the enum is consecutive too.
    int count;
    // Key of the first code; with Unknown, every code of the run has no key.
    Key key;
};

// Rows must ascend from code 1 with no gap or overlap, codes without a key included, because the
// test counts its way through them.
const VirtualKeyRun kVirtualKeyTable[] = {
    {1, 1, Key::Backspace}, {2, 1, Key::Tab},      {3, 1, Key::Unknown},   {4, 1, Key::Enter},
    {5, 1, Key::Pause},     {6, 1, Key::Escape},   {7, 1, Key::Space},     {8, 1, Key::PageDown},
    {9, 1, Key::End},       {10, 1, Key::Home},    {11, 1, Key::Left},     {12, 1, Key::Up},
    {13, 1, Key::Right},    {14, 1, Key::Down},    {15, 1, Key::PageUp},   {16, 1, Key::PageDown},
    {17, 2, Key::Unknown},  {19, 1, Key::Enter},   {20, 1, Key::Unknown},  {21, 1, Key::Insert},
    {22, 1, Key::Delete},   {23, 1, Key::Unknown}, {24, 10, Key::Numpad0}, {34, 1, Key::Multiply},
    {35, 1, Key::Add},      {36, 1, Key::Unknown}, {37, 1, Key::Subtract}, {38, 1, Key::Period},
    {39, 1, Key::Divide},   {40, 12, Key::F1},     {52, 2, Key::Unknown},  {54, 1, Key::LShift},
    {55, 1, Key::LControl}, {56, 1, Key::LAlt},    {57, 1, Key::Equal},    {58, 1, Key::Menu},
    {59, 6, Key::Unknown},  {65, 3, Key::F13},     {68, 9, Key::Unknown},  {77, 1, Key::LSystem},
};

// Key of the i-th code in a run: {40, 12, F1} gives F12 for code 51, where i is 11. Unknown must
// not be offset: it is -1 in SFML, so the second code of {17, 2, Unknown} would come out as 0,
// which is Key::A.
Key runKey(const VirtualKeyRun& run, int i) {
    return run.key == Key::Unknown ? Key::Unknown : static_cast<Key>(run.key + i);
}

TEST(HostKeyToKey, EveryRowOfTheVirtualKeyTable) {
    int covered = 0;
    for (const VirtualKeyRun& run : kVirtualKeyTable) {
        for (int i = 0; i < run.count; ++i, ++covered) {
            const auto vk = static_cast<std::uint8_t>(run.first + i);
            // Here covered still counts only the codes before this one, so code 19 needs 18 behind
            // it. A mismatch ends the test, as later rows would be checked against the wrong
            // codes.
            ASSERT_EQ(vk, covered + 1) << "the table runs without gaps";
            // Without a character the code alone decides.
            EXPECT_EQ(hostKeyToKey(0, vk, 0), runKey(run, i)) << "virtual key " << int(vk);
            // A named key wins over the character; a code without a key
            // falls back to it.
            const Key expected = run.key == Key::Unknown ? Key::Q : runKey(run, i);
            // For example, code 3 has no key and gives Q, while code 4 stays Enter despite the
            // 'q'.
            EXPECT_EQ(hostKeyToKey(u'q', vk, 0), expected) << "virtual key " << int(vk) << " with 'q'";
        }
    }
    EXPECT_EQ(covered, 77);
}

TEST(HostKeyToKey, CharacterRangeOfTheVirtualKeyCodes) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int vk = 128; vk <= 255; ++vk) {
        // Code 128 stands for '0' and the rest follow in ASCII order, so 145 is 17 further on,
        // which is 'A' (65).
        const char32_t c = static_cast<char32_t>(vk - 128 + '0');
        Key expected = Key::Unknown;  // then the character decides
        if (c >= '0' && c <= '9') expected = static_cast<Key>(Key::Num0 + (c - '0'));
        if (c >= 'A' && c <= 'Z') expected = static_cast<Key>(Key::A + (c - 'A'));
        if (c >= 'a' && c <= 'z') expected = static_cast<Key>(Key::A + (c - 'a'));
        EXPECT_EQ(hostKeyToKey(0, static_cast<std::uint8_t>(vk), 0), expected) << "virtual key " << vk;
        // Codes between the digit and letter ranges, such as 138 for ':', have no key, so the 'k'
        // decides there.
        EXPECT_EQ(hostKeyToKey(u'k', static_cast<std::uint8_t>(vk), 0), expected == Key::Unknown ? Key::K : expected)
            << "virtual key " << vk << " with 'k'";
    }
    // Literal codes hold the mapping down without the loop's own arithmetic; upper and lower case
    // letters meet in one key.
    EXPECT_EQ(hostKeyToKey(0, 145, 0), Key::A);
    EXPECT_EQ(hostKeyToKey(0, 177, 0), Key::A);
    EXPECT_EQ(hostKeyToKey(0, 137, 0), Key::Num9);
}

TEST(HostKeyToKey, CharacterFallback) {
    struct Case {
        char16_t key;
        std::uint8_t vk;
        Key expected;
    };
    // The nonzero codes 78, 100 and 127 lie between the table's end at 77 and the character range
    // from 128, so they name no key and the character decides.
    const Case cases[] = {
        {u'a', 0, Key::A},
        {u'z', 0, Key::Z},
        {u'A', 0, Key::A},
        {u'Z', 0, Key::Z},
        {u'0', 0, Key::Num0},
        {u'5', 100, Key::Num5},
        {u'9', 127, Key::Num9},
        {u' ', 0, Key::Space},
        {u'!', 0, Key::Unknown},
        {u'@', 0, Key::Unknown},
        {u'[', 0, Key::LBracket},
        {u']', 0, Key::RBracket},
        {u',', 0, Key::Comma},
        {u'.', 0, Key::Period},
        {u'`', 0, Key::Unknown},
        {u'{', 0, Key::Unknown},
        {0x0D, 0, Key::Unknown},
        {0x1F, 78, Key::Unknown},
        // Letters are ASCII only: no locale decides what a 16-bit character is.
        {0x00E9, 0, Key::Unknown},
        {0x00C4, 0, Key::Unknown},
        {0x0130, 0, Key::Unknown},
        {0xFF21, 0, Key::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hostKeyToKey(c.key, c.vk, 0), c.expected) << "character " << int(c.key) << ", vk " << int(c.vk);
    }
}

// Each call starts with an empty queue, so the result holds just the events of this one press or
// release, in order.
std::vector<std::string> hostEvents(bool pressed, char16_t key, std::uint8_t vk, std::uint8_t modifiers = 0) {
    std::deque<sf::Event> queue;
    appendHostKeyEvents(queue, pressed, key, vk, modifiers);
    return test::describeAll(queue);
}

// The modifiers text needs its own leading space, since it is joined directly to the key number.
std::string key(const char* kind, Key code, const char* modifiers = "") {
    return std::string(kind) + "(key " + std::to_string(int(code)) + modifiers + ")";
}

TEST(AppendHostKeyEvents, PressGivesKeyThenPrintableTextReleaseGivesKeyOnly) {
    using V = std::vector<std::string>;
    // The key may come from the code, but the text comes from the character alone: code 145 gives
    // Key::A without text, and 0x0D gives Enter without text because it is a control character.
    EXPECT_EQ(hostEvents(true, u'a', 0), (V{key("KeyPressed", Key::A), "TextEntered(97)"}));
    EXPECT_EQ(hostEvents(true, 0, 145), (V{key("KeyPressed", Key::A)}));
    EXPECT_EQ(hostEvents(true, 0x0D, 4), (V{key("KeyPressed", Key::Enter)}));
    EXPECT_EQ(hostEvents(true, 0x1F, 0), (V{key("KeyPressed", Key::Unknown)}));
    EXPECT_EQ(hostEvents(true, u'5', 100), (V{key("KeyPressed", Key::Num5), "TextEntered(53)"}));
    EXPECT_EQ(hostEvents(true, u' ', 7), (V{key("KeyPressed", Key::Space), "TextEntered(32)"}));
    // A key without a code is still queued, and its text with it.
    EXPECT_EQ(hostEvents(true, 0, 0), (V{key("KeyPressed", Key::Unknown)}));
    EXPECT_EQ(hostEvents(true, 0xFFFF, 0), (V{key("KeyPressed", Key::Unknown), "TextEntered(65535)"}));
    // A letter, a digit, a control character and a non-ASCII letter: releasing any of them queues
    // a single event, even where a press would add text.
    for (char16_t c : {u'a', u'5', char16_t{0x0D}, char16_t{0x00E9}}) {
        const std::uint8_t vk = c == 0x0D ? 4 : 0;
        EXPECT_EQ(hostEvents(false, c, vk).size(), 1u) << "release of " << int(c);
    }
    EXPECT_EQ(hostEvents(false, u'a', 0), (V{key("KeyReleased", Key::A)}));
}

TEST(AppendHostKeyEvents, ModifierBits) {
    struct Case {
        std::uint8_t modifiers;
        const char* flags;
    };
    const Case cases[] = {
        {0x01, " shift"}, {0x02, " alt"}, {0x04, " control"}, {0x08, " system"}, {0x0F, " shift alt control system"},
        {0xF0, ""},  // higher bits mean nothing here
    };
    // The character is 0, so no text event joins in and front() is the key event itself. Flags are
    // listed in the order shift, alt, control, system, whatever bits are set.
    for (const Case& c : cases) {
        EXPECT_EQ(hostEvents(true, 0, 145, c.modifiers).front(), key("KeyPressed", Key::A, c.flags));
        EXPECT_EQ(hostEvents(false, 0, 145, c.modifiers).front(), key("KeyReleased", Key::A, c.flags));
    }
}

TEST(AppendHostKeyEvents, AppendsBehindWhatIsQueued) {
    std::deque<sf::Event> queue;
    appendHostKeyEvents(queue, true, u'r', 0, 0);
    appendHostKeyEvents(queue, false, u'r', 0, 0);
    appendHostKeyEvents(queue, true, u't', 0, kHostShift);
    // The shift bit marks the key event but leaves the text alone: 't' still arrives as 116, not
    // as 'T'.
    EXPECT_EQ(test::describeAll(queue),
              (std::vector<std::string>{key("KeyPressed", Key::R), "TextEntered(114)", key("KeyReleased", Key::R),
                                        key("KeyPressed", Key::T, " shift"), "TextEntered(116)"}));
}

TEST(EditorActsOnKey, OnlyTheKeysOfTheEditorsControls) {
    const std::set<Key> editorKeys = {Key::Left, Key::Right,    Key::Up,       Key::Down,  Key::R,     Key::F,
                                      Key::T,    Key::G,        Key::W,        Key::S,     Key::V,     Key::Tab,
                                      Key::H,    Key::I,        Key::L,        Key::C,     Key::Home,  Key::E,
                                      Key::B,    Key::LBracket, Key::RBracket, Key::Comma, Key::Period};
    // Starts at Unknown, which is -1, so a key without a code is also shown to be left alone.
    // Comparing both ways makes a key missing from the set fail just like an extra one.
    for (int k = Key::Unknown; k < Key::KeyCount; ++k) {
        const auto code = static_cast<Key>(k);
        EXPECT_EQ(editorActsOnKey(code), editorKeys.count(code) == 1) << "key " << k;
    }
}

}  // namespace
}  // namespace vl
