/*
 * Builds, fills and lays out a reply row, borrowing the badge filling and the rules page from
 * PyxPingCell. The order is buildNib, awakeFromNib, setModel, on a row that a shared_ptr already
 * owns. setModel keeps the record and the pay badge's offset, and layoutSubviews turns both into
 * frames.
 */
#include "sdk/usercenter/PyxPingTwoCell.h"

#include "sdk/core/URLEncode.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/usercenter/PyxPingCell.h"
#include "sdk/usercenter/PyxPingModel.h"

#include "host/ui/GestureRecognizer.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

constexpr double kReplyTextLeft = 60.0;
constexpr double kReplyTextTop = 58.0;

// Shared by heightFor and layoutSubviews so that the measured and the shown text wrap alike. A
// width of 375 gives 375 - 60 - 16 = 299.
double replyTextWidth(double width) {
    return width - kReplyTextLeft - 16;
}

} // namespace

PyxPingTwoCell::PyxPingTwoCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

// The 13 here must match the label's font size and the one in layoutSubviews. A text 32 high gives
// 58 + 32 + 14 = 104; the label starts at 52 and ends at 84, which leaves 20 below it.
double PyxPingTwoCell::heightFor(const PyxPingModel& model, double width) {
    return kReplyTextTop + URLEncode::getHeightWithText(model.content, replyTextWidth(width), 13) + 14;
}

void PyxPingTwoCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    _iconView = std::make_shared<host::ImageView>(host::Rect(16, 12, 34, 34));
    _iconView->layer().setCornerRadius(17);
    _iconView->setClipsToBounds(true);
    _iconView->setBackgroundColor(host::Color::rgb(230, 230, 236));
    _nameL = PayLayouts::label({kReplyTextLeft, 10, 180, 18}, "", 13, host::Color::rgb(51, 51, 51), "nameL");
    _nameL->setFont(host::Font::system(13, host::FontWeight::Medium));
    _vipPic = std::make_shared<host::ImageView>(host::Rect(kReplyTextLeft, 30, 50, 16));
    _vipPic->setAccessibilityIdentifier("vipPic");
    _payPic = std::make_shared<host::ImageView>(host::Rect(kReplyTextLeft + 5, 30, 50, 16));
    _payPic->setAccessibilityIdentifier("payPic");
    _timeL = PayLayouts::label({0, 10, 0, 18}, "", 11, host::Color::rgb(153, 153, 153), "timeL");
    _timeL->setTextAlignment(host::TextAlign::Right);
    _showL = PayLayouts::label({}, "", 13, host::Color::rgb(59, 59, 59), "showL");
    _showL->setNumberOfLines(0);
    auto line = std::make_shared<host::View>();
    line->setBackgroundColor(host::Color::rgb(240, 240, 240));
    // No member holds the separator, so layoutSubviews finds it by this tag; another view with tag
    // 1 in the content view could be taken for it.
    line->setTag(1);
    for (const auto& view :
         std::vector<std::shared_ptr<host::View>>{_iconView, _nameL, _vipPic, _payPic, _timeL, _showL, line})
        contentView().addSubview(view);
}

void PyxPingTwoCell::awakeFromNib() {
    _payPic->setUserInteractionEnabled(true);
    // The recognizer belongs to a view that the cell owns, so its handler holds the cell weakly to
    // avoid a cycle.
    _payPic->addGestureRecognizer(
        std::make_shared<host::TapGestureRecognizer>([weak = weak_from_this()](host::GestureRecognizer&) {
            if (auto cell = std::static_pointer_cast<PyxPingTwoCell>(weak.lock()))
                cell->goToWebVc();
        }));
}

void PyxPingTwoCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    const host::Rect b = contentView().bounds();
    const double textW = replyTextWidth(b.width);
    const double textH = _model ? URLEncode::getHeightWithText(_model->content, textW, 13) : 0;
    _showL->setFrame({kReplyTextLeft, kReplyTextTop - 6, textW, textH});
    _timeL->setFrame({b.width - 16 - 140, 10, 140, 18});
    // Offset 5 gives 60, the VIP badge's place; offset 60 gives 115, 5 past the VIP badge's end at
    // 110.
    _payPic->setFrame({kReplyTextLeft + _payPicLeft - 5, 30, 50, 16});
    if (host::View* line = contentView().viewWithTag(1))
        line->setFrame({kReplyTextLeft, b.height - 1, b.width - kReplyTextLeft, 1});
}

// With null the old contents stay in the views and only the record is dropped.
void PyxPingTwoCell::setModel(std::shared_ptr<PyxPingModel> model) {
    _model = std::move(model);
    if (!_model)
        return;
    ImageViewPyxExtension::setGameIconWithUrlStr(_iconView, _model->avatar, "pyx_noPic.png");
    _nameL->setText(_model->full_name);
    _timeL->setText(_model->createtime);
    _showL->setText(_model->content);
    _payPicLeft = PyxPingCell::fillBadges(*_model, _vipPic, _payPic);
    setNeedsLayout();
}

void PyxPingTwoCell::goToWebVc() {
    PyxPingCell::openTitleRules(myVC);
}

} // namespace sdk
