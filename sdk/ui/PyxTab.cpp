/*
 * Lays out buttons side by side and finds a button's index from its tag. A tap goes to
 * clickedButton, which recolours the strip through setTabStateIndex and then calls the delegate.
 * The colours stored by setItemsWithTitle are the ones used for each later recolouring.
 */
#include "sdk/ui/PyxTab.h"

#include "host/ui/Button.h"
#include "host/ui/Label.h"

#include <memory>

namespace sdk {

PyxTab::PyxTab(host::Rect frame, double lineWidth, host::Color lineColor)
    : host::View(frame), _lineWidth(lineWidth), _lineColor(lineColor) {
    setClipsToBounds(true);
    layer().setBorderWidth(lineWidth);
    layer().setBorderColor(lineColor);
}

void PyxTab::setItemsWithTitle(const std::vector<std::string>& titles, host::Color normalItemColor,
                               host::Color selectItemColor, host::Color normalTitleColor,
                               host::Color selectTitleColor, double titleTextSize, int selectItemNumber) {
    _normalItemColor = normalItemColor;
    _selectItemColor = selectItemColor;
    _normalTitleColor = normalTitleColor;
    _selectTitleColor = selectTitleColor;
    const int count = int(titles.size());
    // Returns before the division by the count; the new colours are already stored.
    if (count == 0)
        return;
    const double itemWidth = bounds().width / count;
    const double height = bounds().height;
    for (int i = 0; i < count; ++i) {
        auto button = std::make_shared<host::Button>(host::Rect(itemWidth * i, 0, itemWidth, height));
        button->setTitle(titles[std::size_t(i)]);
        button->titleLabel().setFont(host::Font::system(titleTextSize));
        button->setTag(kFirstTag + i);
        // A number outside the titles, such as -1, matches no button and leaves the strip with
        // none selected.
        const bool selected = i == selectItemNumber;
        button->setTitleColor(selected ? selectTitleColor : normalTitleColor);
        button->setBackgroundColor(selected ? selectItemColor : normalItemColor);
        // The view tree owns the button. Its handler takes a bare pointer, because a shared one
        // would make the button keep itself alive.
        host::Button* raw = button.get();
        button->addTarget(host::kControlEventTouchUpInside,
                          [this, raw](host::Control&) { clickedButton(*raw); });
        addSubview(button);
        _buttons.push_back(raw);
    }
    // Separators sit centred on the inner seams, one fewer than the buttons: with items 100 wide
    // and a line of 2, the first covers 99 to 101. They are added last, so they lie over the
    // buttons.
    for (int k = 1; k < count; ++k) {
        auto line =
            std::make_shared<host::View>(host::Rect(itemWidth * k - _lineWidth / 2, 0, _lineWidth, height));
        line->setBackgroundColor(_lineColor);
        addSubview(line);
    }
}

void PyxTab::clickedButton(host::Button& button) {
    // The colours change first, so a delegate that calls setTabStateIndex itself has the last
    // word.
    setTabStateIndex(button.tag() - kFirstTag);
    if (_delegate)
        _delegate->tabDidSelectedItemNumber(*this, button.tag() - kFirstTag);
}

void PyxTab::setTabStateIndex(int index) {
    // Repaints every button, so no earlier selection has to be remembered; an index with no button
    // deselects them all.
    for (host::Button* button : _buttons) {
        const bool selected = button->tag() - kFirstTag == index;
        button->setTitleColor(selected ? _selectTitleColor : _normalTitleColor);
        button->setBackgroundColor(selected ? _selectItemColor : _normalItemColor);
    }
}

} // namespace sdk
