/*
 * Lays out one row of the sub-account table in code: a name label and a fixed marker text beside
 * it. buildNib sets both outlets, which are null until then, and PyxSubView fills them for each
 * row.
 */
#include "sdk/login/PyxSubViewCell.h"

#include <memory>

#include "sdk/login/LoginFormView.h"

#include "host/ui/Label.h"

namespace sdk {

PyxSubViewCell::PyxSubViewCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxSubViewCell::buildNib() {
    setBackgroundColor(host::Color::clear());
    contentView().setBackgroundColor(host::Color::clear());
    // The name spans 20 to 200 and the marker starts at 200, so widening the name would run it
    // under the marker.
    auto name = std::make_shared<host::Label>(host::Rect(20, 0, 180, 55));
    name->setFont(host::Font::system(15));
    name->setTextColor(host::Color::rgb(51, 51, 51));
    name->setAccessibilityIdentifier("nameL");
    auto last = std::make_shared<host::Label>(host::Rect(200, 16, 70, 22));
    last->setText(kLastUsed);
    last->setFont(host::Font::system(12));
    last->setTextColor(LoginFormView::kAccent);
    last->setTextAlignment(host::TextAlign::Center);
    last->setAccessibilityIdentifier("lastL");
    // Hidden until cellForRow finds that the row's model was the last used.
    last->setHidden(true);
    _nameL = name.get();
    _lastL = last.get();
    contentView().addSubview(name);
    contentView().addSubview(last);
}

} // namespace sdk
