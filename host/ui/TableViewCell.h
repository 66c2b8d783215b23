#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/View.h"

namespace host {

// A row of a table view: a content view that fills it, the reuse identifier it was made
// under, a selected look and the height its layout needs for a width (for automatic row
// heights). A tap on the cell (not on a control inside it) selects its row. A reused cell
// keeps whatever its last fill left in it.
class TableViewCell : public View {
public:
    enum class SelectionStyle { None, Default };
    using FittingHeight = std::function<double(TableViewCell&, double width)>;

    explicit TableViewCell(std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return _reuseIdentifier; }
    View& contentView() const { return *_content; }
    SelectionStyle selectionStyle() const { return _selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { _selectionStyle = style; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

    // Without an answer set, the height that sizeThatFits gives for the width.
    void setFittingHeight(FittingHeight answer) { _fittingHeight = std::move(answer); }
    double fittingHeight(double width);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    const char* className() const override { return "TableViewCell"; }

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    std::string _reuseIdentifier;
    std::shared_ptr<View> _content;
    SelectionStyle _selectionStyle = SelectionStyle::Default;
    bool _selected = false;
    FittingHeight _fittingHeight;
    Point _touchStart;
    bool _tapping = false;
};

} // namespace host
