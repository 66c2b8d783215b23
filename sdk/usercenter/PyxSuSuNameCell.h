#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class Button;
class Label;
class View;
} // namespace host

namespace sdk {

class LayoutConstraint;
class PyxSuSubNameModel;

// A row of the sub-account page: the name and last-used badge, and behind the toggle the
// role, level and server. Expanding flips the record's isShow and asks for the row again.
class PyxSuSuNameCell : public host::TableViewCell {
public:
    static constexpr double kCollapsedHeight = 66.0;
    static constexpr double kExpandedHeight = 96.0;

    explicit PyxSuSuNameCell(std::string reuseIdentifier = {});
    ~PyxSuSuNameCell() override;

    void buildNib();
    void awakeFromNib();

    void setModel(std::shared_ptr<PyxSuSubNameModel> model);
    const std::shared_ptr<PyxSuSubNameModel>& model() const { return _model; }
    void setBtnIsShow(bool show);
    void doBtnClick();

    std::size_t indexPath = 0;
    std::function<void(std::size_t row)> doRefreshBlock;

    host::Label* nameL() const { return _nameL; }
    host::Label* lastL() const { return _lastL; }
    host::Label* roleL() const { return _roleL; }
    host::Label* levelL() const { return _levelL; }
    host::Label* serverL() const { return _serverL; }
    host::View* titlesView() const { return _titlesView; }
    host::Button* btn() const { return _btn; }
    LayoutConstraint& btnBottom() const { return *_btnBottom; }

    void layoutSubviews() override;
    const char* className() const override { return "PyxSuSuNameCell"; }

private:
    host::Label* _nameL = nullptr;
    host::Label* _lastL = nullptr;
    host::Label* _roleL = nullptr;
    host::Label* _levelL = nullptr;
    host::Label* _serverL = nullptr;
    host::View* _titlesView = nullptr;
    host::View* _bgView = nullptr;
    host::Button* _btn = nullptr;
    std::unique_ptr<LayoutConstraint> _btnBottom;
    std::shared_ptr<PyxSuSubNameModel> _model;
};

} // namespace sdk
