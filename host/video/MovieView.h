#pragma once

#include <memory>

#include "host/ui/View.h"

namespace host {

class Image;

// The view a movie player shows its pictures in: the current picture fitted into the
// bounds keeping its proportions, or stretched to fill them; in full screen it covers its
// superview (the game view) whatever its own frame.
class MovieView : public View {
public:
    void setPicture(std::shared_ptr<Image> picture);
    const std::shared_ptr<Image>& picture() const { return _picture; }
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return _fullscreen; }

    const char* className() const override { return "MovieView"; }

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    std::shared_ptr<Image> _picture;
    bool _fullscreen = false;
};

} // namespace host
