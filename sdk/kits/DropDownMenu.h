#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/ui/Font.h"
#include "host/ui/Image.h"
#include "host/ui/TextLayout.h"
#include "host/ui/View.h"

namespace host {
class Control;
class ImageView;
class Label;
} // namespace host

namespace sdk {

class DropDownMenuDataSource;
class DropDownMenuDelegate;

// A title with an arrow icon; a tap opens the list of options below it (the arrow turns
// over), a tap on an option closes the list, makes that option the title and tells the
// delegate. A tap anywhere else, or on the title again, closes the list with no choice.
// The open list lies in the menu's window, over everything, so it can reach below the
// menu's own frame and still take touches; it goes when the menu closes or dies.
// Identifiers: "dropdown_title", "dropdown_options", "dropdown_option_<i>", "dropdown_cover".
class DropDownMenu : public host::View {
public:
    static constexpr double kAnimationDuration = 0.25;

    explicit DropDownMenu(host::Rect frame);
    ~DropDownMenu() override;

    // Not owned: the page that owns the menu answers for it.
    void setDataSource(DropDownMenuDataSource* source) { _dataSource = source; }
    void setDelegate(DropDownMenuDelegate* delegate) { _delegate = delegate; }

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    // The title's look: font, colour and alignment are set on the label itself.
    host::Label& titleLabel() const { return *_titleLabel; }
    void setTitleEdgeInsets(host::EdgeInsets insets);
    // The arrow at the title's right, turned over while the list is open.
    void setRotateIcon(std::shared_ptr<host::Image> image);
    void setRotateIconSize(host::Size size);
    host::ImageView& rotateIconView() const { return *_icon; }

    // The options' look.
    void setOptionsFont(host::Font font) { _optionsFont = std::move(font); }
    void setOptionsTextColor(host::Color color) { _optionsTextColor = color; }
    void setOptionsBackgroundColor(host::Color color) { _optionsBackground = color; }
    void setOptionsTextAlignment(host::TextAlign alignment) { _optionsAlignment = alignment; }
    void setSeparatorColor(host::Color color) { _separatorColor = color; }
    // The icon space at each option's left.
    void setOptionIconSize(host::Size size) { _optionIconSize = size; }

    bool isOpen() const { return _options != nullptr; }
    // Opens the list (in a window only, and only with options); closes an open one.
    void showDropDown();
    void hideDropDown();
    // The open list, or null.
    host::View* optionsView() const { return _options.get(); }

    void layoutSubviews() override;
    const char* className() const override { return "DropDownMenu"; }
    std::string displayedText() const override { return _title; }

private:
    void choose(std::size_t index);
    void turnIcon(bool open);

    DropDownMenuDataSource* _dataSource = nullptr;
    DropDownMenuDelegate* _delegate = nullptr;
    std::string _title;
    std::shared_ptr<host::Control> _titleArea;
    std::shared_ptr<host::Label> _titleLabel;
    std::shared_ptr<host::ImageView> _icon;
    host::EdgeInsets _titleInsets;
    host::Size _iconSize{15, 15};
    host::Font _optionsFont = host::Font::system(12);
    host::Color _optionsTextColor = host::Color::black();
    host::Color _optionsBackground = host::Color::white();
    host::TextAlign _optionsAlignment = host::TextAlign::Center;
    host::Color _separatorColor = host::Color::rgb(240, 240, 240);
    host::Size _optionIconSize{0, 0};
    std::shared_ptr<host::View> _cover;
    std::shared_ptr<host::View> _options;
};

} // namespace sdk
