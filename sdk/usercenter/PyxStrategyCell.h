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

// A guide post: its picture on a card with the title and the date.
class PyxStrategyCell : public host::TableViewCell {
public:
    explicit PyxStrategyCell(std::string reuseIdentifier = {});

    void buildNib();

    void setDic(const JsonValue& dic);
    const JsonValue& dic() const { return _dic; }

    void layoutSubviews() override;

    host::Label& nameL() const { return *_nameL; }
    host::Label& timeL() const { return *_timeL; }
    host::ImageView& picView() const { return *_picView; }

    const char* className() const override { return "PyxStrategyCell"; }

private:
    std::shared_ptr<host::View> _bgView;
    std::shared_ptr<host::Label> _nameL;
    std::shared_ptr<host::Label> _timeL;
    std::shared_ptr<host::ImageView> _picView;
    JsonValue _dic;
};

} // namespace sdk
