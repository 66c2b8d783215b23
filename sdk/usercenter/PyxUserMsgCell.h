#pragma once

#include <memory>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class ImageView;
class Label;
class View;
} // namespace host

namespace sdk {

class PyxUserMsgModel;

// A row of the message centre: title, time, text and the unread dot.
class PyxUserMsgCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 82.0;

    explicit PyxUserMsgCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();

    void setModel(std::shared_ptr<PyxUserMsgModel> model);
    // The texts and the line follow the row's width (a landscape screen is wider).
    void layoutSubviews() override;
    const std::shared_ptr<PyxUserMsgModel>& model() const { return _model; }

    host::Label* nameL() const { return _nameL; }
    host::Label* timeL() const { return _timeL; }
    host::Label* showL() const { return _showL; }
    host::View* pointView() const { return _pointView; }

    const char* className() const override { return "PyxUserMsgCell"; }

private:
    host::ImageView* _iconView = nullptr;
    host::Label* _nameL = nullptr;
    host::Label* _timeL = nullptr;
    host::Label* _showL = nullptr;
    host::View* _pointView = nullptr;
    host::View* _line = nullptr;
    std::shared_ptr<PyxUserMsgModel> _model;
};

} // namespace sdk
