#pragma once

#include <memory>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class ImageView;
class Label;
} // namespace host

namespace sdk {

class PyxSuOrderModel;

// A row of the booking pages: the game's icon, name, a line of perk, size and players,
// up to three perk tags (view tags 10, 11, 12) and the discount badge.
class PyxSuOrderCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 90.0;
    static constexpr int kFirstTag = 10;

    explicit PyxSuOrderCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();

    void setModel(std::shared_ptr<PyxSuOrderModel> model);
    const std::shared_ptr<PyxSuOrderModel>& model() const { return _model; }

    host::ImageView* iconView() const { return _iconView.get(); }
    host::Label* nameL() const { return _nameL; }
    host::Label* showL() const { return _showL; }
    host::Label* tagL() const { return _tagL; }
    // The perk tag label of view tag 10 + i.
    host::Label* perkLabel(int i);

    const char* className() const override { return "PyxSuOrderCell"; }

private:
    std::shared_ptr<host::ImageView> _iconView;
    host::Label* _nameL = nullptr;
    host::Label* _showL = nullptr;
    host::Label* _tagL = nullptr;
    std::shared_ptr<PyxSuOrderModel> _model;
};

} // namespace sdk
