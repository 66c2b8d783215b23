/*
 * Lays out one coupon card and fills it from a model, with a background chosen separately by
 * status. The build step creates the views that both setters write to, and the wake step loads the
 * two backgrounds, so both have to run before a row is filled. A reused row needs its model and
 * its status set again, since neither setter touches what the other shows.
 */
#include "sdk/usercenter/PyxSuMyCouponCell.h"

#include <vector>

#include "sdk/core/URLEncode.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/Money.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxSuCouponModel.h"

#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

// Gives null when the image can't be found, so a missing picture leaves the card without a
// background instead of failing here.
std::shared_ptr<host::Image> myCouponBackground(const char* name) {
    auto image = ImagePyxColor::sdkImageNamed(name);
    return image ? image->resizable({0, 226, 0, 18}) : nullptr;
}

} // namespace

PyxSuMyCouponCell::PyxSuMyCouponCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)) {}

void PyxSuMyCouponCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::clear());
    // The card: amount and threshold on the stub, rule, game and expiry beside it.
    auto bg = std::make_shared<host::ImageView>(host::Rect(15, 8, 345, 84));
    bg->setAccessibilityIdentifier("bgPic");
    auto money = PayLayouts::label({15, 20, 110, 36}, "", 28, host::Color::white(), "moneyL");
    money->setFont(host::Font::system(28, host::FontWeight::Bold));
    money->setTextAlignment(host::TextAlign::Center);
    auto man = PayLayouts::label({15, 58, 110, 16}, "", 12, host::Color::white(), "manL");
    man->setTextAlignment(host::TextAlign::Center);
    auto show = PayLayouts::label({140, 18, 210, 20}, "", 15, ColorXTExtention::colorWithHexString("#333333"),
                                  "showL");
    show->setFont(host::Font::system(15, host::FontWeight::Medium));
    auto name = PayLayouts::label({140, 42, 210, 16}, "", 12, ColorXTExtention::colorWithHexString("#666666"),
                                  "nameL");
    auto time = PayLayouts::label({140, 64, 210, 16}, "", 11, ColorXTExtention::colorWithHexString("#999999"),
                                  "timeL");
    // These pointers don't own the views; the content view does, once the loop below has added
    // them. The background goes in first so that the labels are drawn over it.
    _bgPic = bg.get();
    _moneyL = money.get();
    _manL = man.get();
    _showL = show.get();
    _nameL = name.get();
    _timeL = time.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{bg, money, man, show, name, time})
        contentView().addSubview(view);
}

void PyxSuMyCouponCell::awakeFromNib() {
    _image0 = myCouponBackground("pyx_tab_myCouponBg0.png");
    _image1 = myCouponBackground("pyx_tab_myCouponBg1.png");
}

// A null model is stored but leaves the labels as they were, so a reused row would still show its
// previous coupon's text.
void PyxSuMyCouponCell::setModel(std::shared_ptr<PyxSuCouponModel> model) {
    _model = std::move(model);
    if (!_model)
        return;
    // Both amounts are formatted once and shared by three labels: with "20" and "100", the stub
    // reads "¥20" and "满100可用", and the rule reads "满100减20".
    const std::string money = Money::showText(_model->coupon_money, Money::kYuan);
    const std::string pay = Money::showText(_model->pay_money, Money::kYuan);
    _moneyL->setAttributedText(URLEncode::getPriceAttribute("¥" + money, host::Font::system(20)));
    _manL->setText("满" + pay + "可用");
    _showL->setText("满" + pay + "减" + money);
    _nameL->setText(_model->gamename.value_or("") + "可用");
    _timeL->setText(_model->end_time.value_or("") + "到期");
}

void PyxSuMyCouponCell::setStatus(const std::string& status) {
    _status = status;
    // "1" selects the second image and "0" the first. The images are read at this moment, so
    // loading them later would not update the card.
    _bgPic->setImage(JsonValue(status).boolValue() ? _image1 : _image0);
}

} // namespace sdk
