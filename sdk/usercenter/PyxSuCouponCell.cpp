/*
 * Draws one coupon as a card with a picture behind four labels. buildNib creates the views and
 * sets the plain pointers, so it must come before awakeFromNib, which puts the picture on the
 * card, and before setModel, which writes the texts. The views belong to the content view; the
 * model is shared with whoever passed it in.
 */
#include "sdk/usercenter/PyxSuCouponCell.h"

#include <vector>

#include "sdk/kits/Money.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxSuCouponModel.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

PyxSuCouponCell::PyxSuCouponCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxSuCouponCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::clear());
    // The card: a stub on the left, the amount beside it, the texts on the right.
    auto bg = std::make_shared<host::ImageView>(host::Rect(15, 10, 345, 90));
    bg->setAccessibilityIdentifier("bgPic");
    const host::Color orange = ColorXTExtention::colorWithHexString("#FF6E3C");
    auto money = PayLayouts::label({55, 22, 100, 36}, "", 30, orange, "moneyL");
    money->setFont(host::Font::system(30, host::FontWeight::Bold));
    auto man =
        PayLayouts::label({55, 62, 100, 18}, "", 12, ColorXTExtention::colorWithHexString("#999999"), "manL");
    auto show = PayLayouts::label({165, 28, 185, 20}, "", 14, ColorXTExtention::colorWithHexString("#333333"),
                                  "showL");
    show->setFont(host::Font::system(14, host::FontWeight::Medium));
    auto time = PayLayouts::label({165, 58, 185, 16}, "", 11, ColorXTExtention::colorWithHexString("#999999"),
                                  "timeL");
    _bgPic = bg.get();
    _moneyL = money.get();
    _manL = man.get();
    _showL = show.get();
    _timeL = time.get();
    // The picture is added first so that it lies behind the labels.
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{bg, money, man, show, time})
        contentView().addSubview(view);
}

void PyxSuCouponCell::awakeFromNib() {
    auto image = ImagePyxColor::sdkImageNamed("pyx_su_couponCellBg.png");
    // The insets keep the picture's two sides unstretched, so only the strip between them grows
    // with the card. If the picture can't be loaded, the card has none.
    _bgPic->setImage(image ? image->resizable({0, 36, 0, 179}) : nullptr);
}

void PyxSuCouponCell::setModel(std::shared_ptr<PyxSuCouponModel> model) {
    // Passing null clears the stored model but leaves the labels with their former texts.
    _model = std::move(model);
    if (!_model)
        return;
    _moneyL->setText(Money::showText(_model->coupon_money, Money::kYuan));
    _manL->setText("满" + Money::showText(_model->pay_money, Money::kYuan) + "元可用");
    // A missing game name leaves the brackets empty.
    _showL->setText("适用于《" + _model->gamename.value_or("") + "》");
    _timeL->setText(_model->time.value_or(""));
}

} // namespace sdk
