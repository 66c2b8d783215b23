/*
 * Turns file names and sprite frames into sprite nodes and hands them to MenuItemSprite, which
 * adds them as children and decides which one is visible. The shorter create overloads fill in
 * empty names and an empty callback and end in the four-argument one, which allocates, initialises
 * and autoreleases. The frame setters later replace one image at a time through the same base
 * class.
 */
#include "2d/MenuItemImage.h"

#include <new>

#include "2d/Sprite.h"

namespace gx {

namespace {

// An empty name does not reach Sprite::create; the null given instead leaves that role without an
// image.
Node* spriteFor(const std::string& file) {
    return file.empty() ? nullptr : Sprite::create(file);
}

Node* spriteFor(SpriteFrame* frame) {
    return frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
}

} // namespace

MenuItemImage* MenuItemImage::create() {
    return create("", "", "", Callback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage) {
    return create(normalImage, selectedImage, "", Callback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage) {
    return create(normalImage, selectedImage, disabledImage, Callback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemImage();
    // The nothrow new gives null when memory runs out, so the pointer is tested before use;
    // deleting that null below does nothing.
    if (item && item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemImage::init() {
    // Same set-up as the factories with three null images, so the setters can supply images later.
    return initWithNormalImage("", "", "", Callback());
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const Callback& callback) {
    return initWithNormalSprite(spriteFor(normalImage), spriteFor(selectedImage), spriteFor(disabledImage),
                                callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    setNormalImage(spriteFor(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(spriteFor(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(spriteFor(frame));
}

} // namespace gx
