#pragma once

#include <string>

#include "sdk/kits/JsonValue.h"

#include "host/ui/TableViewCell.h"

namespace sdk {

// A row of the welfare page's VIP table: the level (label tag 10) and the top-up (tag 11);
// the header row has its own colours.
class PyxWelfareVipCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 44.0;
    static constexpr int kLevelTag = 10;
    static constexpr int kTopUpTag = 11;

    explicit PyxWelfareVipCell(std::string reuseIdentifier = {});

    // Builds the nib's views.
    void buildNib();
    void awakeFromNib() {}

    void setDic(const JsonValue& dic);
    const JsonValue& dic() const { return _dic; }
    void setIsFirst(bool isFirst);
    bool isFirst() const { return _isFirst; }

    void layoutSubviews() override;
    const char* className() const override { return "PyxWelfareVipCell"; }

private:
    JsonValue _dic;
    bool _isFirst = false;
};

} // namespace sdk
