#pragma once

#include <string>
#include <vector>

#include "host/ui/View.h"

namespace host {
class Button;
}

namespace sdk {

class PyxTab;

// Hears the taps on a tab strip.
class PyxTabDelegate {
public:
    virtual ~PyxTabDelegate() = default;
    virtual void tabDidSelectedItemNumber(PyxTab& tab, int number) = 0;
};

// A strip of equal-width buttons inside a border, with separators between them; the
// selected state lives only in the colours. Buttons carry tags 1000 + index.
class PyxTab : public host::View {
public:
    PyxTab(host::Rect frame, double lineWidth, host::Color lineColor);

    // Builds the buttons (once per strip: earlier buttons are not removed).
    void setItemsWithTitle(const std::vector<std::string>& titles, host::Color normalItemColor,
                           host::Color selectItemColor, host::Color normalTitleColor,
                           host::Color selectTitleColor, double titleTextSize, int selectItemNumber);
    // Selects the tapped button and tells the delegate, even when it was selected already.
    void clickedButton(host::Button& button);
    // Selects without telling the delegate.
    void setTabStateIndex(int index);

    PyxTabDelegate* delegate() const { return _delegate; }
    void setDelegate(PyxTabDelegate* delegate) { _delegate = delegate; }
    const char* className() const override { return "PyxTab"; }

    static constexpr int kFirstTag = 1000;

private:
    double _lineWidth;
    host::Color _lineColor;
    host::Color _normalItemColor;
    host::Color _selectItemColor;
    host::Color _normalTitleColor;
    host::Color _selectTitleColor;
    std::vector<host::Button*> _buttons;
    PyxTabDelegate* _delegate = nullptr;
};

} // namespace sdk
