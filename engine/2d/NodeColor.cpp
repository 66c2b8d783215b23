// Node: opacity and colour, and their cascade from parents to children.
#include "2d/Node.h"

namespace gx {

namespace {
// Treats by as a fraction of 255 and cuts the remainder off: 128 by 128 gives 16384 / 255.0 =
// 64.25, so 64. A factor of 255 returns the value unchanged, which is why the cascade uses it for
// no parent influence.
std::uint8_t scaled(std::uint8_t value, std::uint8_t by) {
    return static_cast<std::uint8_t>(value * by / 255.0);
}
} // namespace

void Node::setOpacity(std::uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // Starts from the real opacity, not the displayed one, so repeated updates do not fade the
    // node further each time.
    _displayedOpacity = scaled(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled)
        return;
    // Stored before either branch runs, since updateDisplayedOpacity reads the flag to decide
    // whether to go on to the children.
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    std::uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // With 255 each child falls back to its own real opacity, and still cascades to its children
    // if its own flag is set.
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = scaled(_realColor.r, parentColor.r);
    _displayedColor.g = scaled(_realColor.g, parentColor.g);
    _displayedColor.b = scaled(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled)
        return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor() {
    // White leaves all three channels unscaled, for a root or a parent that does not cascade.
    Color3B parentColor(255, 255, 255);
    if (_parent && _parent->isCascadeColorEnabled())
        parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    // Unlike opacity, the node's own displayed colour stays as it is.
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B(255, 255, 255));
}

} // namespace gx
