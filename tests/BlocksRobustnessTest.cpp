// Random input for the whole editor content: two scenes on one context (two
// editors of one plug-in share the saved chords and the hover), with every
// event kind, every key and button, positions inside and outside the grid,
// and scale switches on the way. Nothing may crash or index past a
// container (the sanitizer build checks that), and every chord sent must be
// one a box or a saved button can give.
#include <random>

#include "blocks/SavedChordBar.h"
#include "blocks/ScaleBlock.h"
#include "gui/VSTPluginScene.h"
#include "support/BlockFixture.h"

namespace vl::test {
namespace {

// The most notes the chord box under `pixel` can build, or -1 when no chord
// box of the scene lies there.
int chordSizeAt(VSTPluginScene& scene, IContext& context, const sf::RenderTarget& target, sf::Vector2i pixel) {
    if (scene.scaleBlock() == nullptr) return -1;
    for (const auto& block : scene.scaleBlock()->noteBlocks()) {
        const int box = block->chordBoxAt(target, pixel, scene.scaleBlock()->getTransform());
        if (box < 0) continue;
        const ChordStackEntry& entry = block->getComponents().chordBoxes[static_cast<std::size_t>(box)]->stackEntry();
        int size = 0;
        for (const ChordReference& chord : entry.chords)
            if (auto it = context.getConfig().chordLibrary.find(chord.chordId);
                it != context.getConfig().chordLibrary.end())
                size += static_cast<int>(it->second.intervals.size());
        return size;
    }
    return -1;
}

class RandomInputTest : public BlockTest {
protected:
    // The scenes' camera follows the chosen one.
    void resetViews() {
        BlockTest::resetViews();
        context.getCameraState().zoom = 1.0f;
        context.getChoices().setCamera({0.0f, 0.0f, 1.0f, false});
    }
};

TEST_F(RandomInputTest, HundredThousandEventsLeaveEveryChordWithinItsBox) {
    std::mt19937 random(20261222u);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    VSTPluginScene first(context);
    VSTPluginScene second(context);
    first.init(target);
    second.init(target);
    VSTPluginScene* scenes[] = {&first, &second};

    int chordsChecked = 0;
    int switches = 0;
    for (int i = 0; i < 100000; ++i) {
        // Pans and zooms soon take the grid out of the window; bring it back now and then.
        if (i % 200 == 0) resetViews();
        VSTPluginScene& scene = *scenes[pick(0, 1)];
        const sf::Vector2i at{pick(-300, 1580), pick(-300, 1068)};
        sf::Event e{};
        switch (pick(0, 6)) {
            case 0:
            case 1:
                e = move(at);
                break;
            case 2:
            case 3: {
                const auto button = static_cast<sf::Mouse::Button>(pick(0, sf::Mouse::ButtonCount - 1));
                e = pick(0, 1) == 0 ? press(at, button) : release(at, button);
                break;
            }
            case 4:
                e.type = sf::Event::MouseWheelScrolled;
                e.mouseWheelScroll = {static_cast<sf::Mouse::Wheel>(pick(0, 1)), static_cast<float>(pick(-1, 1)), at.x,
                                      at.y};
                break;
            case 5: {
                e = key(pick(0, 1) == 0 ? sf::Event::KeyPressed : sf::Event::KeyReleased,
                        static_cast<sf::Keyboard::Key>(pick(-1, sf::Keyboard::KeyCount - 1)));
                e.key.shift = pick(0, 1) == 1;
                e.key.control = pick(0, 1) == 1;
                switches += e.type == sf::Event::KeyReleased && e.key.code == sf::Keyboard::C;
                break;
            }
            default:
                e.type = sf::Event::TextEntered;
                e.text.unicode = static_cast<sf::Uint32>(pick(0, 0x10FFFF));
        }

        // What a left press may send: the saved chord under it, else the box under it.
        int bound = -1;
        const SavedChord* saved = nullptr;
        if (e.type == sf::Event::MouseButtonPressed && e.mouseButton.button == sf::Mouse::Left) {
            // The scene follows what the other one changed before it takes the
            // press; the probe below must see the blocks it will see.
            scene.update(target, sf::Time::Zero);
            const int button = scene.savedChordBar()->buttonAt(target, at);
            if (button >= 0 && static_cast<std::size_t>(button) < context.getChoices().state().savedChords.size())
                saved = &context.getChoices().state().savedChords[static_cast<std::size_t>(button)];
            bound = chordSizeAt(scene, context, target, at);
        }
        std::vector<MidiNote> savedNotes = saved != nullptr ? saved->notes : std::vector<MidiNote>{};
        const std::size_t callsBefore = messenger.calls.size();

        scene.handleEvent(target, e);
        if (i % 16 == 0) scene.update(target, sf::Time::Zero);
        if (i % 4096 == 0) {
            target.clear();
            scene.draw(target);
        }

        for (std::size_t c = callsBefore; c < messenger.calls.size(); ++c) {
            const auto& call = messenger.calls[c];
            if (call.stop) continue;
            ASSERT_EQ(e.type, sf::Event::MouseButtonPressed) << "only presses play, event " << i;
            if (saved != nullptr) {
                EXPECT_EQ(call.notes, savedNotes) << "event " << i;
            } else {
                ASSERT_GE(bound, 0) << "a chord came from no box, event " << i;
                EXPECT_LE(call.notes.size(), static_cast<std::size_t>(bound)) << "event " << i;
            }
            for (const MidiNote& n : call.notes) {
                ASSERT_LE(n.pitch, 127) << "event " << i;
                ASSERT_LE(n.velocity, 127) << "event " << i;
                ASSERT_EQ(n.channel, 0) << "event " << i;
            }
            ++chordsChecked;
        }
        if (context.getChoices().state().savedChords.size() > 40) context.getChoices().eraseSavedChord(0);
    }
    // The run must have exercised what it claims to.
    EXPECT_GT(chordsChecked, 100);
    EXPECT_GT(switches, 10);
    EXPECT_FALSE(context.getChoices().state().savedChords.empty());
}

}  // namespace
}  // namespace vl::test
