/*
 * Fills one row of a currency's log and formats its amount. setDic stores the dictionary and
 * writes the time and remark at once, while the amount waits for setIsGet, which combines the
 * stored "money", the digits and the log's side. A later setDic or setDigits leaves the amount
 * label as it was until setIsGet runs again, so a reused row needs all three calls.
 */
#include "sdk/usercenter/PyxSuBillCell.h"

#include <vector>

#include "sdk/kits/Money.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"

#include "host/device/SystemLog.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

// A dictionary value as the row shows it: texts as they are, numbers in their text form.
std::string billText(const JsonValue& value) {
    return value.textOrNumber().value_or("");
}

// The movement's amount with exactly one sign: its own, or the log's where it has none. An
// amount that is not a plain figure shows nothing.
std::string signedAmount(const JsonValue& money, bool income, Money::Digits digits) {
    const std::optional<DecimalNumber> amount = Money::read(money);
    if (!amount || !Money::fits(*amount, digits)) {
        host::SystemLog::write(
            ("bills: a movement's amount is not a figure of its currency: " + billText(money).substr(0, 40))
                .c_str());
        return std::string();
    }
    // The log's side is the default and the amount's own sign overrides it: on the spending log
    // "5" gets "-" but "+5" gets "+", and -5 gets "-" on both logs.
    char sign = income ? '+' : '-';
    if (amount->isNegative())
        sign = '-';
    else if (money.isText() && !money.text().empty() && money.text()[0] == '+')
        sign = '+';
    else if (money.isText() && !money.text().empty() && money.text()[0] == '-')
        sign = '-';
    // The magnitude carries no sign of its own, so the one chosen above is not doubled.
    return sign + Money::show(amount->magnitude(), digits);
}

} // namespace

PyxSuBillCell::PyxSuBillCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxSuBillCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::white());
    auto ext =
        PayLayouts::label({12, 5, 220, 18}, "", 14, ColorXTExtention::colorWithHexString("#333333"), "extL");
    auto time = PayLayouts::label({12, 24, 220, 16}, "", 11, ColorXTExtention::colorWithHexString("#999999"),
                                  "timeL");
    auto num = PayLayouts::label({232, 0, 99, kRowHeight}, "", 15,
                                 ColorXTExtention::colorWithHexString("#333333"), "numL");
    num->setFont(host::Font::system(15, host::FontWeight::Medium));
    num->setTextAlignment(host::TextAlign::Right);
    auto line = std::make_shared<host::View>(host::Rect(12, kRowHeight - 0.5, 319, 0.5));
    line->setBackgroundColor(host::Color::rgb(240, 240, 240));
    _extL = ext.get();
    _timeL = time.get();
    _numL = num.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{ext, time, num, line})
        contentView().addSubview(view);
}

void PyxSuBillCell::setDic(JsonValue dic) {
    _dic = std::move(dic);
    _timeL->setText(billText(_dic["time"]));
    _extL->setText(billText(_dic["remark"]));
}

void PyxSuBillCell::setIsGet(bool isGet) {
    _isGet = isGet;
    _numL->setText(signedAmount(_dic["money"], isGet, _digits));
    // The colour follows the log and not the sign shown: a negative amount on the income log is
    // still orange.
    _numL->setTextColor(ColorXTExtention::colorWithHexString(isGet ? "#FF6633" : "#333333"));
}

} // namespace sdk
