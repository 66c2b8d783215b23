#pragma once

#include <functional>
#include <memory>
#include <string>

namespace host {

class Image;

// What a tab bar shows for a controller: a title and an image, with another image while
// selected. Images are drawn as they are unless they are templates (then in the bar's tint).
class TabBarItem {
public:
    const std::string& title() const { return _title; }
    void setTitle(std::string title) {
        _title = std::move(title);
        changed();
    }
    const std::shared_ptr<Image>& image() const { return _image; }
    void setImage(std::shared_ptr<Image> image) {
        _image = std::move(image);
        changed();
    }
    const std::shared_ptr<Image>& selectedImage() const { return _selectedImage; }
    void setSelectedImage(std::shared_ptr<Image> image) {
        _selectedImage = std::move(image);
        changed();
    }
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // For the bar: called after every change.
    void setChangeHandler(std::function<void()> handler) { _changed = std::move(handler); }

private:
    // Through a copy: the bar's handler sets the handlers again.
    void changed() {
        if (const std::function<void()> handler = _changed)
            handler();
    }

    std::string _title;
    std::shared_ptr<Image> _image;
    std::shared_ptr<Image> _selectedImage;
    int _tag = 0;
    std::function<void()> _changed;
};

} // namespace host
