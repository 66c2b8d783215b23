#pragma once

#include <memory>

#include "host/ui/Image.h"
#include "host/ui/View.h"

namespace host {

// Shows an image placed by the content mode; a template image is drawn in the tint.
class ImageView : public View {
public:
    using View::View;

    const std::shared_ptr<Image>& image() const { return _image; }
    void setImage(std::shared_ptr<Image> image);
    Color tintColor() const { return _tint; }
    void setTintColor(Color tint);

    Size intrinsicContentSize() const override;
    const char* className() const override { return "ImageView"; }

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    std::shared_ptr<Image> _image;
    Color _tint = Color::rgb(0, 122, 255);
};

} // namespace host
