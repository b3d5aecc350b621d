#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include "controller/IContext.h"

namespace vl {

// One saved chord on the bar.
struct SavedChordButton {
    sf::RectangleShape rect;
    sf::Text caption;
};

// The row of saved chords along the bottom edge of the window, drawn and
// hit-tested in the context's screen view. Placeholder until it lands.
class SavedChordBar : public sf::Transformable, public sf::Drawable {
public:
    explicit SavedChordBar(IContext& context);
    void update(const sf::RenderTarget& target);
    bool handleEvent(const sf::RenderTarget& target, const sf::Event& event);
    void clearHover();
    int buttonAt(const sf::RenderTarget& target, sf::Vector2i pixel) const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    IContext* context;
};

}  // namespace vl
