/*
 * Builds a message row in code, fills it from a model and adjusts it to the row's width. buildNib
 * has to run before setModel or layoutSubviews, because both use the view pointers it sets without
 * checking them.
 */
#include "sdk/usercenter/PyxUserMsgCell.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxUserMsgModel.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

PyxUserMsgCell::PyxUserMsgCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

// The frames fit a 375 wide row, and layoutSubviews arrives at the same numbers for that width:
// the time starts at 375 - 150 = 225.
void PyxUserMsgCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    auto icon = std::make_shared<host::ImageView>(host::Rect(15, 16, 40, 40));
    icon->setBackgroundColor(host::Color::rgb(96, 54, 231));
    icon->layer().setCornerRadius(20);
    icon->setClipsToBounds(true);
    icon->setAccessibilityIdentifier("iconView");
    auto name = PayLayouts::label({65, 14, 200, 22}, "", 15, host::Color::rgb(51, 51, 51), "nameL");
    name->setFont(host::Font::system(15, host::FontWeight::Medium));
    auto time = PayLayouts::label({225, 14, 135, 22}, "", 12, host::Color::rgb(153, 153, 153), "timeL");
    time->setTextAlignment(host::TextAlign::Right);
    auto show = PayLayouts::label({65, 40, 295, 34}, "", 13, host::Color::rgb(102, 102, 102), "showL");
    show->setNumberOfLines(2);
    // The dot spans 49 to 57 across, over the icon's upper right edge at 55, so it must be added
    // after the icon to stay visible.
    auto point = std::make_shared<host::View>(host::Rect(49, 14, 8, 8));
    point->setBackgroundColor(host::Color::rgb(255, 59, 48));
    point->layer().setCornerRadius(4);
    point->setAccessibilityIdentifier("pointView");
    auto line = std::make_shared<host::View>(host::Rect(15, kRowHeight - 1, 345, 1));
    line->setBackgroundColor(host::Color::rgb(240, 240, 240));
    // These are plain pointers; the content view owns the views once they are added below.
    _iconView = icon.get();
    _nameL = name.get();
    _timeL = time.get();
    _showL = show.get();
    _pointView = point.get();
    _line = line.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{icon, name, time, show, point, line})
        contentView().addSubview(view);
}

// Only the views that depend on the width are placed again. The icon and the dot keep their frames
// from buildNib.
void PyxUserMsgCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    const double width = contentView().bounds().width;
    _nameL->setFrame({65, 14, width - 175, 22});
    _timeL->setFrame({width - 150, 14, 135, 22});
    _showL->setFrame({65, 40, width - 80, 34});
    _line->setFrame({15, kRowHeight - 1, width - 30, 1});
}

// A null model is stored but leaves the views untouched. Absent texts become empty strings, so a
// reused row does not go on showing those of the message before it.
void PyxUserMsgCell::setModel(std::shared_ptr<PyxUserMsgModel> model) {
    _model = std::move(model);
    if (!_model)
        return;
    _nameL->setText(_model->title.value_or(""));
    _timeL->setText(_model->addtime.value_or(""));
    _showL->setText(_model->content.value_or(""));
    _pointView->setHidden(_model->isRead());
}

} // namespace sdk
