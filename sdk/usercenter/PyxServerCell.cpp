/*
 * Shows one server record as a row with a dot, a name, a time and a status badge. `buildNib`
 * creates the views and sets the outlets that `awakeFromNib`, `layoutSubviews` and `setDic` use
 * without a null check, so it has to run before them. `setDic` may then be called again for each
 * record the cell is reused for.
 */
#include "sdk/usercenter/PyxServerCell.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"

#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

constexpr double kStatusWidth = 60.0;

} // namespace

PyxServerCell::PyxServerCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxServerCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::clear());
    auto point = std::make_shared<host::ImageView>(host::Rect(20, 18, 8, 8));
    // A round dot; its colour comes from the tint.
    point->setImage(ImagePyxColor::imageWithColor(host::Color::black()));
    // Half the side of 8, which with clipping turns the square image into a circle; the badge's 11
    // is likewise half of its height of 22.
    point->layer().setCornerRadius(4);
    point->setClipsToBounds(true);
    point->setAccessibilityIdentifier("pointIcon");
    auto server = PayLayouts::label({38, 11, 130, 22}, "", 14,
                                    ColorXTExtention::colorWithHexString("#333333"), "serverL");
    auto time = PayLayouts::label({170, 11, 110, 22}, "", 13, ColorXTExtention::colorWithHexString("#666666"),
                                  "timeL");
    auto status = PayLayouts::label({295, 11, kStatusWidth, 22}, "", 12, host::Color::white(), "statusL");
    status->setTextAlignment(host::TextAlign::Center);
    status->layer().setCornerRadius(11);
    status->setClipsToBounds(true);
    // Plain pointers that own nothing: the views live on as subviews of `contentView()`.
    _pointIcon = point.get();
    _serverL = server.get();
    _timeL = time.get();
    _statusL = status.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{point, server, time, status})
        contentView().addSubview(view);
}

void PyxServerCell::awakeFromNib() {
    // Template mode draws the image's shape in the tint colour; otherwise the dot would stay
    // black.
    if (auto image = _pointIcon->image())
        _pointIcon->setImage(image->withRenderingMode(host::Image::RenderingMode::Template));
    _pointIcon->setTintColor(ColorXTExtention::colorWithHexString("#6137E7"));
}

// Anchors the badge and the time to the right edge. At width 375 the badge starts at 295 and the
// time at 175, ending 10 short of the badge.
void PyxServerCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    const double width = bounds().width;
    _statusL->setFrame({width - 20 - kStatusWidth, 11, kStatusWidth, 22});
    _timeL->setFrame({width - 20 - kStatusWidth - 120, 11, 110, 22});
}

void PyxServerCell::setDic(const JsonValue& dic) {
    _dic = dic;
    _serverL->setText(dic["servername"].textOrNumber().value_or(""));
    _timeL->setText(dic["day"].textOrNumber().value_or("") + " " + dic["hour"].textOrNumber().value_or(""));
    // Both branches set text and colour, so a reused cell keeps nothing of its previous row.
    if (dic["status"].boolValue()) {
        _statusL->setText("已开服");
        _statusL->setBackgroundColor(host::Color::grey(2.0 / 3.0));
    } else {
        _statusL->setText("未开服");
        _statusL->setBackgroundColor(ColorXTExtention::colorWithHexString("#6137E7"));
    }
}

} // namespace sdk
