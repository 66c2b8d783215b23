#pragma once

#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/kits/Money.h"

#include "host/ui/TableViewCell.h"

namespace host {
class Label;
}

namespace sdk {

// A row of the bills page: the movement's time, its remark and its amount in the currency's
// digits with one sign: its own, or "+" on the income log and "-" on the spending log.
class PyxSuBillCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 45.0;

    explicit PyxSuBillCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();

    // The row's dictionary: set it before isGet, which reads its "money".
    void setDic(JsonValue dic);
    const JsonValue& dic() const { return _dic; }
    // The currency's digits: set before isGet.
    void setDigits(Money::Digits digits) { _digits = digits; }
    void setIsGet(bool isGet);
    bool isGet() const { return _isGet; }

    host::Label* timeL() const { return _timeL; }
    host::Label* numL() const { return _numL; }
    host::Label* extL() const { return _extL; }

    const char* className() const override { return "PyxSuBillCell"; }

private:
    host::Label* _timeL = nullptr;
    host::Label* _numL = nullptr;
    host::Label* _extL = nullptr;
    JsonValue _dic;
    bool _isGet = false;
    Money::Digits _digits = Money::kYuanFixed;
};

} // namespace sdk
