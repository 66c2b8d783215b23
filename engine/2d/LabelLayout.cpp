// The text layout of the atlas kinds: glyph preparation, word and character wrapping,
// line offsets, the overflow modes and one quad per visible letter. Coordinates are the
// label's: x to the right from 0, y downward from the first line's top (negative) until
// the letter offset is added.
#include "2d/FontAtlas.h"
#include "2d/FontFNT.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cmath>

namespace gx {

namespace {

constexpr char32_t kLineFeed = U'\n';
constexpr char32_t kCarriageReturn = U'\r';
constexpr char32_t kBackspace = U'\b';

// Glyph advances, offsets and line height are divided by this factor to reach label units, while
// glyph widths and heights are used undivided. A new measurement has to follow the same split.
float contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}

} // namespace

bool Label::hasDefinition(char32_t character, LetterDefinition* definition) const {
    return _fontAtlas->getLetterDefinitionForChar(character, *definition);
}

// Prepares glyphs, wraps the text, aligns the lines and then builds the quads. Returns true when
// the layout is finished or there is nothing to lay out, and false when the letters did not fit
// the width and the shrink search ran in place of finished quads.
bool Label::layoutText() {
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size());
        return true;
    }
    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const size_t pages = _fontAtlas->getPageCount();
    // The page count is read after the glyphs are prepared, so pages added for this text get a
    // batch node too. Nodes from earlier layouts stay, and only the missing tail is created.
    for (size_t i = _batchNodes.size(); i < pages; ++i) {
        Texture2D* texture = _fontAtlas->getTexture(int(i));
        SpriteBatchNode* batchNode = texture ? SpriteBatchNode::createWithTexture(texture) : nullptr;
        // Stopping at the first page without a node, rather than skipping it, keeps the position
        // in _batchNodes equal to the page number, which buildLetterQuads uses when it indexes by
        // textureId.
        if (!batchNode)
            break;
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0, 1));
        batchNode->setPosition(Vec2());
        batchNode->retain();
        _batchNodes.push_back(batchNode);
    }
    if (_batchNodes.empty())
        return true;
    // With a single page every quad lands in this one node, so the text length bounds the number
    // needed. With several pages the split between them is not known yet.
    if (_batchNodes.size() == 1)
        _batchNodes[0]->reserveCapacity(std::int64_t(_utf32Text.length()));
    _reusedLetter->setBatchNode(_batchNodes[0]);

    _lengthOfString = 0;
    _textDesiredHeight = 0;
    // wrapText only appends to this list, so widths left from an earlier layout would shift every
    // line's entry.
    _linesWidth.clear();
    wrapByPreference();
    computeLineOffsets();
    // Height is tested before any quads are built, because it needs only the wrapped line count.
    // Width is judged later, letter by letter, in buildLetterQuads.
    if (_overflow == LabelOverflow::SHRINK && renderingFontSize() > 0 && textOverflowsHeight())
        shrinkToFit(&Label::textOverflowsHeight);

    if (buildLetterQuads()) {
        refreshLetterSprites();
        updateColor();
        return true;
    }
    if (_overflow == LabelOverflow::SHRINK)
        shrinkToFit(&Label::textOverflowsWidth);
    return false;
}

// Word wrapping needs a positive line width and breaking at spaces. Otherwise each token comes
// from nextCharLength. The shrink search repeats the same choice for each trial size.
void Label::wrapByPreference() {
    if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces)
        wrapText(&Label::nextWordLength);
    else
        wrapText(&Label::nextCharLength);
}

// Returns how many characters from start stay together on a line, at least 1 so that wrapText
// advances. A CJK character, a space, a line feed or a character without a definition is a token
// of its own.
int Label::nextWordLength(const std::u32string& text, int start, int length) const {
    const char32_t first = text[size_t(start)];
    LetterDefinition definition;
    if (StringUtils::isCJKUnicode(first) || StringUtils::isUnicodeSpace(first) || first == kLineFeed ||
        !hasDefinition(first, &definition))
        return 1;
    const float scale = _bmfontScale;
    const float s = contentScale();
    float pen = definition.xAdvance * scale + _additionalKerning;
    int count = 1;
    for (int i = start + 1; i < length; ++i) {
        const char32_t c = text[size_t(i)];
        if (!hasDefinition(c, &definition))
            break;
        // A word wider than a whole line is cut here. With a limit of 100, both scales 1, no
        // offset or kerning, advance 30 and width 28, the letters end at 28, 58, 88 and 118, so
        // the token is 3 letters long.
        if (_maxLineWidth > 0 &&
            definition.width * scale + (pen + definition.offsetX * scale) / s > _maxLineWidth &&
            !StringUtils::isUnicodeSpace(c))
            break;
        if (c == kLineFeed || StringUtils::isUnicodeSpace(c))
            break;
        pen += definition.xAdvance * scale + _additionalKerning;
        // A CJK character ends the word before it without being counted, so it starts the next
        // token and a line may break between the two.
        if (StringUtils::isCJKUnicode(c))
            break;
        ++count;
    }
    return count;
}

// Places tokens one after another and moves a token that crosses the limit to a new line as a
// whole. It fills the letter records and line widths, then sets the line count, desired height,
// content size and clipping bounds. computeLineOffsets must run afterwards, as it reads these
// results.
void Label::wrapText(TokenLength tokenLength) {
    const int length = getStringLength();
    const float s = contentScale();
    // The comma operator refreshes _bmfontScale before it is read. The token functions read the
    // member too, so it has to be current before the loop starts.
    const float scale = (updateBitmapFontScale(), _bmfontScale);
    const float spacing = _lineSpacing * s;
    int index = 0;
    int line = 0;
    float tokenX = 0;
    float tokenY = 0;
    float longestLine = 0;
    float letterRight = 0;
    float highestY = 0;
    float lowestY = 0;
    bool changeSize = true;
    LetterDefinition definition;

    while (index < length) {
        const char32_t first = _utf32Text[size_t(index)];
        if (first == kLineFeed) {
            // Each increase of line comes with one width pushed, and the last line's width is
            // pushed after the loop, so _linesWidth ends with exactly one entry per line. The text
            // "a\n" therefore gives two lines, the second of width 0.
            _linesWidth.push_back(letterRight);
            letterRight = 0;
            ++line;
            tokenX = 0;
            tokenY -= _lineHeight * scale + spacing;
            storePlaceholder(index, first);
            ++index;
            continue;
        }
        const int tokenLen = (this->*tokenLength)(_utf32Text, index, length);
        // The token is measured in local copies that are committed only once all of it is placed.
        // If it has to move to the next line, they are dropped and the line's own extents stay as
        // they were.
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        float tokenRight = letterRight;
        float pen = tokenX;
        bool newLine = false;
        for (int i = index; i < index + tokenLen; ++i) {
            const char32_t c = _utf32Text[size_t(i)];
            if (c == kCarriageReturn) {
                storePlaceholder(i, c);
                continue;
            }
            if (c == kBackspace) {
                // The flag lives outside the loops, so it reaches the next defined letter even in
                // another token. That letter is placed at the current pen without advancing it and
                // cannot trigger a wrap, so the letter after it starts from the same pen.
                changeSize = false;
                storePlaceholder(i, c);
                continue;
            }
            if (!hasDefinition(c, &definition)) {
                storePlaceholder(i, c);
                continue;
            }
            const float x = (pen + definition.offsetX * scale) / s;
            // Wrapping requires tokenX above 0, meaning something already stands on the line.
            // After a wrap tokenX is 0, so the repeated token is placed whatever its width, and
            // the loop cannot retry it forever.
            if (_enableWrap && _maxLineWidth > 0 && tokenX > 0 &&
                x + definition.width * scale > _maxLineWidth && !StringUtils::isUnicodeSpace(c) &&
                changeSize) {
                _linesWidth.push_back(letterRight);
                letterRight = 0;
                ++line;
                tokenX = 0;
                tokenY -= _lineHeight * scale + spacing;
                newLine = true;
                // The index has not moved, so the outer loop lays the same token again from its
                // first letter and overwrites the records already stored for it.
                break;
            }
            const float y = (tokenY - definition.offsetY * scale) / s;
            storeLetter(x, y, c, i, line);
            if (changeSize) {
                // The entry of the following character is added after this letter, so it shifts
                // that character. The last character has no follower, hence the bound.
                if (!_horizontalKernings.empty() && i < length - 1)
                    pen += float(_horizontalKernings[size_t(i + 1)]);
                pen += definition.xAdvance * scale + _additionalKerning;
                tokenRight = x + definition.width;
            }
            changeSize = true;
            tokenHighestY = std::max(tokenHighestY, y);
            tokenLowestY = std::min(tokenLowestY, y - definition.height * scale);
        }
        if (newLine)
            continue;
        tokenX = pen;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += tokenLen;
    }

    _linesWidth.push_back(letterRight);
    _numberOfLines = line + 1;
    // Three lines of height 20 with line spacing 4 and both scales 1 give 60 + 8 = 68. The spacing
    // counts only between lines and is already in label units here.
    _textDesiredHeight = _numberOfLines * _lineHeight * scale / s;
    if (_numberOfLines > 1)
        _textDesiredHeight += (_numberOfLines - 1) * _lineSpacing;

    Size contentSize(_labelWidth, _labelHeight);
    // A label width or height of 0 or less means that side has no fixed size and takes the size of
    // the text.
    if (_labelWidth <= 0)
        contentSize.width = longestLine;
    if (_labelHeight <= 0)
        contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // Clipping bounds for buildLetterQuads, widened where glyphs reach past their lines so that
    // these parts are not cut off. With a content height of 50 and a highestY of 3 the top becomes
    // 53; with a desired height of 68 and a lowestY of -75 the bottom becomes -7.
    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0;
    if (highestY > 0)
        _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight)
        _tailoredBottomY = _textDesiredHeight + lowestY;
}

// Writes the record at the character's text index. Growing by one is enough because wrapText
// visits the indexes in ascending order. The atlas index stays -1 until buildLetterQuads adds a
// quad for the letter.
void Label::storeLetter(float x, float y, char32_t character, int index, int line) {
    if (size_t(index) >= _lettersInfo.size())
        _lettersInfo.emplace_back();
    LetterRecord& record = _lettersInfo[size_t(index)];
    LetterDefinition definition;
    if (!_fontAtlas->getLetterDefinitions().count(character))
        _fontAtlas->addLetterDefinition(character, definition);
    else
        _fontAtlas->getLetterDefinitionForChar(character, definition);
    record.lineIndex = line;
    record.character = character;
    record.valid = definition.valid;
    record.positionX = x;
    record.positionY = y;
    record.atlasIndex = -1;
}

// Keeps the records aligned with the text for characters that draw nothing. Only the character and
// the valid flag are written, so line, position and atlas index may be left from an earlier
// layout, and readers must test valid first.
void Label::storePlaceholder(int index, char32_t character) {
    if (size_t(index) >= _lettersInfo.size())
        _lettersInfo.emplace_back();
    LetterRecord& record = _lettersInfo[size_t(index)];
    record.character = character;
    record.valid = false;
}

void Label::updateBitmapFontScale() {
    _bmfontScale = 1.0f;
    if (_currentLabelType != LabelKind::BITMAP_FONT)
        return;
    auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
    // A bitmap font has fixed glyph sizes, so the requested size becomes a factor. Size 24 at
    // content scale 2 with an original size of 32 gives 1.5. An original size of 0 keeps the
    // factor 1 and avoids a division by zero.
    if (font && font->getOriginalFontSize() != 0)
        _bmfontScale = _bmFontSize * contentScale() / float(font->getOriginalFontSize());
}

// Turns alignment into one x offset per line and one y offset for all letters. In a width of 200,
// a centered line of 120 starts at 40, and one of 220 at -10.
void Label::computeLineOffsets() {
    _linesOffsetX.clear();
    switch (_hAlignment) {
    case TextHAlignment::LEFT:
        _linesOffsetX.assign(size_t(_numberOfLines), 0.0f);
        break;
    case TextHAlignment::CENTER:
        for (float width : _linesWidth)
            _linesOffsetX.push_back((_contentSize.width - width) / 2);
        break;
    case TextHAlignment::RIGHT:
        for (float width : _linesWidth)
            _linesOffsetX.push_back(_contentSize.width - width);
        break;
    }
    // Letter y values run downward from 0, so this offset is where the top of the first line
    // lands. For content height 100 and text height 60 it is 100, 80 or 60 for top, center and
    // bottom.
    switch (_vAlignment) {
    case TextVAlignment::TOP:
        _letterOffsetY = _contentSize.height;
        break;
    case TextVAlignment::CENTER:
        _letterOffsetY = (_contentSize.height + _textDesiredHeight) / 2;
        break;
    case TextVAlignment::BOTTOM:
        _letterOffsetY = _textDesiredHeight;
        break;
    }
}

// The x passed in is the letter's center, with the line offset included. When wrapping is on, a
// letter counts as outside only if its whole line is also wider than the content.
bool Label::letterOutsideWidth(float x, int line) const {
    const bool outside = x > _contentSize.width || x < 0;
    if (!_enableWrap)
        return outside;
    return outside && _linesWidth[size_t(line)] > _contentSize.width;
}

// Adds one quad per visible letter to the node of its texture page. Returns false only in SHRINK
// mode, at the first letter outside the width that the content could still hold; the quads added
// so far then remain.
bool Label::buildLetterQuads() {
    for (SpriteBatchNode* batchNode : _batchNodes)
        batchNode->getTextureAtlas()->removeAllQuads();
    const float scale = _bmfontScale;
    LetterDefinition definition;
    for (int index = 0; index < _lengthOfString; ++index) {
        LetterRecord& record = _lettersInfo[size_t(index)];
        if (!record.valid)
            continue;
        _fontAtlas->getLetterDefinitionForChar(record.character, definition);
        _reusedRect = Rect(definition.u, definition.v, definition.width, definition.height);
        float y = record.positionY + _letterOffsetY;
        if (_labelHeight > 0) {
            // The cut moves the texture origin down as it lowers the top edge, so the rest of the
            // glyph stays in place. With a top of 50, a letter at 54 and height 12, 4 is cut,
            // leaving height 8 at y 50.
            if (y > _tailoredTopY) {
                const float cut = y - _tailoredTopY;
                _reusedRect.origin.y += cut;
                _reusedRect.size.height -= cut;
                y -= cut;
            }
            // Only the height changes here, as the top edge stays. At scale 1 a letter at y 5 with
            // height 12 and a bottom of 0 keeps 5, and a letter wholly below the bottom gets 0 and
            // no quad.
            if (y - definition.height * scale < _tailoredBottomY)
                _reusedRect.size.height = y < _tailoredBottomY ? 0 : y - _tailoredBottomY;
        }
        const float lineOffsetX = _linesOffsetX[size_t(record.lineIndex)];
        const float x = record.positionX + definition.width / 2 * scale + lineOffsetX;
        if (_labelWidth > 0 && letterOutsideWidth(x, record.lineIndex)) {
            if (_overflow == LabelOverflow::CLAMP) {
                _reusedRect.size.width = 0;
            } else if (_overflow == LabelOverflow::SHRINK) {
                // A content width no larger than the letter drops the letter instead of asking for
                // a smaller size.
                if (_contentSize.width > definition.width)
                    return false;
                _reusedRect.size.width = 0;
            }
        }
        if (_reusedRect.size.height > 0 && _reusedRect.size.width > 0) {
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(record.positionX + lineOffsetX, y);
            SpriteBatchNode* batchNode = _batchNodes[size_t(definition.textureId)];
            // The current quad count is the next free index, so letters are appended in text
            // order. One sprite serves all letters, so its rectangle, position and scale must be
            // set before the insert.
            const std::int64_t quadIndex = batchNode->getTextureAtlas()->getTotalQuads();
            record.atlasIndex = int(quadIndex);
            applyLetterScale(_reusedLetter.get());
            batchNode->insertQuadFromSprite(_reusedLetter.get(), quadIndex);
        }
    }
    return true;
}

// An exact match counts as fitting. Without a fixed label height the content height equals the
// desired height, so this cannot report an overflow.
bool Label::textOverflowsHeight() const {
    return _textDesiredHeight > _contentSize.height;
}

// Tests letter centers without the line offsets, so the answer does not depend on alignment. A
// label without a fixed width never overflows.
bool Label::textOverflowsWidth() const {
    LetterDefinition definition;
    for (int index = 0; index < _lengthOfString; ++index) {
        const LetterRecord& record = _lettersInfo[size_t(index)];
        if (!record.valid)
            continue;
        _fontAtlas->getLetterDefinitionForChar(record.character, definition);
        const float x = record.positionX + definition.width / 2 * _bmfontScale;
        if (_labelWidth <= 0)
            continue;
        if (!_enableWrap) {
            if (x > _contentSize.width)
                return true;
        } else if (_linesWidth[size_t(record.lineIndex)] > _contentSize.width && x > _contentSize.width) {
            return true;
        }
    }
    return false;
}

// Searches for the smallest whole-point reduction at which test reports no overflow, then applies
// that font size. It returns with nothing changed if the text already fits or the size is not
// finite, which would keep the search from ending.
void Label::shrinkToFit(bool (Label::*test)() const) {
    const float size = renderingFontSize();
    const FontAtlas::LetterDefinitions saved = _fontAtlas->getLetterDefinitions();
    const float savedLineHeight = _lineHeight;
    if (!std::isfinite(size) || !(this->*test)())
        return;
    // One trial layout at the size `step` points below the label's, with scaled copies of the
    // letters; true when the text fits there. A size of 0 or below ends the search unlaid.
    double laidOut = 0;
    const auto fitsAt = [&](double step) {
        const float newSize = size - float(step);
        if (newSize <= 0)
            return true;
        const float factor = newSize / size;
        // Each trial scales from the saved definitions, since scaling the previous trial's result
        // would compound the factors.
        _fontAtlas->setLetterDefinitions(saved);
        _fontAtlas->scaleLetterDefinitions(factor);
        setLineHeight(savedLineHeight * factor);
        _linesWidth.clear();
        wrapByPreference();
        computeLineOffsets();
        laidOut = step;
        return !(this->*test)();
    };
    // The size falls one point per trial, which is all an ordinary font ever needs. Past
    // that the smallest step that fits is found by doubling and then halving the distance,
    // so a font of millions of points takes a few hundred trials instead of millions.
    constexpr double kPointSteps = 256;
    double step = 1;
    while (step <= kPointSteps && !fitsAt(step))
        ++step;
    if (step > kPointSteps) {
        const double last = std::ceil(double(size)); // 0 or below there: fits without a layout
        double tooLarge = kPointSteps;
        // From here tooLarge is a step that failed and fits ends as one that succeeded. For size
        // 1000 the doubling tries 512 and then 1000, which needs no layout because the size
        // reaches 0.
        double fits = std::min(2 * tooLarge, last);
        while (!fitsAt(fits)) {
            tooLarge = fits;
            fits = std::min(2 * fits, last);
        }
        for (;;) {
            const double middle = std::floor((tooLarge + fits) / 2);
            // Once the two steps are 1 apart the floor equals tooLarge and the search is done. The
            // second test also ends it when very large values round up to fits. The halving relies
            // on text that fits at one size also fitting at smaller ones.
            if (middle <= tooLarge || middle >= fits)
                break;
            if (fitsAt(middle))
                fits = middle;
            else
                tooLarge = middle;
        }
        step = fits;
        // The layout left behind is that of the last size above 0 tried, one point at a time.
        const double kept = size - float(step) > 0 ? step : step - 1;
        if (kept != laidOut)
            fitsAt(kept);
    }
    // The scaled metrics served only for measuring, so the originals are put back before the new
    // size is applied.
    setLineHeight(savedLineHeight);
    _fontAtlas->setLetterDefinitions(saved);
    // A negative result is not applied. Size 12.5 with no fit ends at step 13, which gives -0.5,
    // and applyFontSize is not called.
    if (size - float(step) >= 0)
        applyFontSize(size - float(step));
}

} // namespace gx
