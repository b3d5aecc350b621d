#include "SavedChordBar.h"

#include <string>

#include "InterfaceColours.h"
#include "InterfaceFont.h"
#include "InterfaceText.h"
#include "controller/IContext.h"

namespace vl {
namespace {

const sf::Color kSelectedFill{0, 255, 255, 64};

}  // namespace

SavedChordBar::SavedChordBar(IContext& context) : context(&context) {}

void SavedChordBar::update(const sf::RenderTarget& target) {
    const std::uint64_t revision = context->getChoices().savedChordsRevision();
    const sf::Vector2u size = target.getSize();
    if (revision == seenRevision && size == seenSize) return;
    seenRevision = revision;
    seenSize = size;
    rebuild();
}

void SavedChordBar::rebuild() {
    selected = nullptr;
    while (!buttons.empty()) buttons.pop_back();

    const std::vector<SavedChord>& chords = context->getChoices().state().savedChords;
    const float top = static_cast<float>(seenSize.y) - kRowAboveBottom;
    buttons.reserve(chords.size());
    for (std::size_t i = 0; i < chords.size(); ++i) {
        auto button = std::make_unique<SavedChordButton>();
        button->rect.setSize({kButtonWidth, kButtonHeight});
        button->rect.setOutlineColor(kCyan);
        button->rect.setOutlineThickness(1.0f);
        button->rect.setFillColor(sf::Color::Transparent);
        button->rect.setPosition(kButtonStride * static_cast<float>(i), top);
        button->caption.setFont(interfaceFont());
        button->caption.setString(toSfString(chords[i].label));  // byte by byte, whatever the locale
        button->caption.setCharacterSize(kCaptionSize);
        button->caption.setFillColor(kCyan);
        button->caption.setPosition(button->rect.getPosition());
        buttons.push_back(std::move(button));
    }
}

int SavedChordBar::buttonAt(const sf::RenderTarget& target, sf::Vector2i pixel) const {
    const sf::Vector2f world = target.mapPixelToCoords(pixel, context->getFrameStats().uiView);
    const sf::Vector2f local = getInverseTransform().transformPoint(world);
    const std::size_t live = context->getChoices().state().savedChords.size();
    for (std::size_t i = 0; i < buttons.size() && i < live; ++i) {
        if (buttons[i]->rect.getGlobalBounds().contains(local)) return static_cast<int>(i);
    }
    return -1;
}

bool SavedChordBar::handleEvent(const sf::RenderTarget& target, const sf::Event& event) {
    if (event.type == sf::Event::MouseMoved) {
        const int hit = buttonAt(target, {event.mouseMove.x, event.mouseMove.y});
        if (hit < 0) return false;
        select(buttons[static_cast<std::size_t>(hit)].get());
        return true;
    }
    if (event.type != sf::Event::MouseButtonPressed) return false;
    const sf::Mouse::Button button = event.mouseButton.button;
    if (button != sf::Mouse::Left && button != sf::Mouse::Middle) return false;
    const int hit = buttonAt(target, {event.mouseButton.x, event.mouseButton.y});
    if (hit < 0) return false;
    const auto index = static_cast<std::size_t>(hit);

    ChoiceModel& choices = context->getChoices();
    if (button == sf::Mouse::Middle) {
        // The buttons are rebuilt at once, so nothing below may touch the old ones.
        choices.eraseSavedChord(index);
        rebuild();
        return true;
    }
    if (IMidiMessenger* messenger = context->getMidiMessenger())
        messenger->sendNotes(choices.state().savedChords[index].notes);
    select(buttons[index].get());
    return true;
}

void SavedChordBar::select(SavedChordButton* button) {
    if (button == selected) return;
    if (selected) selected->rect.setFillColor(sf::Color::Transparent);
    selected = button;
    if (selected) selected->rect.setFillColor(kSelectedFill);
}

void SavedChordBar::clearHover() {
    if (selected) selected->rect.setFillColor(sf::Color::Transparent);
    selected = nullptr;
}

void SavedChordBar::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    const sf::View previous = target.getView();
    target.setView(context->getFrameStats().uiView);
    states.transform *= getTransform();
    for (const auto& button : buttons) {
        target.draw(button->rect, states);
        target.draw(button->caption, states);
    }
    target.setView(previous);
}

}  // namespace vl
