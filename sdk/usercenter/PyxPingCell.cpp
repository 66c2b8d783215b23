/*
 * Builds, fills and lays out a comment row in code, and sends its like. A shared_ptr must own the
 * row before buildNib, awakeFromNib and setModel run, in that order, since the later steps
 * dereference views that buildNib makes. setModel copies the record into the views and asks for a
 * layout, which works out the text's height and the pay badge's place. Filling, liking and opening
 * the rules page are static and take the views as arguments, so other views can run the same steps
 * on their own parts.
 */
#include "sdk/usercenter/PyxPingCell.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/core/URLEncode.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/usercenter/PyxPingModel.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Button.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/ViewController.h"

#include <cmath>

namespace sdk {

namespace {

// The card's inset in the row; the text lines up with the name.
constexpr double kCardInset = 12.0;
constexpr double kTextLeft = kCardInset + 60.0;
// The row's height is counted from here, but the label starts 6 higher, at 72. For a text 32 high
// the row is 78 + 32 + 44 = 154, the text ends at 104 and the like button starts at 154 - 42 =
// 112, 8 below it.
constexpr double kTextTop = 78.0;
constexpr double kLikeRow = 44.0;

// heightFor and layoutSubviews must both wrap the text at this width, or the row would be too low
// or too high for it. A width of 375 gives 375 - 72 - 12 - 16 = 275.
double cellTextWidth(double width) {
    return width - kTextLeft - kCardInset - 16;
}

} // namespace

PyxPingCell::PyxPingCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

double PyxPingCell::heightFor(const PyxPingModel& model, double width) {
    return kTextTop + URLEncode::getHeightWithText(model.content, cellTextWidth(width), kTextFontSize) +
           kLikeRow;
}

// Call it once, when a shared_ptr already owns the cell: before that weak_from_this is empty, and
// taps on the like button would find no cell.
void PyxPingCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::clear());
    _bgView = std::make_shared<host::View>();
    _bgView->setBackgroundColor(host::Color::white());
    _iconView = std::make_shared<host::ImageView>(host::Rect(kCardInset + 12, 18, 40, 40));
    _iconView->layer().setCornerRadius(20);
    _iconView->setClipsToBounds(true);
    _iconView->setBackgroundColor(host::Color::rgb(230, 230, 236));
    _nameL = PayLayouts::label({kCardInset + 60, 16, 170, 20}, "", 14, host::Color::rgb(51, 51, 51), "nameL");
    _nameL->setFont(host::Font::system(14, host::FontWeight::Medium));
    _vipPic = std::make_shared<host::ImageView>(host::Rect(kCardInset + 60, 38, 50, 16));
    _vipPic->setAccessibilityIdentifier("vipPic");
    _payPic = std::make_shared<host::ImageView>(host::Rect(kCardInset + 60, 38, 50, 16));
    _payPic->setAccessibilityIdentifier("payPic");
    _timeL =
        PayLayouts::label({kCardInset + 60, 56, 170, 16}, "", 11, host::Color::rgb(153, 153, 153), "timeL");
    _showL = PayLayouts::label({}, "", kTextFontSize, host::Color::rgb(59, 59, 59), "showL");
    _showL->setNumberOfLines(0);
    _goodBtn = std::make_shared<host::Button>();
    _goodBtn->setAccessibilityIdentifier("goodBtn");
    // The cell owns the button and the button keeps this handler, so a strong pointer here would
    // form a cycle that keeps the cell alive.
    std::weak_ptr<host::View> weak = weak_from_this();
    _goodBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto cell = std::static_pointer_cast<PyxPingCell>(weak.lock()))
            cell->doGoodBtnClick();
    });
    _goodIcon = std::make_shared<host::ImageView>(host::Rect(8, 6, 16, 16));
    _goodIcon->setUserInteractionEnabled(false);
    _numberL = PayLayouts::label({28, 4, 42, 20}, "", 12, host::Color::rgb(102, 102, 102), "numberL");
    _numberL->setUserInteractionEnabled(false);
    _goodBtn->addSubview(_goodIcon);
    _goodBtn->addSubview(_numberL);
    _goldView = std::make_shared<host::View>();
    _goldView->setClipsToBounds(true);
    _goldView->setAccessibilityIdentifier("goldView");
    _goldPicView = std::make_shared<host::ImageView>(host::Rect(-6, 14, 84, 22));
    _goldL = PayLayouts::label({-6, 14, 84, 22}, "", 9, host::Color::rgb(97, 55, 231), "goldL");
    _goldL->setTextAlignment(host::TextAlign::Center);
    _goldView->addSubview(_goldPicView);
    _goldView->addSubview(_goldL);
    // The card is added first so that it lies behind the other views.
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{
             _bgView, _iconView, _nameL, _vipPic, _payPic, _timeL, _showL, _goodBtn, _goldView})
        contentView().addSubview(view);
}

// Needs the views of buildNib. Each call adds another tap recognizer to the badge, so call it once
// per cell.
void PyxPingCell::awakeFromNib() {
    turnRibbon(*_goldPicView, *_goldL);
    _payPic->setUserInteractionEnabled(true);
    std::weak_ptr<host::View> weak = weak_from_this();
    _payPic->addGestureRecognizer(
        std::make_shared<host::TapGestureRecognizer>([weak](host::GestureRecognizer&) {
            if (auto cell = std::static_pointer_cast<PyxPingCell>(weak.lock()))
                cell->goToWebVc();
        }));
}

// buildNib gives the picture and the label the same frame, so the same turn on both keeps the text
// on the picture.
void PyxPingCell::turnRibbon(host::ImageView& goldPic, host::Label& goldL) {
    const host::AffineTransform turn = host::AffineTransform::rotation(-M_PI / 4);
    goldPic.setTransform(turn);
    goldL.setTransform(turn);
}

void PyxPingCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    const host::Rect b = contentView().bounds();
    _bgView->setFrame({kCardInset, 6, b.width - 2 * kCardInset, b.height - 12});
    ViewExtension::setShadowWithRadius(*_bgView, 10);
    const double textW = cellTextWidth(b.width);
    const double textH = _model ? URLEncode::getHeightWithText(_model->content, textW, kTextFontSize) : 0;
    _showL->setFrame({kTextLeft, kTextTop - 6, textW, textH});
    // An offset of 5 puts the badge at 72, the VIP badge's own place; 60 puts it at 127, 5 past
    // the VIP badge, which spans 72 to 122.
    _payPic->setFrame({kCardInset + 55 + _payPicLeft, 38, 50, 16});
    _goodBtn->setFrame({b.width - kCardInset - 12 - 70, b.height - 6 - 36, 70, 28});
    _goldView->setFrame({b.width - kCardInset - 60, 6, 60, 60});
}

// Null drops the record but leaves the old texts and pictures in the views, and no layout is
// requested.
void PyxPingCell::setModel(std::shared_ptr<PyxPingModel> model) {
    _model = std::move(model);
    if (!_model)
        return;
    ImageViewPyxExtension::setGameIconWithUrlStr(_iconView, _model->avatar, "pyx_noPic.png");
    _nameL->setText(_model->full_name);
    _timeL->setText(_model->createtime);
    _showL->setText(_model->content);
    fillLike(*_model, *_goodBtn, *_goodIcon, *_numberL);
    fillRibbon(*_model, *_goldView, *_goldPicView, *_goldL);
    _payPicLeft = fillBadges(*_model, _vipPic, _payPic);
    // The text's height and the pay badge's place come from the new record and are applied only in
    // layoutSubviews, so a reused row needs another pass.
    setNeedsLayout();
}

// The button is on only for a record that is neither liked nor waiting for an answer, so a row
// refilled while a like is under way keeps it off. The liked state also picks the picture: 1 gives
// pyx_tab_ping_good1.png.
void PyxPingCell::fillLike(const PyxPingModel& model, host::Button& goodBtn, host::ImageView& goodIcon,
                           host::Label& count) {
    count.setText(std::to_string(model.good.intValue()));
    goodIcon.setImage(
        ImagePyxColor::sdkImageNamed("pyx_tab_ping_good" + std::to_string(model.isgood.intValue()) + ".png"));
    goodBtn.setEnabled(!model.isgood.boolValue() && !model.likeSent);
}

// A level below 1 hides the ribbon and leaves its old picture and text untouched. Level 2 with 5
// coins shows pyx_tab_ping_gold2.png and "奖励5金币" in #e6a04d; only level 1 takes #6137E7.
void PyxPingCell::fillRibbon(const PyxPingModel& model, host::View& goldView, host::ImageView& goldPic,
                             host::Label& goldL) {
    if (model.level.intValue() < 1) {
        goldView.setHidden(true);
        return;
    }
    // A reused row may still have the ribbon hidden from its last record.
    goldView.setHidden(false);
    goldPic.setImage(ImagePyxColor::sdkImageNamed("pyx_tab_ping_gold" + model.level.textForm() + ".png"));
    goldL.setText("奖励" + model.goldcoin.textForm() + "金币");
    goldL.setTextColor(
        ColorXTExtention::colorWithHexString(model.level.intValue() == 1 ? "#6137E7" : "#e6a04d"));
}

// Both badges are set to shown or hidden on every call, as the views may carry the state of
// another record. The VIP badge comes first because the offset returned at the end depends on it.
double PyxPingCell::fillBadges(const PyxPingModel& model, const std::shared_ptr<host::ImageView>& vipPic,
                               const std::shared_ptr<host::ImageView>& payPic) {
    if (!model.vippic.empty()) {
        vipPic->setHidden(false);
        ImageViewPyxExtension::setGameIconWithUrlStr(vipPic, model.vippic, "");
    } else {
        vipPic->setHidden(true);
    }
    if (!model.hasPayBadge()) {
        payPic->setHidden(true);
        return 5;
    }
    payPic->setHidden(false);
    ImageViewPyxExtension::setGameIconWithUrlStr(payPic, model.paypic["pic"].textOrNumber().value_or(""), "");
    return vipPic->isHidden() ? 5 : 60;
}

// The guard sits on the record, not on the button, because two views can show the same record with
// a button each. The callbacks hold the record by shared_ptr, so it takes the result even when its
// view is gone. They must not use goodBtn, a reference that may be dead by then.
void PyxPingCell::sendLike(const std::shared_ptr<PyxPingModel>& model, host::Button& goodBtn,
                           std::function<void()> refill) {
    if (model->likeSent || model->isgood.boolValue())
        return;
    model->likeSent = true;
    goodBtn.setEnabled(false);
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto app = store.appID())
        request.set("appid", *app);
    request.set("comments_id", model->Id);
    DovSdpNetTool::sharedTool().PostWithURLString(
        kLikePath, request,
        [model, refill](const JsonValue& reply) {
            // Cleared before refill, because fillLike reads it: after a refusal the button comes
            // on again, while after a success isgood keeps it off.
            model->likeSent = false;
            if (reply["a"].intValue() == 1) {
                model->isgood = JsonValue(1);
                // The count goes up locally, 12 to 13 for example, without loading the record
                // again.
                model->good = JsonValue(model->good.intValue() + 1);
            }
            refill();
        },
        [model, refill](const NetError&) {
            // A failed request leaves the count and the liked state alone, and the refill turns
            // the button on for another try.
            model->likeSent = false;
            refill();
        });
}

// If the row has moved on to another record, the liked one still keeps its new count and shows it
// when a row is next filled from it.
void PyxPingCell::doGoodBtnClick() {
    if (!_model)
        return;
    std::weak_ptr<host::View> weak = weak_from_this();
    sendLike(_model, *_goodBtn, [weak, model = _model] {
        // The row may show another record by now, or be gone.
        auto cell = std::static_pointer_cast<PyxPingCell>(weak.lock());
        if (cell && cell->_model == model)
            fillLike(*model, *cell->_goodBtn, *cell->_goodIcon, *cell->_numberL);
    });
}

// An unset or expired page makes the tap do nothing; the locked pointer keeps the page alive
// during the push.
void PyxPingCell::openTitleRules(const std::weak_ptr<host::ViewController>& from) {
    auto page = from.lock();
    if (!page)
        return;
    PyxSuWebVC::pushOnto(*page, kTitleRulesName, AccountServer::baseURL() + kTitleRulesPath);
}

void PyxPingCell::goToWebVc() {
    openTitleRules(myVC);
}

} // namespace sdk
