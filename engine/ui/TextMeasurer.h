#pragma once

#include <string>

namespace gx {

class Node;

namespace ui {

// What the rich text's wrap search needs of one text piece: the width of a trial text in
// the piece's style, and the node that shows the text measured last. The rich text's own
// lays out a label; tests give a fixed advance per character.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Makes `text` the piece's text and answers its width.
    virtual float measure(const std::string& text) = 0;
    // The node showing the last text measured; null when there is none.
    virtual Node* node() = 0;
};

} // namespace ui
} // namespace gx
