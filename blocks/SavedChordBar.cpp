#include "SavedChordBar.h"

namespace vl {

SavedChordBar::SavedChordBar(IContext& context) : context(&context) {}
void SavedChordBar::update(const sf::RenderTarget&) {}
bool SavedChordBar::handleEvent(const sf::RenderTarget&, const sf::Event&) { return false; }
void SavedChordBar::clearHover() {}
int SavedChordBar::buttonAt(const sf::RenderTarget&, sf::Vector2i) const { return -1; }
void SavedChordBar::draw(sf::RenderTarget&, sf::RenderStates) const {}

}  // namespace vl
