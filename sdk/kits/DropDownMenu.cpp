#include "sdk/kits/DropDownMenu.h"

#include <cmath>

#include "sdk/kits/DropDownMenuDelegate.h"

#include "host/app/MainQueue.h"
#include "host/ui/Control.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/Window.h"

namespace sdk {

DropDownMenu::DropDownMenu(host::Rect frame) : View(frame) {
    _titleArea = std::make_shared<host::Control>(host::Rect(0, 0, frame.width, frame.height));
    _titleArea->setAccessibilityIdentifier("dropdown_title");
    _titleLabel = std::make_shared<host::Label>();
    _titleLabel->setUserInteractionEnabled(false);
    _icon = std::make_shared<host::ImageView>();
    _icon->setUserInteractionEnabled(false);
    _icon->setContentMode(host::ContentMode::ScaleAspectFit);
    _titleArea->addSubview(_titleLabel);
    _titleArea->addSubview(_icon);
    addSubview(_titleArea);
    // The action holds the menu weakly: the menu owns the control.
    _titleArea->addTarget(host::kControlEventTouchUpInside, [this](host::Control&) {
        if (isOpen())
            hideDropDown();
        else
            showDropDown();
    });
}

DropDownMenu::~DropDownMenu() {
    // The open list lives in the window, not under the menu: it must not outlive it.
    if (_cover)
        _cover->removeFromSuperview();
    if (_options)
        _options->removeFromSuperview();
}

void DropDownMenu::setTitle(const std::string& title) {
    _title = title;
    _titleLabel->setText(title);
}

void DropDownMenu::setTitleEdgeInsets(host::EdgeInsets insets) {
    _titleInsets = insets;
    setNeedsLayout();
}

void DropDownMenu::setRotateIcon(std::shared_ptr<host::Image> image) {
    _icon->setImage(std::move(image));
}

void DropDownMenu::setRotateIconSize(host::Size size) {
    _iconSize = size;
    setNeedsLayout();
}

void DropDownMenu::layoutSubviews() {
    View::layoutSubviews();
    const host::Rect b = bounds();
    _titleArea->setFrame(b);
    // The arrow keeps its turn while the frame changes: place it by centre and bounds.
    _icon->setBounds({0, 0, _iconSize.width, _iconSize.height});
    _icon->setCenter({b.width - 5 - _iconSize.width / 2, b.height / 2});
    const double right = b.width - 5 - _iconSize.width - 2;
    _titleLabel->setFrame({_titleInsets.left, _titleInsets.top,
                           std::max(0.0, right - _titleInsets.left - _titleInsets.right),
                           std::max(0.0, b.height - _titleInsets.top - _titleInsets.bottom)});
}

void DropDownMenu::turnIcon(bool open) {
    host::ImageView* icon = _icon.get();
    View::animate(kAnimationDuration, [icon, open] {
        // Just short of a half turn one way and back, so the path is never ambiguous.
        icon->setTransform(open ? host::AffineTransform::rotation(M_PI - 1e-3) : host::AffineTransform());
    });
}

void DropDownMenu::showDropDown() {
    if (isOpen()) {
        hideDropDown();
        return;
    }
    host::Window* host = window();
    if (!host || !_dataSource)
        return;
    const std::size_t count = _dataSource->numberOfOptions(*this);
    if (count == 0)
        return;

    // Where the menu is now, not where the last drawn frame had it.
    host->layoutIfNeeded();
    const host::Rect b = bounds();
    const host::Point origin = convertTo({0, b.height}, host);
    const host::Rect area = host->bounds();
    _cover = std::make_shared<host::Control>(area);
    _cover->setAccessibilityIdentifier("dropdown_cover");
    // The cover and the list live in the window, not under the menu: a tap being delivered may
    // outlive the menu, so their targets reach it weakly.
    const std::weak_ptr<View> menu = weak_from_this();
    static_cast<host::Control&>(*_cover).addTarget(host::kControlEventTouchUpInside, [menu](host::Control&) {
        if (auto held = std::static_pointer_cast<DropDownMenu>(menu.lock()))
            held->hideDropDown();
    });

    _options = std::make_shared<View>();
    _options->setAccessibilityIdentifier("dropdown_options");
    _options->setBackgroundColor(_optionsBackground);
    _options->setClipsToBounds(true);
    // Edged in the separator colour, so a list over a card of its own colour still stands apart.
    _options->layer().setBorderWidth(0.5);
    _options->layer().setBorderColor(_separatorColor);
    double y = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double height = _dataSource->heightForOption(*this, i);
        auto row = std::make_shared<host::Control>(host::Rect(0, y, b.width, height));
        row->setAccessibilityIdentifier("dropdown_option_" + std::to_string(i));
        row->setTag(static_cast<int>(i));
        auto icon = std::make_shared<host::ImageView>(host::Rect(
            10, (height - _optionIconSize.height) / 2, _optionIconSize.width, _optionIconSize.height));
        icon->setUserInteractionEnabled(false);
        const double textLeft = 10 + _optionIconSize.width;
        auto label = std::make_shared<host::Label>(
            host::Rect(textLeft, 0, std::max(0.0, b.width - textLeft - 10), height));
        label->setUserInteractionEnabled(false);
        label->setFont(_optionsFont);
        label->setTextColor(_optionsTextColor);
        label->setTextAlignment(_optionsAlignment);
        label->setText(_dataSource->titleForOption(*this, i));
        row->addSubview(icon);
        row->addSubview(label);
        row->addTarget(host::kControlEventTouchUpInside, [menu, i](host::Control&) {
            if (auto held = std::static_pointer_cast<DropDownMenu>(menu.lock()))
                held->choose(i);
        });
        _options->addSubview(row);
        y += height;
        if (i + 1 < count) {
            // A hairline between two options, at the foot of the upper one; it takes no touches.
            auto line = std::make_shared<View>(host::Rect(0, y - 0.5, b.width, 0.5));
            line->setBackgroundColor(_separatorColor);
            line->setUserInteractionEnabled(false);
            _options->addSubview(line);
        }
    }
    _options->setFrame({origin.x, origin.y, b.width, y});
    host->addSubview(_cover);
    host->addSubview(_options);
    _options->setAlpha(0);
    View* options = _options.get();
    View::animate(kAnimationDuration, [options] { options->setAlpha(1); });
    turnIcon(true);
}

void DropDownMenu::hideDropDown() {
    if (!isOpen())
        return;
    _cover->removeFromSuperview();
    _options->removeFromSuperview();
    // A tap on an option or the cover closes the list from inside that view's own action:
    // the views die on the next turn of the main queue, not under their caller.
    host::MainQueue::main().async([cover = std::move(_cover), options = std::move(_options)] {});
    _cover.reset();
    _options.reset();
    turnIcon(false);
}

void DropDownMenu::choose(std::size_t index) {
    std::string chosen = _dataSource ? _dataSource->titleForOption(*this, index) : std::string();
    hideDropDown();
    setTitle(chosen);
    if (_delegate)
        _delegate->didSelectOption(*this, index);
}

} // namespace sdk
