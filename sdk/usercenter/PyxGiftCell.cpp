/*
 * Shows a gift pack in a row whose button either copies the code of a claimed pack or claims an
 * unclaimed one. setDic picks the texts and the button's look by status, and doBtnClick reads the
 * same record again at the tap. _claiming and _claimingId outlast a change of record, so a reused
 * cell can tell whether the open request concerns the pack it shows. buildNib has to run before
 * setDic and layoutSubviews, which use its views.
 */
#include "sdk/usercenter/PyxGiftCell.h"

#include "sdk/core/NetWorkManager.h"
#include "sdk/core/ShareVale.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/DovMessage.h"

#include "host/app/MainQueue.h"
#include "host/device/Pasteboard.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

constexpr double kGiftButtonWidth = 72.0;

} // namespace

PyxGiftCell::PyxGiftCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxGiftCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::clear());
    auto name = PayLayouts::label({16, 14, 220, 22}, "", 15, ColorXTExtention::colorWithHexString("#333333"),
                                  "nameL");
    name->setFont(host::Font::system(15, host::FontWeight::Medium));
    auto show = PayLayouts::label({16, 42, 220, 36}, "", 13, ColorXTExtention::colorWithHexString("#666666"),
                                  "showL");
    show->setNumberOfLines(2);
    auto time = PayLayouts::label({16, 86, 220, 18}, "", 12, ColorXTExtention::colorWithHexString("#999999"),
                                  "timeL");
    auto button = std::make_shared<host::Button>(host::Rect(250, 46, kGiftButtonWidth, 28));
    button->setTitleColor(host::Color::white());
    button->titleLabel().setFont(host::Font::system(14));
    button->layer().setCornerRadius(14);
    button->setClipsToBounds(true);
    button->setAccessibilityIdentifier("btn");
    auto line = std::make_shared<host::View>(host::Rect(16, kRowHeight - 1, 300, 1));
    line->setBackgroundColor(ColorXTExtention::colorWithHexString("#F0F0F0"));
    _nameL = name.get();
    _showL = show.get();
    _timeL = time.get();
    _btn = button.get();
    _line = line.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{name, show, time, button, line})
        contentView().addSubview(view);
    // weak_from_this is empty unless a shared_ptr already owns the cell, so buildNib must not be
    // called from the constructor: the button would do nothing.
    std::weak_ptr<host::View> weak = weak_from_this();
    button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto cell = std::static_pointer_cast<PyxGiftCell>(weak.lock()))
            cell->doBtnClick();
    });
}

void PyxGiftCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    const double width = bounds().width;
    // At a width of 375 the texts get 259 and end at 275, and the button starts at 287, 12 points
    // on.
    const double textWidth = width - 32 - kGiftButtonWidth - 12;
    for (host::Label* label : {_nameL, _showL, _timeL}) {
        host::Rect frame = label->frame();
        frame.width = textWidth;
        label->setFrame(frame);
    }
    _btn->setFrame({width - 16 - kGiftButtonWidth, 46, kGiftButtonWidth, 28});
    _line->setFrame({16, kRowHeight - 1, width - 32, 1});
}

void PyxGiftCell::setDic(const JsonValue& dic) {
    _dic = dic;
    // A claim sent for this pack and not answered yet keeps its button off.
    _btn->setEnabled(!(_claiming && _claimingId == dic["id"].textOrNumber()));
    _nameL->setText(dic["name"].textOrNumber().value_or(""));
    if (dic["status"].boolValue()) {
        _btn->setTitle("复制");
        _btn->setBackgroundColor(host::Color::grey(2.0 / 3.0));
        _showL->setText("礼包码：" + dic["code"].textOrNumber().value_or(""));
        _timeL->setText(dic["card_context"].textOrNumber().value_or(""));
    } else {
        _btn->setTitle("领取");
        _btn->setBackgroundColor(ColorXTExtention::colorWithHexString("#6137E7"));
        _timeL->setText("有效期至：" + dic["end_time"].textOrNumber().value_or(""));
        _showL->setText(dic["excerpt"].textOrNumber().value_or(""));
    }
}

void PyxGiftCell::doBtnClick() {
    if (_dic["status"].boolValue()) {
        host::Pasteboard::general().setString(_dic["code"].textOrNumber().value_or(""));
        host::MainQueue::main().after(0.1, [] { DovMessage::showMessage(std::string("复制成功")); });
        return;
    }
    JsonValue request{JsonValue::Object()};
    if (_dic["id"].isPresent())
        request.set("cardid", _dic["id"]);
    if (auto name = ShareVale::sharedInstance().userName())
        request.set("username", *name);
    // The flag is needed beside the disabled button, because setDic enables it for another pack
    // while the claim is still open.
    if (_claiming)
        return;
    // One claim a tap: the button is off until the answer.
    _claiming = true;
    _claimingId = _dic["id"].textOrNumber();
    _btn->setEnabled(false);
    std::weak_ptr<host::View> weak = weak_from_this();
    // Both outcomes go through this, so a failed claim can be tried again. It returns the cell, or
    // null if that is gone.
    auto answered = [weak] {
        auto cell = std::static_pointer_cast<PyxGiftCell>(weak.lock());
        if (cell) {
            cell->_claiming = false;
            cell->_btn->setEnabled(true);
        }
        return cell;
    };
    NetWorkManager::sharedInstance().PostCouponURL(
        kClaimPath, request,
        [answered](const JsonValue& reply) {
            auto cell = answered();
            if (!cell)
                return;
            DovMessage::showMessage(reply["b"].textOrNumber());
            // A value of 0 shows the message only; another value also calls doRefrsh, if one is
            // set.
            if (reply["a"].intValue() != 0 && cell->doRefrsh)
                cell->doRefrsh();
        },
        [answered](const NetError&) {
            // The error message appears even when the cell is gone, so the result is not looked
            // at.
            answered();
            DovMessage::showMessage(std::string("服务器错误"));
        });
}

} // namespace sdk
