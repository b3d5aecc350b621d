#include "InterfaceFont.h"

#include "resources/EmbeddedResources.h"

namespace vl {

const sf::Font& interfaceFont() {
    static const sf::Font font = [] {
        sf::Font f;
        // The bytes live as long as the module, as loadFromMemory requires.
        f.loadFromMemory(resources::interfaceFont.bytes, resources::interfaceFont.size);
        return f;
    }();
    return font;
}

}  // namespace vl
