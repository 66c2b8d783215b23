#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/ui/Control.h"
#include "host/ui/Image.h"

namespace host {

class ImageView;
class Label;

// A button: per state a title, a title colour, an image and a background image (a state
// without its own uses the normal one; highlighted and disabled without a title colour
// dim the normal one). Image and title sit side by side, centred, moved by their edge insets.
class Button : public Control {
public:
    Button();
    explicit Button(Rect frame);

    void setTitle(const std::string& title, unsigned state = kControlStateNormal);
    void setTitleColor(Color color, unsigned state = kControlStateNormal);
    void setImage(std::shared_ptr<Image> image, unsigned state = kControlStateNormal);
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = kControlStateNormal);
    std::string titleForState(unsigned state) const;
    std::string currentTitle() const { return titleForState(state()); }

    Label& titleLabel() const { return *_titleLabel; }
    ImageView& imageView() const { return *_imageView; }
    void setTitleEdgeInsets(EdgeInsets insets);
    void setImageEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return _titleInsets; }
    EdgeInsets imageEdgeInsets() const { return _imageInsets; }

    void layoutSubviews() override;
    Size intrinsicContentSize() const override;
    const char* className() const override { return "Button"; }
    std::string displayedText() const override { return currentTitle(); }

protected:
    void stateChanged() override;
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    template <class T> const T* lookup(const std::map<unsigned, T>& table, unsigned state) const;

    std::map<unsigned, std::string> _titles;
    std::map<unsigned, Color> _titleColors;
    std::map<unsigned, std::shared_ptr<Image>> _images;
    std::map<unsigned, std::shared_ptr<Image>> _backgrounds;
    std::shared_ptr<Label> _titleLabel;
    std::shared_ptr<ImageView> _imageView;
    EdgeInsets _titleInsets;
    EdgeInsets _imageInsets;
};

} // namespace host
