/*
 * Builds, fills and lays out the header of the replies page, using PyxPingCell's static steps for
 * the like, the ribbon and the badges. It must be owned by a shared_ptr and go through buildNib,
 * awakeFromNib and setModel in that order. The record may be the very one a comment row shows, so
 * its like state is shared, while each view refreshes only its own button and count. Nothing here
 * sets the header's height; the layout relies on the frame it was given.
 */
#include "sdk/usercenter/PyxPingTwoHead.h"

#include "sdk/core/URLEncode.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/usercenter/PyxPingCell.h"
#include "sdk/usercenter/PyxPingModel.h"

#include "host/device/Screen.h"
#include "host/ui/Button.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

// The header's text starts here and is as wide as the main screen less 32, so that headH
// (the text's height plus 147.5) holds it with the rows above and the like row below.
constexpr double kHeadTextTop = 84.0;

} // namespace

PyxPingTwoHead::PyxPingTwoHead(host::Rect frame) : host::View(frame) {}

// The like handler takes weak_from_this, which is empty until a shared_ptr owns the header, so
// this cannot run from the constructor.
void PyxPingTwoHead::buildNib() {
    setBackgroundColor(host::Color::white());
    _iconView = std::make_shared<host::ImageView>(host::Rect(16, 18, 44, 44));
    _iconView->layer().setCornerRadius(22);
    _iconView->setClipsToBounds(true);
    _iconView->setBackgroundColor(host::Color::rgb(230, 230, 236));
    _nameL = PayLayouts::label({70, 18, 180, 20}, "", 15, host::Color::rgb(51, 51, 51), "nameL");
    _nameL->setFont(host::Font::system(15, host::FontWeight::Medium));
    _vipPic = std::make_shared<host::ImageView>(host::Rect(70, 40, 50, 16));
    _vipPic->setAccessibilityIdentifier("vipPic");
    _payPic = std::make_shared<host::ImageView>(host::Rect(75, 40, 50, 16));
    _payPic->setAccessibilityIdentifier("payPic");
    _timeL = PayLayouts::label({70, 58, 180, 16}, "", 11, host::Color::rgb(153, 153, 153), "timeL");
    _showL = PayLayouts::label({}, "", PyxPingModel::kHeadFontSize, host::Color::rgb(59, 59, 59), "showL");
    _showL->setNumberOfLines(0);
    _goodBtn = std::make_shared<host::Button>();
    _goodBtn->setAccessibilityIdentifier("goodBtn");
    std::weak_ptr<host::View> weak = weak_from_this();
    _goodBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto head = std::static_pointer_cast<PyxPingTwoHead>(weak.lock()))
            head->doGoodBtnClick();
    });
    _goodPic = std::make_shared<host::ImageView>(host::Rect(8, 6, 16, 16));
    _goodPic->setUserInteractionEnabled(false);
    _goodL = PayLayouts::label({28, 4, 42, 20}, "", 12, host::Color::rgb(102, 102, 102), "goodL");
    _goodL->setUserInteractionEnabled(false);
    _goodBtn->addSubview(_goodPic);
    _goodBtn->addSubview(_goodL);
    _goldView = std::make_shared<host::View>();
    _goldView->setClipsToBounds(true);
    _goldView->setAccessibilityIdentifier("goldView");
    _goldPic = std::make_shared<host::ImageView>(host::Rect(-6, 14, 84, 22));
    _goldL = PayLayouts::label({-6, 14, 84, 22}, "", 9, host::Color::rgb(97, 55, 231), "goldL");
    _goldL->setTextAlignment(host::TextAlign::Center);
    _goldView->addSubview(_goldPic);
    _goldView->addSubview(_goldL);
    auto line = std::make_shared<host::View>();
    line->setBackgroundColor(host::Color::rgb(240, 240, 240));
    // The tag is how layoutSubviews finds the bottom band, which has no member of its own.
    line->setTag(1);
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{
             _iconView, _nameL, _vipPic, _payPic, _timeL, _showL, _goodBtn, _goldView, line})
        addSubview(view);
}

// The ribbon's frames are set in buildNib before this turn, and layoutSubviews later moves only
// the unturned goldView around them.
void PyxPingTwoHead::awakeFromNib() {
    PyxPingCell::turnRibbon(*_goldPic, *_goldL);
    _payPic->setUserInteractionEnabled(true);
    _payPic->addGestureRecognizer(
        std::make_shared<host::TapGestureRecognizer>([weak = weak_from_this()](host::GestureRecognizer&) {
            if (auto head = std::static_pointer_cast<PyxPingTwoHead>(weak.lock()))
                head->goToWebVc();
        }));
}

void PyxPingTwoHead::layoutSubviews() {
    host::View::layoutSubviews();
    const host::Rect b = bounds();
    // The width comes from the screen and not from the bounds because headH measures that way;
    // with another width the text could wrap into more lines than the height allows for.
    const double textW = host::Screen::main().boundsWidth() - 32;
    const double textH =
        _model ? URLEncode::getHeightWithText(_model->content, textW, PyxPingModel::kHeadFontSize) : 0;
    _showL->setFrame({16, kHeadTextTop, textW, textH});
    // Offset 5 puts the badge at 70, the VIP badge's place, and offset 60 at 125, 5 past the VIP
    // badge's end at 120.
    _payPic->setFrame({70 + _payPicLeft - 5, 40, 50, 16});
    // With a text 32 high headH is 179.5: the text ends at 84 + 32 = 116, the button spans 133.5
    // to 161.5, and the band below starts at 171.5.
    _goodBtn->setFrame({b.width - 16 - 70, b.height - 10 - 36, 70, 28});
    _goldView->setFrame({b.width - 60, 0, 60, 60});
    if (host::View* line = viewWithTag(1))
        line->setFrame({0, b.height - 8, b.width, 8});
}

// Null leaves the old contents showing and makes later like taps do nothing.
void PyxPingTwoHead::setModel(std::shared_ptr<PyxPingModel> model) {
    _model = std::move(model);
    if (!_model)
        return;
    ImageViewPyxExtension::setGameIconWithUrlStr(_iconView, _model->avatar, "pyx_noPic.png");
    _nameL->setText(_model->full_name);
    _timeL->setText(_model->createtime);
    _showL->setText(_model->content);
    PyxPingCell::fillLike(*_model, *_goodBtn, *_goodPic, *_goodL);
    PyxPingCell::fillRibbon(*_model, *_goldView, *_goldPic, *_goldL);
    _payPicLeft = PyxPingCell::fillBadges(*_model, _vipPic, _payPic);
    // The text's frame and the pay badge's place follow from the record just set and are applied
    // in layoutSubviews.
    setNeedsLayout();
}

void PyxPingTwoHead::doGoodBtnClick() {
    if (!_model)
        return;
    std::weak_ptr<host::View> weak = weak_from_this();
    // The refill runs after success and failure alike. It skips the views if the header is gone or
    // holds another record, though the record itself is already updated. A comment row with the
    // same record shows the new count once it is filled again.
    PyxPingCell::sendLike(_model, *_goodBtn, [weak, model = _model] {
        auto head = std::static_pointer_cast<PyxPingTwoHead>(weak.lock());
        if (head && head->_model == model)
            PyxPingCell::fillLike(*model, *head->_goodBtn, *head->_goodPic, *head->_goodL);
    });
}

void PyxPingTwoHead::goToWebVc() {
    PyxPingCell::openTitleRules(myVC);
}

} // namespace sdk
