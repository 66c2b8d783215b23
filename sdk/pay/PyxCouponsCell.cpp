/*
 * Builds and fills one coupon row of the picker. buildNib has to run first, because it creates the
 * views and sets the raw outlet pointers that awakeFromNib and setModel dereference. The row's
 * owner then sets the price and the model, and a tap travels from the button through btnClick to
 * couponsBlock with the model held at that moment.
 */
#include "sdk/pay/PyxCouponsCell.h"

#include "sdk/pay/PayLayouts.h"

#include "sdk/kits/Money.h"
#include "sdk/pay/PyxCouponsModel.h"
#include "sdk/ui/ButtonFillColor.h"

#include "host/ui/Button.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

std::shared_ptr<host::Label> couponLabel(host::Rect frame, double size, host::Color color,
                                         const char* identifier) {
    return PayLayouts::label(frame, "", size, color, identifier);
}

} // namespace

PyxCouponsCell::PyxCouponsCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxCouponsCell::buildNib() {
    auto card = std::make_shared<host::View>(host::Rect(10, 8, 340, 84));
    card->setBackgroundColor(host::Color::white());
    card->setAccessibilityIdentifier("bgView");
    const host::Color accent = host::Color::rgb(255, 98, 0);
    auto coupons = couponLabel({10, 12, 90, 34}, 24, accent, "couponsL");
    auto money = couponLabel({10, 48, 90, 22}, 12, accent, "moneyL");
    auto name = couponLabel({105, 10, 150, 22}, 15, host::Color::rgb(51, 51, 51), "nameL");
    auto show = couponLabel({105, 34, 60, 18}, 12, host::Color::rgb(48, 146, 246), "showL");
    auto time = couponLabel({105, 56, 150, 18}, 11, host::Color::rgb(153, 153, 153), "timeL");
    auto button = std::make_shared<host::Button>(host::Rect(262, 27, 68, 30));
    button->setTitle("立即使用");
    button->setTitleColor(host::Color::white());
    button->titleLabel().setFont(host::Font::system(13));
    button->setAccessibilityIdentifier("btn");
    // The cell owns the button through its views, so the handler holds the cell weakly; a strong
    // capture would be a cycle. shared_from_this needs a cell already owned by a shared_ptr, so
    // this cannot move into the constructor.
    std::weak_ptr<host::View> weak = shared_from_this();
    button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto cell = std::static_pointer_cast<PyxCouponsCell>(weak.lock()))
            cell->btnClick();
    });
    // The raw outlets stay valid only because the views go into the card and the card into
    // contentView below, which outlive these local pointers.
    _nameL = name.get();
    _couponsL = coupons.get();
    _moneyL = money.get();
    _timeL = time.get();
    _showL = show.get();
    _btn = button.get();
    _bgView = card.get();
    for (const auto& view :
         std::vector<std::shared_ptr<host::View>>{coupons, money, name, show, time, button})
        card->addSubview(view);
    contentView().addSubview(card);
}

void PyxCouponsCell::awakeFromNib() {
    setBackgroundColor(host::Color::clear());
    contentView().setBackgroundColor(host::Color::clear());
    _btn->titleLabel().setNumberOfLines(0);
    for (host::View* view : {static_cast<host::View*>(_bgView), static_cast<host::View*>(_btn)}) {
        view->layer().setCornerRadius(5);
        view->setClipsToBounds(true);
    }
    ButtonFillColor::setBackgroundColor(*_btn, host::Color::rgb(48, 146, 246), host::kControlStateNormal);
    ButtonFillColor::setBackgroundColor(*_btn, host::Color::rgb(170, 170, 170), host::kControlStateDisabled);
}

void PyxCouponsCell::setModel(std::shared_ptr<PyxCouponsModel> model) {
    _model = std::move(model);
    // A null model leaves the texts and the button as they were; btnClick checks _model and then
    // does nothing.
    if (!_model)
        return;
    // Both the server's flag and the local amount check must hold. With a price of "30" and a
    // coupon_money of "50", reductionOf gives no number and the button is off.
    _btn->setEnabled(_model->isUsable() && _model->reductionOf(price));
    _btn->setBackgroundColor(host::Color::rgb(40, 144, 249));
    _nameL->setText(_model->coupon_name.value_or("(null)"));
    // A figure that does not read shows no amount at all, and its button stays off.
    const std::string off = Money::showText(_model->coupon_money, Money::kYuan);
    _couponsL->setText(off.empty() ? off : off + "元");
    _moneyL->setText("满" + Money::showText(_model->pay_money, Money::kYuan) + "元可用");
    _timeL->setText("有效期:" + _model->av_time.value_or("(null)"));
    _showL->setText(_model->kindText());
}

void PyxCouponsCell::btnClick() {
    if (couponsBlock && _model)
        couponsBlock(_model);
}

} // namespace sdk
