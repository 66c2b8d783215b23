/*
 * Shows one title, colour, image and background out of per-state tables, through a label and an
 * image view it owns as subviews. The setters store a value and call stateChanged, which picks the
 * entries for the current state, pushes them into the subviews and asks for layout. The background
 * is not a subview: drawContent looks it up each time it draws.
 */
#include "host/ui/Button.h"

#include "host/ui/ChangeCounter.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace host {

Button::Button() : _titleLabel(std::make_shared<Label>()), _imageView(std::make_shared<ImageView>()) {
    _titleLabel->setFont(Font::system(15.0));
    _titleLabel->setTextAlignment(TextAlign::Center);
    // The subviews take no touches themselves, so that a tap on the title or image goes to the
    // button.
    _titleLabel->setUserInteractionEnabled(false);
    _imageView->setUserInteractionEnabled(false);
    _imageView->setContentMode(ContentMode::Center);
    addSubview(_imageView);
    addSubview(_titleLabel);
    // stateChanged dereferences the colour lookup without a check, so a Normal entry must always
    // exist.
    _titleColors[kControlStateNormal] = Color::white();
}

Button::Button(Rect frame) : Button() {
    setFrame(frame);
}

template <class T> const T* Button::lookup(const std::map<unsigned, T>& table, unsigned state) const {
    auto it = table.find(state);
    // The exact combination comes first, then Selected, then Normal. Highlighted and selected (5)
    // without an entry of its own thus uses the entry for 4 before that for 0.
    if (it == table.end() && (state & kControlStateSelected))
        it = table.find(kControlStateSelected);
    if (it == table.end())
        it = table.find(kControlStateNormal);
    return it == table.end() ? nullptr : &it->second;
}

void Button::setTitle(const std::string& title, unsigned state) {
    _titles[state] = title;
    stateChanged();
}

void Button::setTitleColor(Color color, unsigned state) {
    _titleColors[state] = color;
    stateChanged();
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    _images[state] = std::move(image);
    stateChanged();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    _backgrounds[state] = std::move(image);
    stateChanged();
}

std::string Button::titleForState(unsigned state) const {
    const std::string* title = lookup(_titles, state);
    return title ? *title : std::string();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    _titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    _imageInsets = insets;
    setNeedsLayout();
}

void Button::stateChanged() {
    unsigned s = state();
    _titleLabel->setText(titleForState(s));
    auto own = _titleColors.find(s);
    Color color = *lookup(_titleColors, s);
    // Dimming applies only to a borrowed colour. Opaque white becomes alpha 0.35 when disabled,
    // even if also highlighted, and 0.5 when only highlighted.
    if (own == _titleColors.end() && (s & (kControlStateHighlighted | kControlStateDisabled)))
        color = color.withAlpha(color.a * ((s & kControlStateDisabled) ? 0.35 : 0.5));
    _titleLabel->setTextColor(color);
    const std::shared_ptr<Image>* image = lookup(_images, s);
    _imageView->setImage(image ? *image : nullptr);
    // A highlighted button without an image for that exact state shows the borrowed one at half
    // strength.
    _imageView->setAlpha(
        (s & kControlStateHighlighted) && _images.find(s) == _images.end() && image && *image ? 0.5 : 1.0);
    setNeedsLayout();
}

Size Button::intrinsicContentSize() const {
    Size t = _titleLabel->intrinsicContentSize();
    Size i = _imageView->image() ? _imageView->image()->size() : Size{0, 0};
    // The 12 points leave a margin of 6 on each side of the centred content.
    return {t.width + i.width + 12.0, std::max(t.height, i.height) + 12.0};
}

void Button::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    Size t = _titleLabel->intrinsicContentSize();
    Size i = _imageView->image() ? _imageView->image()->size() : Size{0, 0};
    double total = t.width + i.width;
    // In a button 100 wide, an image of 20 and a title of 40 start at 20 and 40.
    double x = b.midX() - total / 2;
    // Centred content moves by half the difference of opposite insets, as the phone's does.
    auto place = [](View& view, Rect r, const EdgeInsets& e) {
        // A left inset of 10 with right 0 moves the view 5 to the right; its size stays.
        view.setFrame(Rect(r.x + (e.left - e.right) / 2, r.y + (e.top - e.bottom) / 2, r.width, r.height));
    };
    place(*_imageView, Rect(x, b.midY() - i.height / 2, i.width, i.height), _imageInsets);
    place(*_titleLabel, Rect(x + i.width, b.midY() - t.height / 2, t.width, t.height), _titleInsets);
}

void Button::drawContent(cairo_t* cr, const Rect& bounds) const {
    // A state may hold a null image, so both the entry and the pointer are checked.
    if (const std::shared_ptr<Image>* background = lookup(_backgrounds, state()))
        if (*background)
            (*background)->draw(cr, bounds);
}

} // namespace host
