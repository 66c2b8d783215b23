#pragma once

#include <memory>
#include <string>

#include "sdk/kits/JsonValue.h"

#include "host/ui/TableViewCell.h"

namespace host {
class ImageView;
class Label;
class View;
} // namespace host

namespace sdk {

// A row of the activities page: a card with the post's tag, title, date and picture.
class PyxActivityCell : public host::TableViewCell {
public:
    static constexpr double kCardHeight = 236.0;

    explicit PyxActivityCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib() {}

    // Fills the row from an activity record.
    void setDic(const JsonValue& dic);
    const JsonValue& dic() const { return _dic; }

    host::View* bgView() const { return _bgView; }
    host::Label* nameL() const { return _nameL; }
    host::Label* tagL() const { return _tagL; }
    host::Label* timeL() const { return _timeL; }
    host::ImageView* picView() const { return _picView.get(); }

    void layoutSubviews() override;
    const char* className() const override { return "PyxActivityCell"; }

private:
    host::View* _bgView = nullptr;
    host::Label* _nameL = nullptr;
    host::Label* _tagL = nullptr;
    host::Label* _timeL = nullptr;
    std::shared_ptr<host::ImageView> _picView;
    JsonValue _dic;
};

} // namespace sdk
