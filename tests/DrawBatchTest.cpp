// The batched drawing of the blocks against SFML drawing the same parts one
// by one, in the same order, compared pixel by pixel; the runs the batch
// merges; and the white square of the font pages that lets rectangles share
// a run with texts.
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>

#include "blocks/DrawBatch.h"
#include "blocks/InterfaceFont.h"
#include "blocks/InterfaceText.h"
#include "blocks/MainNoteBlock.h"
#include "blocks/ScaleBlock.h"
#include "blocks/ValueBox.h"
#include "support/BlockFixture.h"

namespace vl::test {
namespace {

const sf::Color kBackground(32, 32, 32);

// The largest difference of any channel of any pixel, and where it is.
struct ImageDifference {
    int maxChannel = 0;
    unsigned x = 0, y = 0;
    std::size_t pixels = 0;  // pixels that differ at all
};

ImageDifference compareImages(const sf::Image& a, const sf::Image& b) {
    ImageDifference d;
    if (a.getSize() != b.getSize()) {
        d.maxChannel = 256;
        return d;
    }
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x) {
            const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
            const int m =
                std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
            if (m == 0) continue;
            ++d.pixels;
            if (m > d.maxChannel) d = {m, x, y, d.pixels};
        }
    return d;
}

std::string describe(const ImageDifference& d) {
    std::ostringstream out;
    out << d.pixels << " pixels differ, at most by " << d.maxChannel << " (at " << d.x << "," << d.y << ")";
    return out.str();
}

// Clears `target`, lets `paint` draw, and reads the pixels back.
sf::Image render(sf::RenderTexture& target, const std::function<void(sf::RenderTarget&)>& paint) {
    target.setView(target.getDefaultView());
    target.clear(kBackground);
    paint(target);
    target.display();
    return target.getTexture().copyToImage();
}

// The blocks' parts drawn one by one with SFML, in the order the blocks draw them.
void drawByParts(sf::RenderTarget& target, const NoteChordBlock& box, sf::RenderStates states) {
    states.transform *= box.getTransform();
    target.draw(box.getComponents().boxRect, states);
    target.draw(box.getComponents().labelText, states);
}

void drawByParts(sf::RenderTarget& target, const ValueBox& box, sf::RenderStates states) {
    states.transform *= box.getTransform();
    const ValueBox::UIComponents_t& c = box.getComponents();
    target.draw(c.downButton, states);
    target.draw(c.upButton, states);
    target.draw(c.downArrow, states);
    target.draw(c.upArrow, states);
    target.draw(c.valueText, states);
}

void drawByParts(sf::RenderTarget& target, const MainNoteBlock& block, sf::RenderStates states) {
    states.transform *= block.getTransform();
    const MainNoteBlock::UIComponents_t& c = block.getComponents();
    for (const auto& box : c.chordBoxes) drawByParts(target, *box, states);
    drawByParts(target, *c.inversionBox, states);
    drawByParts(target, *c.layerBox, states);
    target.draw(c.noteRect, states);
    target.draw(c.noteName, states);
    target.draw(c.sharpName, states);
}

void drawByParts(sf::RenderTarget& target, const ScaleBlock& scale, IContext& context) {
    if (scale.isStatusShown()) {
        target.setView(context.getFrameStats().uiView);
        for (ScaleBlock::StatusRow row : ScaleBlock::kStatusDrawOrder) target.draw(scale.statusText(row));
    }
    target.setView(context.getCameraState().view);
    sf::RenderStates states;
    states.transform = scale.getTransform();
    for (const auto& block : scale.noteBlocks()) drawByParts(target, *block, states);
}

class BatchedDrawingTest : public BlockTest {
protected:
    // Both drawings of the same scene into the fixture's texture. The
    // batch transforms on the CPU what SFML leaves to OpenGL: under a
    // rotation by other than quarter turns the two round differently, and
    // `tolerance` allows for that.
    void expectSamePixels(const std::function<void(sf::RenderTarget&)>& batched,
                          const std::function<void(sf::RenderTarget&)>& byParts, int tolerance = 0) {
        const sf::Image a = render(target, batched);
        const sf::Image b = render(target, byParts);
        const ImageDifference d = compareImages(a, b);
        EXPECT_LE(d.maxChannel, tolerance) << describe(d);
        // The scene is not empty: something was drawn over the background.
        bool drawn = false;
        for (unsigned y = 0; y < b.getSize().y && !drawn; y += 3)
            for (unsigned x = 0; x < b.getSize().x && !drawn; x += 3) drawn = b.getPixel(x, y) != kBackground;
        EXPECT_TRUE(drawn);
    }
    // The camera as the fixture sets it, then panned and zoomed so that
    // block edges fall between pixels.
    void setCamera(float zoom, sf::Vector2f pan) {
        resetViews();
        context.getCameraState().view.zoom(zoom);
        context.getCameraState().view.move(pan);
    }
};

struct CameraCase {
    float zoom;
    sf::Vector2f pan;
};
const CameraCase kCameras[] = {{1.0f, {0, 0}}, {1.0f, {0.5f, 0.25f}}, {1.7f, {-130.3f, 41.6f}}, {0.45f, {12, -7}}};

TEST_F(BatchedDrawingTest, ScaleBlockMatchesItsPartsDrawnOneByOne) {
    ScaleBlock scale(context);
    // A chord text with line feeds and tabs in the status column, and two
    // blocks showing other groups, as the controls leave them.
    scale.onChord({{.pitch = 60, .velocity = 100}, {.pitch = 63, .velocity = 90}, {.pitch = 67, .velocity = 8}});
    context.getChoices().setGroup(2, 1);
    context.getChoices().setGroup(3, 2);
    scale.followChoices();
    for (const CameraCase& camera : kCameras) {
        SCOPED_TRACE(::testing::Message() << "zoom " << camera.zoom << " pan " << camera.pan.x << "," << camera.pan.y);
        setCamera(camera.zoom, camera.pan);
        expectSamePixels([&](sf::RenderTarget& t) { t.draw(scale); },
                         [&](sf::RenderTarget& t) { drawByParts(t, scale, context); });
    }
    // The vertical arrangement places the blocks elsewhere.
    scale.handleEvent(target, keyUp(sf::Keyboard::Tab));
    setCamera(1.0f, {0, 300});
    expectSamePixels([&](sf::RenderTarget& t) { t.draw(scale); },
                     [&](sf::RenderTarget& t) { drawByParts(t, scale, context); });
}

// Blocks that overlap are drawn one after the other, as their parts would be.
TEST_F(BatchedDrawingTest, OverlappingNoteBlocksKeepTheirOrder) {
    ScaleBlock scale(context);
    context.getChoices().setGroup(1, 1);
    scale.followChoices();
    scale.noteBlocks()[1]->setPosition(60, 20);  // over block 0's note box and ring
    setCamera(1.0f, {0, 0});
    expectSamePixels([&](sf::RenderTarget& t) { t.draw(scale); },
                     [&](sf::RenderTarget& t) { drawByParts(t, scale, context); });
}

TEST_F(BatchedDrawingTest, NoteBlockWithAHoveredChordBoxMatchesItsParts) {
    MainNoteBlock block(context, 1, nullptr);  // Db: a sharp name too
    block.setPosition(-40.5f, 10.25f);
    ASSERT_FALSE(block.getComponents().sharpName.getString().isEmpty());
    block.handleEvent(target, move(pixelOf({-40.5f + 75, 10.25f - 25})), sf::Transform());
    ASSERT_EQ(context.hovered(), &block.getComponents().chordBoxes[2]->getComponents());
    for (const CameraCase& camera : kCameras) {
        SCOPED_TRACE(::testing::Message() << "zoom " << camera.zoom);
        setCamera(camera.zoom, camera.pan);
        const sf::View view = context.getCameraState().view;
        expectSamePixels(
            [&](sf::RenderTarget& t) {
                t.setView(view);
                t.draw(block);
            },
            [&](sf::RenderTarget& t) {
                t.setView(view);
                drawByParts(t, block, sf::RenderStates());
            });
    }
}

TEST_F(BatchedDrawingTest, ValueBoxAndChordBoxMatchTheirParts) {
    ValueBox value(context, 0, false);
    value.setValue(-7);
    value.handleEvent(target, move(pixelOf({10, 35})), sf::Transform());  // over the down button, at the origin
    ASSERT_EQ(value.getComponents().hoveredPart, 1);
    value.setPosition(300.5f, 200.0f);
    ValueBox mirrored(context, 1, true);
    mirrored.setPosition(500.0f, 200.5f);
    NoteChordBlock chord(context, 4, 1);
    chord.setPosition(700.25f, 300.0f);
    chord.setScale(2.0f, 1.5f);
    const sf::Transform parent = sf::Transform().translate(3.5f, -2.0f);
    expectSamePixels(
        [&](sf::RenderTarget& t) {
            t.draw(value, parent);
            t.draw(mirrored, parent);
            t.draw(chord, parent);
        },
        [&](sf::RenderTarget& t) {
            drawByParts(t, value, parent);
            drawByParts(t, mirrored, parent);
            drawByParts(t, chord, parent);
        });
}

// Texts and rectangles of every kind the generators reproduce, and a few
// they leave to SFML, each added to one batch and drawn by SFML one by one,
// some of them rotated by arbitrary angles.
TEST_F(BatchedDrawingTest, TextsAndRectanglesMatchSfml) {
    const sf::Font& font = interfaceFont();
    // The interface font brings no kerning; this system font (installed by
    // the setup script) does.
    sf::Font kerned;
    ASSERT_TRUE(kerned.loadFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_NE(kerned.getKerning(U'A', U'V', 30), 0.0f);
    std::vector<std::unique_ptr<sf::Drawable>> parts;
    DrawBatch batch;
    const sf::Transform parent = sf::Transform().translate(20.0f, 10.0f).scale(1.25f, 1.25f);
    auto text = [&](const std::string& s, unsigned size, sf::Vector2f at, sf::Color colour, float rotation = 0,
                    sf::Uint32 style = sf::Text::Regular, const sf::Font* face = nullptr) {
        auto t = std::make_unique<sf::Text>(toSfString(s), face != nullptr ? *face : font, size);
        t->setPosition(at);
        t->setFillColor(colour);
        t->setRotation(rotation);
        t->setStyle(style);
        const sf::FloatRect b = t->getLocalBounds();
        t->setOrigin(b.left + b.width / 2.0f, b.top + b.height / 2.0f);
        batch.addText(*t, parent);
        parts.push_back(std::move(t));
    };
    auto rect = [&](sf::Vector2f size, sf::Vector2f at, sf::Color fill, float outline, sf::Color outlineColour,
                    float rotation = 0, const sf::Texture* texture = nullptr) {
        auto r = std::make_unique<sf::RectangleShape>(size);
        r->setPosition(at);
        r->setFillColor(fill);
        r->setOutlineThickness(outline);
        r->setOutlineColor(outlineColour);
        r->setRotation(rotation);
        r->setOrigin(size.x / 3.0f, size.y / 4.0f);
        if (texture != nullptr) {
            r->setTexture(texture);
            r->setTextureRect({0, 0, 40, 30});
        }
        batch.addRectangle(*r, parent);
        parts.push_back(std::move(r));
    };
    text("chord: \n\t Cmaj4 \t:100\n\t*Db3\t:7", 14, {100, 60}, sf::Color::Yellow);
    rect({60, 40}, {90, 70}, sf::Color(0x80, 0xEA, 0xFF, 0xDF), 1.0f, sf::Color::Red);
    text("AVATAR To, WAVE.\nLT Yo", 30, {120, 80}, sf::Color(255, 255, 255, 180), 0, sf::Text::Regular, &kerned);
    text("x\r\ny", 26, {300, 60}, sf::Color::Green, 90.0f);
    text("<", 26, {340.5f, 70.25f}, sf::Color::Cyan, 90.0f);
    rect({45.5f, 20.25f}, {330, 90}, sf::Color(10, 200, 30, 128), 3.0f, sf::Color(255, 0, 255, 200), 33.0f);
    text("   \t", 16, {200, 200}, sf::Color::White);  // blanks only: nothing
    text("", 16, {200, 200}, sf::Color::White);
    text("m7b5 dim", 16, {400.5f, 150.5f}, sf::Color(200, 100, 50), -17.0f);
    rect({50, 50}, {420, 160}, sf::Color::Transparent, 1.0f, sf::Color::White);
    rect({30, 20}, {150, 220}, sf::Color(0, 0, 255, 100), -2.0f, sf::Color::Yellow);  // outline inward
    rect({30, 20}, {200, 240}, sf::Color::Magenta, 0.0f, sf::Color::Yellow);
    text("Bold and under", 16, {250, 250}, sf::Color::White, 0.0f, sf::Text::Bold | sf::Text::Underlined);
    rect({64, 48}, {500, 250}, sf::Color(255, 255, 255, 230), 1.0f, sf::Color::Blue, 10.0f, &font.getTexture(30));
    text("sus2", 30, {560, 80}, sf::Color::White);

    expectSamePixels([&](sf::RenderTarget& t) { batch.draw(t, sf::RenderStates()); },
                     [&](sf::RenderTarget& t) {
                         for (const auto& p : parts) t.draw(*p, parent);
                     },
                     1);
    // Drawn again from the same batch, after the font pages have grown no further.
    expectSamePixels([&](sf::RenderTarget& t) { batch.draw(t, sf::RenderStates()); },
                     [&](sf::RenderTarget& t) {
                         for (const auto& p : parts) t.draw(*p, parent);
                     },
                     1);
}

// Rectangles and texts share a run while they can: a run changes only where
// the font page (the character size) changes.
TEST(DrawBatch, RectanglesJoinTheRunOfTheFontPageAroundThem) {
    sf::RenderTexture context;  // glyphs are rendered into textures: a GL context must exist
    ASSERT_TRUE(makeTarget(context, 8, 8));
    const sf::RectangleShape box({50, 50});
    const sf::Text label("maj", interfaceFont(), 16);
    const sf::Text arrow("<", interfaceFont(), 26);
    const sf::Text blank("  ", interfaceFont(), 26);
    const sf::Transform identity;
    DrawBatch batch;
    batch.addRectangle(box, identity);
    EXPECT_EQ(batch.runCount(), 1u);  // no font page yet: drawn without a texture
    batch.addText(label, identity);
    batch.addRectangle(box, identity);
    batch.addText(label, identity);
    EXPECT_EQ(batch.runCount(), 1u);
    batch.addText(blank, identity);
    EXPECT_EQ(batch.runCount(), 1u);
    batch.addText(arrow, identity);
    batch.addRectangle(box, identity);
    EXPECT_EQ(batch.runCount(), 2u);
    batch.addText(label, identity);
    EXPECT_EQ(batch.runCount(), 3u);
    // A box without outline is 2 triangles, a glyph 2 triangles.
    EXPECT_EQ(batch.vertexCount(), 3u * 6 + 3u * 18 + 6);
    // A fill without alpha changes no pixel: nothing is added for it.
    sf::RectangleShape clear({50, 50});
    clear.setFillColor(sf::Color::Transparent);
    batch.addRectangle(clear, identity);
    EXPECT_EQ(batch.vertexCount(), 3u * 6 + 3u * 18 + 6);

    batch.clear();
    EXPECT_EQ(batch.runCount(), 0u);
    batch.addText(label, identity);
    EXPECT_EQ(batch.runCount(), 1u);
    EXPECT_EQ(batch.vertexCount(), 18u);
}

// The rectangles drawn with a font page bound rely on its top-left 2×2
// texels being opaque white, also after a page has grown.
TEST(FontPage, KeepsAnOpaqueWhiteSquareAtItsTopLeftCorner) {
    sf::RenderTexture context;
    ASSERT_TRUE(makeTarget(context, 8, 8));
    const sf::Font& font = interfaceFont();
    for (unsigned size : {14u, 16u, 26u, 30u, 64u}) {
        for (sf::Uint32 c = 32; c < 127; ++c) font.getGlyph(c, size, false);
        const sf::Image page = font.getTexture(size).copyToImage();
        if (size == 64u) {
            EXPECT_GT(page.getSize().x * page.getSize().y, 128u * 128u) << "the page has grown";
        }
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x)
                EXPECT_EQ(page.getPixel(x, y), sf::Color::White) << "size " << size << " texel " << x << "," << y;
    }
}

}  // namespace
}  // namespace vl::test

namespace vl::test {
namespace {

// Texts reach the blocks as UTF-8 (chord names such as "Bm7♭5", labels kept
// by the model): each character is drawn as one glyph, a byte that begins no
// character as '?'.
TEST(InterfaceText, DecodesUtf8AndMarksBrokenBytes) {
    const struct {
        std::string given;
        std::u32string drawn;
    } cases[] = {
        {"Cmaj7\n\t:90", U"Cmaj7\n\t:90"},
        {"Bm7\xe2\x99\xad"
         "5",
         U"Bm7\u266d5"},
        {"caf\xc3\xa9 \xf0\x9d\x84\x9e", U"caf\u00e9 \U0001D11E"},
        {"stray \xff\xfe bytes", U"stray ?? bytes"},
        {"cut \xe2\x99", U"cut ??"},
        {"overlong \xc0\xaf", U"overlong ??"},
        {"surrogate \xed\xa0\x80.", U"surrogate ???."},
    };
    for (const auto& c : cases) {
        const std::basic_string<sf::Uint32> drawn = toSfString(c.given).toUtf32();
        EXPECT_EQ(std::u32string(drawn.begin(), drawn.end()), c.drawn) << c.given;
    }
}

}  // namespace
}  // namespace vl::test
