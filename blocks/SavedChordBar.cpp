/*
 * Shows the saved chords as rows of buttons and turns clicks, keys, wheel turns and drags on them
 * into calls on the context. The chord list lives in the context's choices; update() calls
 * rebuild() when its revision, the window size or the scale differs, and place() then positions
 * the buttons. Hits come from buttonAt(), which handleEvent() and handleKey() share. Fills come
 * from restFill(), apart from the hover tint that select() sets. A press arms a drag,
 * followDragGesture() turns it into a request, and takeDragFile() writes the file for it.
 */
#include "SavedChordBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "InterfaceColours.h"
#include "InterfaceFont.h"
#include "InterfaceText.h"
#include "SavedChordCaption.h"
#include "controller/IContext.h"
#include "midifile/ChoiceTakes.h"
#include "midifile/MidiFolders.h"
#include "midifile/StandardMidiFile.h"
#include "processor/ProgressionOutputs.h"

namespace vl {
namespace {

// Opaque, so that a grid panned beneath the bar does not show through.
sf::Color overBackground(sf::Color c) {
    // The difference is signed, so a tint darker than the background blends too: with alpha 64, a
    // top of 0 over 255 gives 191, and 255 over 0 gives 64.
    const auto mix = [&](sf::Uint8 top, sf::Uint8 under) {
        return static_cast<sf::Uint8>(under + (static_cast<int>(top) - under) * c.a / 255);
    };
    return {mix(c.r, kBackground.r), mix(c.g, kBackground.g), mix(c.b, kBackground.b), 255};
}

const sf::Color kSelectedTint{0, 255, 255, 64};
const sf::Color kSoundingTint{255, 160, 0, 110};

// Where a text's ink ends, right and down, drawn from its origin.
sf::Vector2f inkEnd(sf::Text& text) {
    const sf::Vector2f at = text.getPosition();
    text.setPosition(0.0f, 0.0f);
    const sf::FloatRect ink = text.getGlobalBounds();
    text.setPosition(at);
    return {ink.left + ink.width, ink.top + ink.height};
}

}  // namespace

SavedChordBar::SavedChordBar(IContext& context) : context(&context) {}

void SavedChordBar::update(const sf::RenderTarget& target) {
    const std::uint64_t revision = context->getChoices().savedChordsRevision();
    const sf::Vector2u size = target.getSize();
    const float scale = context->getFrameStats().contentScale;
    if (revision != seenRevision || size != seenSize || scale != seenScale) {
        seenRevision = revision;
        seenSize = size;
        seenScale = scale;
        rebuild();
    }
    followSounding();
}

void SavedChordBar::followSounding() {
    // The output is one-based: 0 becomes -1 for no chord, 1 becomes the first button.
    const int now = static_cast<int>(context->getOutputs().value(kSoundingChordParamId)) - 1;
    if (now == sounding) return;
    const int before = sounding;
    // Set before the loop because restFill() compares with `sounding`: the old button then loses
    // its tint and the new one gains it.
    sounding = now;
    for (const int index : {before, now})
        if (index >= 0) restFill(static_cast<std::size_t>(index));
    context->getFrameStats().changed();
}

void SavedChordBar::restFill(std::size_t index) {
    // Indices past the end are ignored: the processor may report a chord beyond the last button,
    // and indexOf() answers buttons.size() when it finds none.
    if (index >= buttons.size()) return;
    SavedChordButton& button = *buttons[index];
    // The hover tint wins over the sounding tint. Callers that end a hover must therefore change
    // `selected` before they call this.
    if (&button == selected) return;
    button.rect.setFillColor(static_cast<int>(index) == sounding ? overBackground(kSoundingTint) : kBackground);
}

sf::Vector2f SavedChordBar::logicalSize() const noexcept {
    const float scale = seenScale > 0.0f ? seenScale : 1.0f;
    return {static_cast<float>(seenSize.x) / scale, static_cast<float>(seenSize.y) / scale};
}

void SavedChordBar::rebuild() {
    if (selected != nullptr) context->getFrameStats().changed();
    // `selected` points at a button owned by the vector, so it is cleared before the buttons are
    // destroyed.
    selected = nullptr;
    while (!buttons.empty()) buttons.pop_back();

    const std::vector<SavedChord>& chords = context->getChoices().state().savedChords;
    buttons.reserve(chords.size());
    for (std::size_t i = 0; i < chords.size(); ++i) {
        auto button = std::make_unique<SavedChordButton>();
        button->rect.setSize({kButtonWidth, kButtonHeight});
        button->rect.setOutlineColor(kCyan);
        button->rect.setOutlineThickness(1.0f);
        button->rect.setFillColor(kBackground);
        button->caption.setFont(interfaceFont());
        button->length = makeInterfaceText();
        button->length.setString(std::to_string(chords[i].beats));
        setScreenTextSize(button->length, kLengthSize, seenScale);
        button->length.setFillColor(kYellow);
        // Byte by byte, whatever the locale; a margin at the right keeps it off the next caption.
        layOutCaption(button->caption, chords[i].label, kButtonWidth - kCaptionMargin, kButtonHeight, kCaptionSize,
                      kReadableCaptionSize, kSmallestCaptionSize, seenScale);
        // A caption that reaches into the length's corner is laid out above it.
        const sf::Vector2f length = inkEnd(button->length);
        const sf::Vector2f caption = inkEnd(button->caption);
        // With a length whose ink ends at 10 by 12, the corner is at 75 - 3 - 10 = 62 and 50 - 3 -
        // 12 = 35. A caption ending at 70 by 20 passes above it and stays; one ending at 70 by 40
        // is laid out again within a height of 35.
        const sf::Vector2f corner{kButtonWidth - kLengthMargin - length.x, kButtonHeight - kLengthMargin - length.y};
        if (caption.x > corner.x && caption.y > corner.y)
            layOutCaption(button->caption, chords[i].label, kButtonWidth - kCaptionMargin, corner.y, kCaptionSize,
                          kReadableCaptionSize, kSmallestCaptionSize, seenScale);
        button->caption.setFillColor(kCyan);
        buttons.push_back(std::move(button));
    }
    // Gives the sounding chord its tint back. It waits for the full vector because restFill()
    // looks the button up there.
    for (std::size_t i = 0; i < buttons.size(); ++i) restFill(i);
    const sf::Vector2f size = logicalSize();
    // The last button of a row needs no gap after it, hence the extra unit: ten buttons take 10 *
    // 76 - 1 = 759 units, and (759 + 1) / 76 is 10. The minimum of 1 keeps the divisions below and
    // in place() from dividing by zero.
    perRow = std::max(1, static_cast<int>(std::floor((size.x + 1.0f) / kButtonStride)));
    rows = static_cast<int>((buttons.size() + static_cast<std::size_t>(perRow) - 1) / static_cast<std::size_t>(perRow));
    // A height of 600 allows 600 * 0.4 / 51 = 4.7, so 4 rows. One row is allowed however low the
    // window, but without chords this is 0, which covers() and height() rely on.
    shownRows = std::min(rows, std::max(1, static_cast<int>(std::floor(size.y * kMostOfTheHeight / kRowStride))));
    // A chord just saved is shown: the rows scroll to the last one.
    if (buttons.size() > seenCount) firstRow = rows - shownRows;
    // It starts at 0, so the first rebuild with chords also opens at the last rows. After a
    // deletion the scroll position stays, within the limits place() sets.
    seenCount = buttons.size();
    place();
}

void SavedChordBar::place() {
    firstRow = std::clamp(firstRow, 0, std::max(0, rows - shownRows));
    // The top of the first shown row: with a height of 600 and 3 rows, 600 - 51 - 2 * 51 = 447.
    const float top = logicalSize().y - kRowAboveBottom - kRowStride * static_cast<float>(shownRows - 1);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SavedChordButton& button = *buttons[i];
        const int row = static_cast<int>(i / static_cast<std::size_t>(perRow));
        const int column = static_cast<int>(i % static_cast<std::size_t>(perRow));
        button.shown = row >= firstRow && row < firstRow + shownRows;
        button.rect.setPosition(kButtonStride * static_cast<float>(column),
                                top + kRowStride * static_cast<float>(row - firstRow));
        button.caption.setPosition(button.rect.getPosition());
        const sf::Vector2f length = inkEnd(button.length);
        button.length.setPosition(button.rect.getPosition() + sf::Vector2f{kButtonWidth - kLengthMargin - length.x,
                                                                           kButtonHeight - kLengthMargin - length.y});
    }
}

bool SavedChordBar::scrollRows(int delta) {
    const int before = firstRow;
    firstRow = std::clamp(firstRow + delta, 0, std::max(0, rows - shownRows));
    if (firstRow == before) return false;
    clearHover();
    place();
    context->getFrameStats().changed();
    return true;
}

bool SavedChordBar::covers(const sf::RenderTarget& target, sf::Vector2i pixel) const {
    if (shownRows == 0) return false;
    const sf::Vector2f world = target.mapPixelToCoords(pixel, context->getFrameStats().uiView);
    const sf::Vector2f local = getInverseTransform().transformPoint(world);
    // The band spans the whole width, including the gaps between buttons and the empty end of the
    // last row.
    return local.y >= logicalSize().y - height() && local.y < logicalSize().y && local.x >= 0.0f &&
           local.x < logicalSize().x;
}

int SavedChordBar::buttonAt(const sf::RenderTarget& target, sf::Vector2i pixel) const {
    const sf::Vector2f world = target.mapPixelToCoords(pixel, context->getFrameStats().uiView);
    const sf::Vector2f local = getInverseTransform().transformPoint(world);
    // Stopping at the shorter list makes the index valid for both `buttons` and savedChords, which
    // handleEvent() indexes without a check.
    const std::size_t live = context->getChoices().state().savedChords.size();
    for (std::size_t i = 0; i < buttons.size() && i < live; ++i) {
        // These bounds include the outline, so neighbours overlap: button 0 reaches from -1 to 76
        // and button 1 starts at 75. At x = 75.5 both match and the lower index wins.
        if (buttons[i]->shown && buttons[i]->rect.getGlobalBounds().contains(local)) return static_cast<int>(i);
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
    if (event.type == sf::Event::MouseWheelScrolled) {
        if (event.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel || rows <= shownRows) return false;
        if (!covers(target, {event.mouseWheelScroll.x, event.mouseWheelScroll.y})) return false;
        // Away from the user shows the rows above.
        const float delta = event.mouseWheelScroll.delta;
        if (delta != 0.0f) scrollRows(delta > 0.0f ? -1 : 1);
        // Consumed even when the rows are already at their first or last position.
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
    const std::vector<MidiNote>& notes = choices.state().savedChords[index].notes;
    if (IMidiMessenger* messenger = context->getMidiMessenger()) messenger->sendNotes(notes);
    context->getSoundingChord().show(notes);
    select(buttons[index].get());
    dragFrom = shiftHeld ? kWholeProgression : hit;
    dragPress = {event.mouseButton.x, event.mouseButton.y};
    return true;
}

bool SavedChordBar::armProgressionDrag(sf::Vector2i pixel) {
    if (context->getChoices().state().savedChords.empty()) return false;
    dragFrom = kWholeProgression;
    dragPress = pixel;
    return true;
}

void SavedChordBar::followDragGesture(const sf::RenderTarget& target, const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased) {
        // SFML's mouse button events carry no modifier state, so Shift is remembered from its key
        // events for the next press.
        if (event.key.code == sf::Keyboard::LShift || event.key.code == sf::Keyboard::RShift)
            shiftHeld = event.type == sf::Event::KeyPressed;
        return;
    }
    if (event.type == sf::Event::MouseButtonReleased && event.mouseButton.button == sf::Mouse::Left) {
        dragFrom = kNoDrag;
        return;
    }
    if (event.type != sf::Event::MouseMoved || dragFrom == kNoDrag) return;
    const sf::Vector2i pixel{event.mouseMove.x, event.mouseMove.y};
    const sf::Vector2i moved = pixel - dragPress;
    // Both conditions must hold: outside the bar, and more than 4 pixels along the larger axis. A
    // move of (3, -5) counts as 5 and asks for the drag; (4, 4) counts as 4 and does not.
    if (covers(target, pixel) || std::max(std::abs(moved.x), std::abs(moved.y)) <= kDragDistance) return;
    // The drag takes the release: what the press played ends here.
    if (IMidiMessenger* messenger = context->getMidiMessenger(); messenger != nullptr && messenger->isPlaying())
        messenger->stopNotes();
    // The request passes from `dragFrom` to `dragAsked`, so further moves do not ask again and
    // takeDragFile() can collect it later.
    dragAsked = dragFrom;
    dragFrom = kNoDrag;
}

std::string SavedChordBar::takeDragFile() {
    // Reset before any early return, so a request that yields no file is not tried again.
    const int asked = std::exchange(dragAsked, kNoDrag);
    if (asked == kNoDrag) return {};
    const ChoiceState& chosen = context->getChoices().state();
    const bool whole = asked == kWholeProgression;
    // For the whole progression this is -2 turned into a huge value; it is read only where `whole`
    // is false.
    const auto index = static_cast<std::size_t>(asked);
    if (!whole && index >= chosen.savedChords.size()) return {};
    // The host's tempo, or the file's default without one.
    IMidiMessenger* messenger = context->getMidiMessenger();
    const double bpm = messenger != nullptr ? messenger->hostTempo() : 0.0;
    const ProgressionTake take = whole ? progressionTake(chosen, bpm) : chordTake(chosen, index, bpm);
    if (take.chords.empty()) return {};
    const FileWrite written = replaceInDragFolder(
        whole ? std::string("progression") : fileStemOf(chosen.savedChords[index].label), midiFileOf(take));
    return written.written ? written.path : std::string();
}

void SavedChordBar::select(SavedChordButton* button) {
    if (button == selected) return;
    SavedChordButton* before = selected;
    // `selected` changes first, because restFill() leaves the selected button alone and the old
    // one has to get its resting colour back.
    selected = button;
    if (before) restFill(indexOf(before));
    if (selected) selected->rect.setFillColor(overBackground(kSelectedTint));
    context->getFrameStats().changed();
}

void SavedChordBar::clearHover() {
    if (selected == nullptr) return;
    SavedChordButton* before = selected;
    selected = nullptr;
    restFill(indexOf(before));
    context->getFrameStats().changed();
}

std::size_t SavedChordBar::indexOf(const SavedChordButton* button) const noexcept {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == button) return i;
    return buttons.size();
}

bool SavedChordBar::handleKey(const sf::RenderTarget& target, sf::Keyboard::Key key, sf::Vector2i pointer) {
    if (key != sf::Keyboard::LBracket && key != sf::Keyboard::RBracket && key != sf::Keyboard::Comma &&
        key != sf::Keyboard::Period)
        return false;
    const int hit = buttonAt(target, pointer);
    if (hit < 0) return false;
    const auto index = static_cast<std::size_t>(hit);
    ChoiceModel& choices = context->getChoices();
    if (key == sf::Keyboard::LBracket || key == sf::Keyboard::RBracket) {
        choices.stepSavedChordBeats(index, key == sf::Keyboard::RBracket ? 1 : -1);
    } else if (key == sf::Keyboard::Comma) {
        // The check keeps index - 1 from wrapping round to a huge unsigned value at the first
        // chord.
        if (index > 0) choices.moveSavedChord(index, index - 1);
    } else {
        choices.moveSavedChord(index, index + 1);
    }
    // The buttons are rebuilt at once; the one now under the pointer shows the hover.
    seenRevision = choices.savedChordsRevision();
    // With the revision taken beforehand, the next update() does not rebuild for this change again
    // and drop the hover set below.
    rebuild();
    // The pointer has stayed but the chords may have moved, so the highlight lands on whichever
    // chord now occupies that place.
    if (const int now = buttonAt(target, pointer); now >= 0) select(buttons[static_cast<std::size_t>(now)].get());
    return true;
}

void SavedChordBar::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // The caller's view is put back at the end. The transform applied here is the one whose
    // inverse covers() and buttonAt() use, so what is drawn and what is hit agree.
    const sf::View previous = target.getView();
    target.setView(context->getFrameStats().uiView);
    states.transform *= getTransform();
    for (const auto& button : buttons) {
        if (!button->shown) continue;
        target.draw(button->rect, states);
        target.draw(button->caption, states);
        target.draw(button->length, states);
    }
    target.setView(previous);
}

}  // namespace vl
