// RichText: formatting, the wrap search and the row layout.
#include "ui/RichText.h"

#include <algorithm>
#include <cmath>

#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/StringUtils.h"
#include "io/FileUtils.h"
#include "ui/ListenerComponent.h"
#include "ui/RichElementCustomNode.h"
#include "ui/RichElementImage.h"
#include "ui/RichElementNewLine.h"
#include "ui/RichElementText.h"
#include "ui/TextMeasurer.h"

namespace gx {
namespace ui {

namespace {

// A label in a text element's style; a font file that gives no label falls back to the
// system font of that name, so every piece has a node.
class LabelMeasurer : public TextMeasurer {
public:
    // Styling happens once here, so the search can measure many trial strings and each width
    // already includes the font, size and effects the shown piece will have.
    LabelMeasurer(RichElementText* element, bool fileExists) {
        const std::string& font = element->getFontName();
        const float size = element->getFontSize();
        if (fileExists)
            _label.reset(
                Label::createWithTTF("", font, size, Size(), TextHAlignment::LEFT, TextVAlignment::TOP));
        if (!_label)
            _label.reset(Label::createWithSystemFont("", font, size, Size(), TextHAlignment::LEFT,
                                                     TextVAlignment::TOP));
        const std::uint32_t flags = element->getFlags();
        if (flags & RichElementText::ITALICS_FLAG)
            _label->enableItalics();
        if (flags & RichElementText::BOLD_FLAG)
            _label->enableBold();
        if (flags & RichElementText::UNDERLINE_FLAG)
            _label->enableUnderline();
        if (flags & RichElementText::STRIKETHROUGH_FLAG)
            _label->enableStrikethrough();
        if (flags & RichElementText::OUTLINE_FLAG) {
            const Color3B& c = element->getOutlineColor();
            _label->enableOutline(Color4B(c.r, c.g, c.b, 255), element->getOutlineSize());
        }
        if (flags & RichElementText::SHADOW_FLAG) {
            const Color3B& c = element->getShadowColor();
            _label->enableShadow(Color4B(c.r, c.g, c.b, 255), element->getShadowOffset(),
                                 element->getShadowBlurRadius());
        }
        if (flags & RichElementText::GLOW_FLAG) {
            const Color3B& c = element->getGlowColor();
            _label->enableGlow(Color4B(c.r, c.g, c.b, 255));
        }
        // Colour and opacity have to be set here because placeText never sets them on a piece; the
        // ignore-size branch of formatText sets them again on its renderers.
        _label->setColor(element->getColor());
        _label->setOpacity(element->getOpacity());
    }

    // The text stays on the label after measuring, so the node shows whichever string was measured
    // last. A caller must measure the final string last before it shows the node.
    float measure(const std::string& text) override {
        _label->setString(text);
        return _label->getContentSize().width;
    }
    Node* node() override { return _label.get(); }

private:
    RefPtr<Label> _label;
};

// The text cut at line feeds the way a line reader cuts it.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Each entry is one whole UTF-8 character, so a cut between entries never splits a multi-byte
// sequence, and indices and counts in the wrap search are characters, not bytes.
std::vector<std::string> charactersOf(const std::string& text) {
    const StringUtils::StringUTF8 utf8(text);
    std::vector<std::string> chars;
    chars.reserve(utf8.length());
    for (std::size_t i = 0; i < utf8.length(); ++i)
        chars.push_back(utf8.getAsCharSequence(i, 1));
    return chars;
}

// The first `count` of the characters from `chars` on, as one string.
std::string prefixOf(const std::string* chars, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += chars[i];
    return text;
}

// Only single-byte ASCII letters and digits hold a word together. Spaces, punctuation and every
// multi-byte character count as break characters, so a run of ideographs can wrap between any two
// of them.
bool isWordCharacter(const std::string& c) {
    if (c.size() != 1)
        return false;
    const char ch = c[0];
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool isSkippedSpace(const std::string& c) {
    return c.size() == 1 &&
           (c[0] == ' ' || c[0] == '\t' || c[0] == '\n' || c[0] == '\v' || c[0] == '\f' || c[0] == '\r');
}

// The first break character at or after i + 1; the count when there is none.
std::size_t nextBreak(const std::string* chars, std::size_t count, std::size_t i) {
    // Starting at i + 1 makes repeated calls advance until they reach the count. For "ab cd", i =
    // 0 gives 2 (the space), and i = 2 gives 5, the count.
    for (std::size_t j = i + 1; j < count; ++j) {
        if (!isWordCharacter(chars[j]))
            return j;
    }
    return count;
}

// Rests of up to this many characters are measured whole. A longer one is measured a window
// at a time, from twice the last row (kFirstWindow for the first) and doubling until it
// overflows the row: measuring the whole rest for every row made wrapping quadratic.
constexpr std::size_t kWholeRest = 256;
constexpr std::size_t kFirstWindow = 64;

// A proportional estimate, clamped: widths may be negative or odd after an overflowing
// node, and a font size of 0 gives no estimate at all.
std::size_t estimateCount(float left, float width, float fontSize, std::size_t count) {
    // With 100 left and 80 characters measuring 400, the estimate is 100 / 400 * 80 = 20. When the
    // measured width is not positive, the font size stands for one character's width: 100 left at
    // size 20 gives 5.
    double estimate = 0.0;
    if (width > 0.0f)
        estimate = double(left) / double(width) * double(count);
    else if (fontSize > 0.0f)
        estimate = double(left) / double(fontSize);
    // Written as a negation so that NaN ends here too, along with zero and negative values.
    // Converting NaN or a negative number to an unsigned integer would be undefined.
    if (!(estimate > 0.0))
        return 0;
    // Clamping before the cast also handles infinity and values too large for the integer type,
    // and keeps the result a valid prefix length for the search.
    if (estimate >= double(count))
        return count;
    return static_cast<std::size_t>(estimate);
}

} // namespace

// Being virtual, this is the one place where the kind of text renderer is chosen; the wrap search
// sees only measure() and node().
std::unique_ptr<TextMeasurer> RichText::createTextMeasurer(RichElementText* element, bool fileExists) {
    return std::unique_ptr<TextMeasurer>(new LabelMeasurer(element, fileExists));
}

void RichText::appendTextPiece(Node* node, RichElementText* element) {
    // Only pieces that are shown listen: a trial label never does.
    if (element->getFlags() & RichElementText::URL_FLAG)
        ListenerComponent::create(node, element->getUrl(), [this](const std::string& url) { openUrl(url); });
    appendNode(node);
}

// Elements are placed into rows first, and only layoutRows gives nodes a position and a parent,
// because a row's height and total width are known only once it is complete.
void RichText::formatText() {
    if (!_formatTextDirty)
        return;
    // The old renderers are detached before anything is placed. A custom node is the same object
    // in each format, and layoutRows adds only nodes without a parent.
    removeAllProtectedChildrenWithCleanup(true);
    _elementRenders.clear();
    // The answers last for one format only, so a font file that appears later is noticed at the
    // next one.
    _fontFilesFound.clear();
    // appendNode writes to the last row, so one must exist before the first element is placed.
    startNewLine();
    if (!_ignoreSize) {
        for (ssize_t i = 0; i < _richElements.size(); ++i) {
            RichElement* element = _richElements.at(i);
            switch (element->getType()) {
            case RichElement::Type::TEXT:
                placeText(static_cast<RichElementText*>(element));
                break;
            case RichElement::Type::IMAGE:
                placeImage(static_cast<RichElementImage*>(element));
                break;
            case RichElement::Type::CUSTOM:
                placeNode(static_cast<RichElementCustomNode*>(element)->getCustomNode());
                break;
            case RichElement::Type::NEWLINE:
                // A single new line only ends the row. One that directly follows another puts a
                // zero-width blank node of its own height on the empty row: text, new line, new
                // line, text gives three rows, the middle one blank.
                if (i > 0 && _richElements.at(i - 1)->equalType(RichElement::Type::NEWLINE)) {
                    RefPtr<Node> blank(Node::create());
                    blank->setContentSize(
                        Size(0.0f, float(static_cast<RichElementNewLine*>(element)->getHeight())));
                    appendNode(blank.get());
                }
                startNewLine();
                break;
            }
        }
    } else {
        for (ssize_t i = 0; i < _richElements.size(); ++i) {
            RichElement* element = _richElements.at(i);
            Node* renderer = nullptr;
            // Declared outside the switch so that the measurer, which holds the label, lives until
            // the node has been appended below.
            std::unique_ptr<TextMeasurer> measurer;
            switch (element->getType()) {
            case RichElement::Type::TEXT: {
                auto* text = static_cast<RichElementText*>(element);
                measurer = createTextMeasurer(text, fontFileExists(text->getFontName()));
                // Called for its effect of setting the label's text; the width is not needed
                // because nothing wraps in this mode.
                measurer->measure(text->getText());
                renderer = measurer->node();
                if (renderer && (text->getFlags() & RichElementText::URL_FLAG))
                    ListenerComponent::create(renderer, text->getUrl(),
                                              [this](const std::string& url) { openUrl(url); });
                break;
            }
            case RichElement::Type::IMAGE: {
                auto* image = static_cast<RichElementImage*>(element);
                Sprite* sprite = image->getTextureType() == 1
                                     ? Sprite::createWithSpriteFrameName(image->getFilePath())
                                     : Sprite::create(image->getFilePath());
                if (sprite && (image->getWidth() != -1 || image->getHeight() != -1)) {
                    const Size size = sprite->getContentSize();
                    const float scaleX = image->getWidth() != -1 ? image->getWidth() / size.width : 1.0f;
                    const float scaleY = image->getHeight() != -1 ? image->getHeight() / size.height : 1.0f;
                    sprite->setContentSize(Size(size.width * scaleX, size.height * scaleY));
                    sprite->setScale(1.0f, 1.0f);
                    ListenerComponent::create(sprite, image->getUrl(),
                                              [this](const std::string& url) { openUrl(url); });
                }
                renderer = sprite;
                break;
            }
            case RichElement::Type::CUSTOM:
                renderer = static_cast<RichElementCustomNode*>(element)->getCustomNode();
                break;
            case RichElement::Type::NEWLINE:
                if (i > 0 && _richElements.at(i - 1)->equalType(RichElement::Type::NEWLINE)) {
                    RefPtr<Node> blank(Node::create());
                    blank->setContentSize(
                        Size(0.0f, float(static_cast<RichElementNewLine*>(element)->getHeight())));
                    appendNode(blank.get());
                }
                startNewLine();
                break;
            }
            // Nothing is appended for a new line, an image that gave no sprite or a custom element
            // without a node.
            if (renderer) {
                renderer->setColor(element->getColor());
                renderer->setOpacity(element->getOpacity());
                appendNode(renderer);
            }
        }
    }
    layoutRows();
    _formatTextDirty = false;
}

// The space left is copied straight from the custom width, and keptCount relies on that exact
// value to recognise an untouched row.
void RichText::startNewLine() {
    _leftSpaceWidth = _customSize.width;
    _elementRenders.emplace_back();
}

// The space left is not touched here; the code that places a node in a fixed width has to account
// for it.
void RichText::appendNode(Node* node) {
    _elementRenders.back().pushBack(node);
}

bool RichText::fontFileExists(const std::string& font) {
    const auto found = _fontFilesFound.find(font);
    if (found != _fontFilesFound.end())
        return found->second;
    const bool exists = FileUtils::getInstance()->isFileExist(font);
    _fontFilesFound.emplace(font, exists);
    return exists;
}

// The first line continues on the row the previous element left open; later lines and wrapped
// pieces each start a row. The space left after the last piece is what the next element gets.
void RichText::placeText(RichElementText* element) {
    const bool fileExists = fontFileExists(element->getFontName());
    const int wrapMode = getWrapMode();
    const std::vector<std::string> segments = splitLines(element->getText());
    // A measurer whose label was not shown serves the next piece: a label costs far more to
    // make than to lay out again.
    std::unique_ptr<TextMeasurer> measurer;
    // Made on first need and kept through trials that show nothing, so text that finds no room on
    // the current row can reuse the same label on the next.
    auto freeMeasurer = [&]() -> TextMeasurer& {
        if (!measurer)
            measurer = createTextMeasurer(element, fileExists);
        return *measurer;
    };
    // The node is appended before the measurer is dropped. Dropping it is required: measuring the
    // next piece with the same label would change the text already shown.
    auto showPiece = [&] {
        appendTextPiece(measurer->node(), element);
        measurer.reset();
    };
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (s > 0)
            startNewLine();
        const std::string& segment = segments[s];
        if (segment.empty())
            continue;
        const std::vector<std::string> chars = charactersOf(segment);
        if (chars.empty()) {
            // Not UTF-8: there is nothing to break it at.
            const float width = freeMeasurer().measure(segment);
            if (width > 0.0f && width <= _leftSpaceWidth) {
                showPiece();
                _leftSpaceWidth -= width;
            }
            continue;
        }
        std::size_t first = 0;    // the first character not placed yet
        std::size_t lastKept = 0; // the characters the last row kept
        // A pass may place nothing when the row is already partly filled. The next pass then
        // starts a fresh row, where keptCount returns at least 1, so the loop ends.
        for (int piece = 0; first < chars.size(); ++piece) {
            if (piece > 0)
                startNewLine();
            const std::string* rest = chars.data() + first;
            const std::size_t count = chars.size() - first;
            // The window: the whole rest when it is short; otherwise a prefix long enough to
            // overflow the row, which the whole rest then overflows too.
            std::size_t window = count <= kWholeRest ? count : std::max(kFirstWindow, 2 * lastKept);
            float width = 0.0f;
            for (;;) {
                window = std::min(window, count);
                width = freeMeasurer().measure(prefixOf(rest, window));
                // The negated comparison also stops on NaN. For a rest of 1000 characters after a
                // row of 40, the window is 80, then 160 if 80 still fit, and so on up to 1000.
                if (window == count || !(width <= _leftSpaceWidth))
                    break;
                window *= 2;
            }
            // The label already holds the whole rest from the last measurement, so it can be shown
            // as it is, and the remaining space goes to the next element.
            if (window == count && width > 0.0f && width <= _leftSpaceWidth) {
                showPiece();
                _leftSpaceWidth -= width;
                break;
            }
            // The width belongs to the window, so the window, not the whole rest, is the count
            // that goes with it: 200 left and 80 characters measuring 400 estimate 40.
            const std::size_t estimate =
                estimateCount(_leftSpaceWidth, width, element->getFontSize(), window);
            const std::size_t kept = keptCount(rest, count, estimate, *measurer, wrapMode);
            if (kept >= 1) {
                // keptCount leaves its last trial string on the label, which may be longer or
                // shorter than the answer, so the kept text is set again before showing.
                measurer->measure(prefixOf(rest, kept));
                showPiece();
            }
            lastKept = kept;
            std::size_t next = kept;
            // White space at the break is dropped so that the next row does not begin with it. If
            // "ab" of "ab cd" is kept, the space is skipped and the next row starts at "c".
            while (next < count && isSkippedSpace(rest[next]))
                ++next;
            first += next;
        }
    }
}

// The estimate only picks where the search begins; measured widths decide the result. It must not
// exceed the count. A return of 0 means nothing fits on this partly filled row and the caller
// should try a fresh one.
std::size_t RichText::keptCount(const std::string* chars, std::size_t count, std::size_t estimate,
                                TextMeasurer& measurer, int wrapMode) const {
    const float left = _leftSpaceWidth;
    // Exact float equality works because startNewLine assigns this very value and placing anything
    // with a width changes it.
    const bool rowStart = _leftSpaceWidth == _customSize.width;
    auto widthOf = [&](std::size_t n) { return measurer.measure(prefixOf(chars, n)); };

    // Steps one character at a time from the estimate. With characters 10 wide and 100 left, an
    // estimate of 12 measures 120, then 110, then 100 and keeps 10; an estimate of 8 climbs
    // through 90 to 100 and also keeps 10.
    if (wrapMode != WRAP_PER_WORD) {
        std::size_t n = estimate;
        const float width = widthOf(n);
        if (width > left) {
            while (n > 0) {
                --n;
                if (n == 0 || widthOf(n) <= left)
                    break;
            }
        } else if (width < left) {
            while (n < count) {
                const float next = widthOf(n + 1);
                if (next <= left)
                    ++n;
                if (next >= left)
                    break;
            }
        }
        // A fresh row takes one character even if it is too wide; otherwise a row narrower than a
        // character would never make progress.
        if (n < 1)
            n = rowStart ? 1 : 0;
        return n;
    }

    // One unbroken word moves to the next row whole; if it already starts a row it is kept whole
    // and overflows, since this mode never cuts inside a word.
    if (std::none_of(chars, chars + count, [](const std::string& c) { return !isWordCharacter(c); }))
        return rowStart ? count : 0;
    std::size_t w = nextBreak(chars, count, estimate);
    const float width = widthOf(w);
    // Walks back one break at a time. For "one two three" with characters 10 wide and 80 left, the
    // estimate is 8, the next break is the end at 13 (130 wide), and stepping back gives 8, which
    // keeps "one two ".
    if (width > left) {
        while (w > 0) {
            std::size_t b = w - 1;
            // Stops just after the previous break character, so going backwards that character
            // stays on this row, while the forward search stops just before one.
            while (b >= 1 && isWordCharacter(chars[b - 1]))
                --b;
            if (b == 0)
                break;
            if (widthOf(b) <= left)
                return b;
            w = b;
        }
        // No earlier break exists, so w ends the first word. A fresh row keeps it although it
        // overflows; a partly filled row leaves it for the next.
        return rowStart ? w : 0;
    }
    if (width < left) {
        // Adds a word at a time; w is always the longest prefix known to fit, so it is the answer
        // once the next break overflows.
        for (;;) {
            const std::size_t w2 = nextBreak(chars, count, w);
            const float next = widthOf(w2);
            if (next > left)
                return w;
            if (next == left || w2 == count)
                return w2;
            w = w2;
        }
    }
    return w;
}

void RichText::placeImage(RichElementImage* element) {
    Sprite* sprite = Sprite::create(element->getFilePath());
    if (!sprite)
        return;
    const Size size = sprite->getContentSize();
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // A width of -1 keeps the sprite's own width, and likewise for the height below. The size
    // check avoids dividing by zero for an empty sprite.
    if (element->getWidth() != -1 && size.width > 0.0f)
        scaleX = element->getWidth() / size.width;
    if (element->getHeight() != -1 && size.height > 0.0f)
        scaleY = element->getHeight() / size.height;
    // The requested size goes into the content size, and before placeNode, because both the wrap
    // decision and the row layout read the content size.
    sprite->setContentSize(Size(size.width * scaleX, size.height * scaleY));
    sprite->setScale(1.0f, 1.0f);
    placeNode(sprite);
    ListenerComponent::create(sprite, element->getUrl(), [this](const std::string& url) { openUrl(url); });
}

void RichText::placeNode(Node* node) {
    if (!node)
        return;
    const float width = node->getContentSize().width;
    // Subtracted before the test, so a node that fits exactly stays. With a row of 100 and 30
    // left, a node of 50 gives -20, moves to a new row and leaves 50. A node wider than the row
    // leaves a negative rest, which sends following text to the next row.
    _leftSpaceWidth -= width;
    if (_leftSpaceWidth < 0.0f) {
        startNewLine();
        appendNode(node);
        _leftSpaceWidth -= width;
    } else {
        appendNode(node);
    }
}

void RichText::layoutRows() {
    float width = _ignoreSize ? 0.0f : _customSize.width;
    const auto spaceIt = _defaults.find(KEY_VERTICAL_SPACE);
    const float space = spaceIt == _defaults.end() ? 0.0f : spaceIt->second.asFloat();

    std::vector<float> rowWidths(_elementRenders.size(), 0.0f);
    std::vector<float> rowHeights(_elementRenders.size(), 0.0f);
    float height = 0.0f;
    for (std::size_t i = 0; i < _elementRenders.size(); ++i) {
        const Vector<Node*>& row = _elementRenders[i];
        // Rows without nodes add neither height nor spacing; the second loop skips the same rows,
        // so both passes agree.
        if (row.empty())
            continue;
        for (Node* node : row) {
            const Size& size = node->getContentSize();
            rowWidths[i] += size.width;
            rowHeights[i] = std::max(rowHeights[i], size.height);
        }
        // A row that overflows widens the area all rows are aligned in, which keeps the offset x
        // below from going negative.
        width = std::max(width, rowWidths[i]);
        height += rowHeights[i] + (i > 0 ? space : 0.0f);
    }

    const int alignment = getHorizontalAlignment();
    const float factor = alignment == CENTER ? 0.5f : alignment == RIGHT ? 1.0f : 0.0f;
    // Positions run from the top down with y = 0 at the bottom. Row heights 20 and 30 with spacing
    // 5 give a height of 55, and the rows sit at y = 35 and y = 0.
    float y = height;
    for (std::size_t i = 0; i < _elementRenders.size(); ++i) {
        const Vector<Node*>& row = _elementRenders[i];
        if (row.empty())
            continue;
        y -= rowHeights[i] + (i > 0 ? space : 0.0f);
        // In a width of 200, a row of 120 starts at 0 for left, 40 for centre and 80 for right
        // alignment.
        float x = factor * (width - rowWidths[i]);
        for (Node* node : row) {
            // x and y are the node's lower left corner, so the anchor has to be there too,
            // whatever it was before.
            node->setAnchorPoint(Vec2(0.0f, 0.0f));
            node->setPosition(x, y);
            if (!node->getParent())
                addProtectedChild(node, 1);
            x += node->getContentSize().width;
        }
    }

    // The qualified calls go past this class's own setContentSize override.
    Widget::setContentSize(Size(width, height));
    // The rows are only working storage for one format; the placed nodes stay on as protected
    // children.
    _elementRenders.clear();
    Widget::setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    applyRendererSize(_contentSize);
}

} // namespace ui
} // namespace gx
