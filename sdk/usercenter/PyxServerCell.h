#pragma once

#include <memory>
#include <string>

#include "sdk/kits/JsonValue.h"

#include "host/ui/TableViewCell.h"

namespace host {
class ImageView;
class Label;
} // namespace host

namespace sdk {

// A row of the server list: marker, server name, opening day and hour, open or not yet.
class PyxServerCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 44.0;

    explicit PyxServerCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();
    // Tints the marker with the page's accent.
    void awakeFromNib();

    void setDic(const JsonValue& dic);
    const JsonValue& dic() const { return _dic; }

    host::Label* serverL() const { return _serverL; }
    host::Label* timeL() const { return _timeL; }
    host::Label* statusL() const { return _statusL; }
    host::ImageView* pointIcon() const { return _pointIcon; }

    void layoutSubviews() override;
    const char* className() const override { return "PyxServerCell"; }

private:
    host::Label* _serverL = nullptr;
    host::Label* _timeL = nullptr;
    host::Label* _statusL = nullptr;
    host::ImageView* _pointIcon = nullptr;
    JsonValue _dic;
};

} // namespace sdk
