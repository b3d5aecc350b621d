#include <gtest/gtest.h>

#include "blocks/InterfaceFont.h"
#include "resources/EmbeddedResources.h"

namespace vl {
namespace {

TEST(InterfaceFont, LoadsOnceFromTheEmbeddedBytes) {
    ASSERT_GT(resources::interfaceFont.size, 10000u);
    const sf::Font& font = interfaceFont();
    EXPECT_EQ(&font, &interfaceFont()) << "one font for the whole process";
    EXPECT_FALSE(font.getInfo().family.empty());
    // Glyph images need a GL context; the metrics come from the font file alone.
    EXPECT_GT(font.getLineSpacing(30), 20.0f);
}

}  // namespace
}  // namespace vl
