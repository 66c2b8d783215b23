/*
 * Builds text nodes and keeps their font, text and layout in step. The create functions make a
 * label, load a font and set the text; font loading ends in attachFontAtlas, which swaps the
 * retained atlas and drops the batch nodes made for the old one. Property setters store a value
 * and raise a dirty flag, and updateContent later lays out letters from the atlas or, when there
 * is none, has the system font rendered into a sprite. Getters that depend on the layout run
 * updateContent first. Two font-atlas events, a purge and then a reset, let a TrueType label give
 * up its atlas and load it again.
 */
#include "2d/Label.h"

#include "2d/CalloutHold.h"
#include "2d/DrawNode.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/LabelLetter.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/Log.h"
#include "base/SizeCaps.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "io/MissingFile.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

namespace gx {

namespace {

// Takes over a label that nobody else refers to yet. On failure it can therefore be deleted
// outright; on success the autorelease pool gets the creator's reference.
Label* finish(Label* label, bool ok) {
    if (!ok) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// Goes through Director::getInstance, so the destructor checks Director::exists before calling it.
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

// The label's reference goes back through the registry, or directly when the registry
// let go of the atlas already (a purge empties it before telling the labels).
void giveBack(FontAtlas* atlas) {
    if (!FontAtlasRegistry::releaseFontAtlas(atlas))
        atlas->release();
}

} // namespace

// Creation

Label* Label::create() {
    return finish(new (std::nothrow) Label(), true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The alignment has to go in through the constructor, because both initWithTTF overloads
    // ignore their alignment arguments.
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    return finish(label, label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment));
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    auto* label = new (std::nothrow) Label(hAlignment);
    return finish(label, label->initWithTTF(config, text, hAlignment, maxLineWidth));
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    // These setters only record values and raise flags. The platform renders the text once, at the
    // first content update, however many of them changed something.
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return finish(label, true);
}

Label* Label::createWithBMFont(const std::string& bmfontFile, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth, const Vec2& imageOffset) {
    auto* label = new (std::nothrow) Label(hAlignment);
    // The font comes before the width and the text because a failed load resets the label and
    // would wipe them.
    if (!label->setBMFontFilePath(bmfontFile, imageOffset))
        return finish(label, false);
    label->setMaxLineWidth(float(maxLineWidth));
    label->setString(text);
    return finish(label, true);
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    auto* label = new (std::nothrow) Label();
    // Character-map labels start without text; the caller gives it with setString.
    return finish(label, label->setCharMap(plistFile));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) Label();
    return finish(label, label->setCharMap(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap) {
    auto* label = new (std::nothrow) Label();
    return finish(label, label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    resetLabel();
    // Assigned after resetLabel, which puts the alignment back to left and top.
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    // Both handlers capture this as a plain pointer, so the destructor has to take the listeners
    // out of the dispatcher.
    _purgeTextureListener.reset(
        EventListenerCustom::create(FontAtlas::EVENT_PURGE_FONTATLAS, [this](EventCustom* event) {
            onFontAtlasPurged(static_cast<FontAtlas*>(event->getUserData()));
        }));
    dispatcher()->addEventListenerWithFixedPriority(_purgeTextureListener.get(), 1);
    _resetTextureListener.reset(
        EventListenerCustom::create(FontAtlas::EVENT_RESET_FONTATLAS, [this](EventCustom* event) {
            onFontAtlasReset(static_cast<FontAtlas*>(event->getUserData()));
        }));
    dispatcher()->addEventListenerWithFixedPriority(_resetTextureListener.get(), 2);
    _trianglesDirty = true;
}

Label::~Label() {
    if (_fontAtlas) {
        // Letters leave first because they point at the texture atlases of the batch nodes, and
        // the batch nodes go before the font atlas whose pages they draw.
        Node::removeAllChildrenWithCleanup(true);
        _reusedLetter.reset();
        releaseBatchNodes();
        giveBack(_fontAtlas);
    }
    if (Director::exists()) {
        dispatcher()->removeEventListener(_purgeTextureListener.get());
        dispatcher()->removeEventListener(_resetTextureListener.get());
    }
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment, TextVAlignment) {
    // Checked before anything is changed, so a missing file leaves the label as it was.
    if (!FileUtils::getInstance()->isFileExist(fontFile)) {
        MissingFile::note(fontFile, "font", "Label");
        return false;
    }
    TTFConfig config;
    // Path and size are the two values set here; the other options keep the defaults of TTFConfig.
    config.fontFilePath = fontFile;
    config.fontSize = fontSize;
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

bool Label::initWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment, int maxLineWidth) {
    if (!FileUtils::getInstance()->isFileExist(config.fontFilePath)) {
        MissingFile::note(config.fontFilePath, "font", "Label");
        return false;
    }
    if (!setTTFConfig(config))
        return false;
    // Takes effect only while no fixed width is set, as setMaxLineWidth ignores the value
    // otherwise.
    setMaxLineWidth(float(maxLineWidth));
    setString(text);
    return true;
}

void Label::releaseBatchNodes() {
    // Balances the reference held on each page's node. The list is emptied as well, so a second
    // call does nothing.
    for (SpriteBatchNode* node : _batchNodes)
        node->release();
    _batchNodes.clear();
}

void Label::releaseFontAtlas() {
    if (!_fontAtlas)
        return;
    // Same order as in the destructor: nodes first, then the atlas. With the pointer null,
    // updateContent takes the system-font branch.
    releaseBatchNodes();
    giveBack(_fontAtlas);
    _fontAtlas = nullptr;
}

// Returns the label to an empty system-font label. The constructor uses it for the starting state,
// and the font setters use it when a font cannot be loaded, so after such a failure the text,
// dimensions, alignment and effects are gone too.
void Label::resetLabel() {
    releaseTextSprites();
    Node::removeAllChildrenWithCleanup(true);
    _reusedLetter.reset();
    _letters.clear();
    releaseBatchNodes();
    _lettersInfo.clear();
    if (_fontAtlas) {
        giveBack(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelKind::SYSTEM_FONT;
    _currLabelEffect = LabelEffectType::NORMAL;
    // Cleared rather than set: with the text emptied as well, nothing waits to be laid out until a
    // setter marks the label dirty again.
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf32Text.clear();
    _utf8Text.clear();

    _fontConfig = TTFConfig();
    _outlineSize = 0.0f;
    _bmFontPath.clear();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;

    _horizontalKernings.clear();
    _additionalKerning = 0.0f;
    _lineHeight = 0.0f;
    _lineSpacing = 0.0f;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size();
    _labelWidth = _labelHeight = 0.0f;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColorF = Color4F(0, 0, 0, 1);
    // The byte and float forms describe the same white, 255 being 1.0, and have to change
    // together.
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1, 1, 1, 1);
    setColor(Color3B(255, 255, 255));

    _shadowBlurRadius = 0.0f;
    // -1 is the location OpenGL reports for a uniform that a program does not have.
    _uniformEffectColor = _uniformEffectType = _uniformTextColor = -1;
    _useDistanceField = _useA8Shader = false;
    _shadowDirty = _shadowEnabled = false;
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _insideBounds = true;
    _isOpacityModifyRGB = false;

    _enableWrap = true;
    // Negative means that no bitmap font size was chosen. Zero would not do here, since
    // applyLetterScale hides letters when the size is zero.
    _bmFontSize = -1.0f;
    _bmfontScale = 1.0f;
    _overflow = LabelOverflow::NONE;
    _originalFontSize = 0.0f;
    _boldEnabled = false;
    _underlineNode = nullptr; // went with the children above
    _strikethroughEnabled = false;
    setRotationSkewX(0);
}

// Fonts

void Label::attachFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas)
        _systemFontDirty = false;
    // With the same atlas the batch nodes stay, and so does a line height given through
    // setLineHeight. Callers that changed something else, such as the bitmap font size, must mark
    // the label dirty themselves.
    if (atlas == _fontAtlas)
        return;
    // The new atlas is retained before the old one is given back, so the label holds its own
    // reference by the time it is stored.
    if (atlas)
        atlas->retain();
    if (_fontAtlas) {
        // The old nodes draw the old atlas's pages, so they cannot be kept for the new one.
        releaseBatchNodes();
        giveBack(_fontAtlas);
    }
    _fontAtlas = atlas;
    if (!_reusedLetter) {
        _reusedLetter.reset(Sprite::create());
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        // Anchor (0, 1) is the top left corner, the same corner that LetterRecord positions
        // describe.
        _reusedLetter->setAnchorPoint(Vec2(0, 1));
    }
    if (_fontAtlas) {
        // A different atlas brings its own line height and replaces one set by hand;
        // onFontAtlasReset has to put that one back.
        _lineHeight = _fontAtlas->getLineHeight();
        markDirty();
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // TrueType labels are left out because applyTTFConfig still has to settle the outline and
    // distance-field flags; it selects the program itself afterwards.
    if (_currentLabelType != LabelKind::TRUE_TYPE) {
        _currLabelEffect = LabelEffectType::NORMAL;
        selectProgram();
    }
}

bool Label::setTTFConfig(const TTFConfig& config) {
    // Records the size the user asked for, which shrinking later returns to. Code that changes the
    // size only to fit the box calls applyTTFConfig directly, so a label set to 24 and shrunk to
    // 18 still remembers 24.
    _originalFontSize = config.fontSize;
    return applyTTFConfig(config);
}

bool Label::applyTTFConfig(const TTFConfig& config) {
    // An outline past the cap is refused before the registry is asked, and the font in use stays.
    // A font that cannot be loaded, in contrast, resets the whole label.
    if (!withinCap("Label::setTTFConfig", "outlineSize", config.outlineSize, SizeCaps::kOutlineSize))
        return false;
    FontAtlas* atlas = FontAtlasRegistry::getFontAtlasTTF(config);
    if (!atlas) {
        resetLabel();
        return false;
    }
    // Set before attaching, since attachFontAtlas reads the kind to decide whether it selects the
    // program.
    _currentLabelType = LabelKind::TRUE_TYPE;
    attachFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    // An outline and a distance field exclude each other here: with an outline size above zero the
    // distance field is switched off in the stored config too, so applying that config again gives
    // the same result.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffectType::OUTLINE;
    } else {
        _currLabelEffect = LabelEffectType::NORMAL;
    }
    // Runs after the effect and both shader flags have their final values.
    selectProgram();
    if (config.italics)
        enableItalics();
    if (config.bold)
        enableBold();
    if (config.underline)
        enableUnderline();
    // A change of size applies the same config again, so the flag keeps strikethrough from being
    // enabled twice.
    if (config.strikethrough && !_strikethroughEnabled)
        enableStrikethrough();
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize) {
    ResourceManager::getInstance()->getDefaultLoadingImage(); // this font's loads must not take it
    FontAtlas* atlas = FontAtlasRegistry::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        ResourceManager::getInstance()->toDownloadRes(bmfontFilePath);
        resetLabel();
        return false;
    }
    auto* font = dynamic_cast<FontFNT*>(atlas->getFont());
    // A size of 0, the default argument, means the font's own size, converted from pixels to
    // points: an original size of 32 at a content scale factor of 2 gives 16. A font that is not a
    // FontFNT leaves the stored size alone.
    if (std::fabs(fontSize) < FLT_EPSILON && font)
        _bmFontSize = float(font->getOriginalFontSize()) / Director::getInstance()->getContentScaleFactor();
    // A positive size overrides the font's own; a negative one leaves the stored size unchanged.
    if (fontSize > 0.0f)
        _bmFontSize = fontSize;
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelKind::BITMAP_FONT;
    attachFontAtlas(atlas, false, false);
    return true;
}

void Label::setBMFontSize(float fontSize) {
    // The same font file normally gives the atlas already attached, and attachFontAtlas then
    // returns without marking anything, hence the markDirty here. Labels of other kinds only
    // record the value as their base size.
    if (_currentLabelType == LabelKind::BITMAP_FONT) {
        setBMFontFilePath(_bmFontPath, Vec2(), fontSize);
        markDirty();
    }
    _originalFontSize = fontSize;
}

// The three overloads differ only in how the registry finds the atlas. Each sets the kind before
// attaching, and a failure resets the label.
bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas =
        FontAtlasRegistry::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        resetLabel();
        return false;
    }
    _currentLabelType = LabelKind::CHAR_MAP;
    attachFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasRegistry::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        resetLabel();
        return false;
    }
    _currentLabelType = LabelKind::CHAR_MAP;
    attachFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    FontAtlas* atlas = FontAtlasRegistry::getFontAtlasCharMap(plistFile);
    if (!atlas) {
        resetLabel();
        return false;
    }
    _currentLabelType = LabelKind::CHAR_MAP;
    attachFontAtlas(atlas, false, false);
    return true;
}

void Label::setSystemFontName(const std::string& font) {
    if (font == _systemFont)
        return;
    _systemFont = font;
    // Only the kind and the flag change here. An atlas from an earlier font stays attached until
    // updateContent sees the flag and releases it.
    _currentLabelType = LabelKind::SYSTEM_FONT;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize == fontSize)
        return;
    _systemFontSize = fontSize;
    // The base size follows along, so restoring it later gives this size.
    _originalFontSize = fontSize;
    _currentLabelType = LabelKind::SYSTEM_FONT;
    _systemFontDirty = true;
}

// Text and layout properties

void Label::setString(const std::string& text) {
    // Setting the same text again costs no layout.
    if (text == _utf8Text)
        return;
    _utf8Text = text;
    markDirty();
    std::u32string utf32;
    // Converted at once so that getStringLength is right before any layout has run. When the
    // conversion fails, _utf32Text keeps its earlier code points.
    if (StringUtils::UTF8ToUTF32(_utf8Text, utf32))
        _utf32Text = std::move(utf32);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment)
        return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    markDirty();
}

void Label::setDimensions(float width, float height) {
    // In this mode the text decides the height, so a height passed by the caller is replaced with
    // 0.
    if (_overflow == LabelOverflow::RESIZE_HEIGHT)
        height = 0;
    if (width == _labelWidth && height == _labelHeight)
        return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    // A fixed width is also the wrapping width; while it is not 0, setMaxLineWidth has no effect.
    _maxLineWidth = width;
    markDirty();
    // Shrinking starts over from the base size for the new box. A label of base size 24 that had
    // shrunk to 18 goes back to 24 first, so it can grow when the box does.
    if (_overflow == LabelOverflow::SHRINK && _originalFontSize > 0)
        restoreBaseFontSize();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // A width from setDimensions wins over this one.
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        markDirty();
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpace;
        markDirty();
    }
}

void Label::setLineHeight(float height) {
    if (_lineHeight != height) {
        _lineHeight = height;
        markDirty();
    }
}

float Label::getLineHeight() const {
    // Text rendered by the platform has no line height known here, so it reports 0. Bitmap fonts
    // report the scaled height: 40 at a scale of 0.5 gives 20.
    return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
}

void Label::setLineSpacing(float spacing) {
    if (_lineSpacing != spacing) {
        _lineSpacing = spacing;
        markDirty();
    }
}

void Label::setAdditionalKerning(float space) {
    // The system font is drawn as one sprite, which leaves no separate letters to space out.
    if (_currentLabelType == LabelKind::SYSTEM_FONT || _additionalKerning == space)
        return;
    _additionalKerning = space;
    markDirty();
}

void Label::enableWrap(bool enable) {
    // Growing in height relies on wrapping, so wrapping cannot be changed in that mode.
    if (enable == _enableWrap || _overflow == LabelOverflow::RESIZE_HEIGHT)
        return;
    _enableWrap = enable;
    rescaleToBaseFontSize();
    markDirty();
}

void Label::setOverflow(LabelOverflow overflow) {
    if (_overflow == overflow)
        return;
    // A character map has no font size that could be lowered; applyFontSize does nothing to its
    // size.
    if (_currentLabelType == LabelKind::CHAR_MAP && overflow == LabelOverflow::SHRINK)
        return;
    if (overflow == LabelOverflow::RESIZE_HEIGHT) {
        // Done before _overflow is stored, because enableWrap returns early once the mode is
        // RESIZE_HEIGHT and wrapping could then stay off.
        setDimensions(_labelDimensions.width, 0);
        enableWrap(true);
    }
    _overflow = overflow;
    rescaleToBaseFontSize();
    markDirty();
}

// Font sizes

float Label::renderingFontSize() const {
    switch (_currentLabelType) {
    case LabelKind::BITMAP_FONT:
        return _bmFontSize;
    case LabelKind::TRUE_TYPE:
        return _fontConfig.fontSize;
    case LabelKind::SYSTEM_FONT:
        return _systemFontSize;
    // Character maps have no font size, so their line height stands in for it.
    case LabelKind::CHAR_MAP:
        return getLineHeight();
    }
    return 0.0f;
}

void Label::rescaleToBaseFontSize() {
    // Acts only when the text is at least one unit below its base size. Base 24 at 18 differs by 6
    // and is restored; 24 at 23.5 is left alone, as is text larger than its base.
    if (_originalFontSize - renderingFontSize() >= 1)
        applyFontSize(_originalFontSize);
}

void Label::applyFontSize(float fontSize) {
    switch (_currentLabelType) {
    case LabelKind::TRUE_TYPE: {
        // Works on a copy because applyTTFConfig overwrites _fontConfig, or clears it when the
        // font cannot be loaded.
        TTFConfig config = _fontConfig;
        config.fontSize = fontSize;
        applyTTFConfig(config);
        break;
    }
    case LabelKind::BITMAP_FONT:
        // setBMFontFilePath reads 0 as the font's own size, so a tiny size is passed in its place.
        // This path returns without a layout and leaves it to the dirty flag.
        if (std::fabs(fontSize) < FLT_EPSILON) {
            setBMFontFilePath(_bmFontPath, Vec2(), 0.1f);
            markDirty();
            return;
        }
        setBMFontFilePath(_bmFontPath, Vec2(), fontSize);
        markDirty();
        break;
    case LabelKind::SYSTEM_FONT:
        setSystemFontSize(fontSize);
        break;
    case LabelKind::CHAR_MAP:
        break;
    }
    // Lays the text out at once, unlike restoreBaseFontSize, so the new size is already in the
    // letter positions when this returns.
    updateContent();
}

void Label::restoreBaseFontSize() {
    // Changes the size without laying out; the flags raised on the way bring the layout at the
    // next update. It bypasses setTTFConfig because the base size itself is not changing.
    if (_currentLabelType == LabelKind::TRUE_TYPE) {
        TTFConfig config = _fontConfig;
        config.fontSize = _originalFontSize;
        applyTTFConfig(config);
    } else if (_currentLabelType == LabelKind::BITMAP_FONT) {
        setBMFontFilePath(_bmFontPath, Vec2(), _originalFontSize);
        markDirty();
    } else if (_currentLabelType == LabelKind::SYSTEM_FONT) {
        setSystemFontSize(_originalFontSize);
    }
}

// Content

void Label::updateContent() {
    // A changed system font drops the atlas first, which sends the code below down the branch for
    // the system font.
    if (_systemFontDirty) {
        releaseFontAtlas();
        _systemFontDirty = false;
    }
    releaseTextSprites();
    bool finished = true;
    if (_fontAtlas) {
        std::u32string utf32;
        if (StringUtils::UTF8ToUTF32(_utf8Text, utf32))
            _utf32Text = std::move(utf32);
        computeKernings();
        finished = layoutText();
    } else {
        // Text and shadow are made from one definition, so both sprites are rendered with the same
        // settings.
        const FontDefinition definition = systemFontDefinition();
        createTextSprite(definition);
        if (_shadowEnabled)
            createShadowSprite(definition);
    }
    // Comes after the layout, since the lines are drawn to match where the text ended up.
    if (_underlineNode)
        drawUnderline();
    // If the layout gave up, the flag stays set and the next visit tries again.
    if (finished)
        _contentDirty = false;
}

void Label::computeKernings() {
    // Cleared first, so an atlas without a font leaves no kernings from an earlier text.
    _horizontalKernings.clear();
    if (_fontAtlas && _fontAtlas->getFont())
        _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForText(_utf32Text);
}

int Label::getStringLength() {
    // Counts code points rather than bytes: "héllo" takes 6 bytes in UTF-8 but has length 5. Needs
    // no layout.
    _lengthOfString = int(_utf32Text.length());
    return _lengthOfString;
}

int Label::getStringNumLines() {
    if (_contentDirty)
        updateContent();
    // The platform does the wrapping for system fonts, so only line breaks written in the text are
    // counted for them.
    if (_currentLabelType == LabelKind::SYSTEM_FONT)
        countLines();
    return _numberOfLines;
}

void Label::countLines() {
    if (_utf32Text.empty()) {
        _numberOfLines = 0;
        return;
    }
    _numberOfLines = 1;
    // The last character is not examined, so a newline at the very end adds no line: "a\nb\n"
    // counts 2.
    for (size_t i = 0; i + 1 < _utf32Text.length(); ++i)
        if (_utf32Text[i] == U'\n')
            ++_numberOfLines;
}

// Letters

void Label::placeLetter(Sprite* sprite, const LetterRecord& record,
                        const LetterDefinition& definition) const {
    // Turns the glyph's top left corner into the sprite's centre. With a left edge of 10, a width
    // of 8 and a line offset of 20, x is 10 + 4 + 20 = 34; with a top of -2, a height of 12 and a
    // letter offset of 40, y is -2 - 6 + 40 = 32.
    sprite->setPosition(record.positionX + definition.width / 2 + _linesOffsetX[size_t(record.lineIndex)],
                        record.positionY - definition.height / 2 + _letterOffsetY);
}

Sprite* Label::getLetter(int letterIndex) {
    // A raised system-font flag means that the next update will drop the atlas, so no letter is
    // handed out from it.
    if (_systemFontDirty || _currentLabelType == LabelKind::SYSTEM_FONT)
        return nullptr;
    // The index is checked against the layout's records, so these must be current first.
    if (_contentDirty)
        updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _lengthOfString)
        return nullptr;
    const LetterRecord& record = _lettersInfo[size_t(letterIndex)];
    if (!record.valid || record.atlasIndex < 0)
        return nullptr;
    auto found = _letters.find(letterIndex);
    if (found != _letters.end())
        return found->second;

    LetterDefinition definition;
    if (!_fontAtlas->getLetterDefinitionForChar(record.character, definition))
        _fontAtlas->addLetterDefinition(record.character, definition);
    LabelLetter* letter;
    // A glyph without an area has no quad to control, so it gets an empty sprite that can still be
    // moved as a child.
    if (definition.width <= 0 || definition.height <= 0) {
        letter = LabelLetter::create();
    } else {
        const Rect rect(definition.u, definition.v, definition.width, definition.height);
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(definition.textureId), rect);
        // The sprite is tied to the quad that the layout already wrote in the page's atlas, so
        // moving the sprite moves that quad and the letter is not drawn twice.
        letter->setTextureAtlas(_batchNodes[size_t(definition.textureId)]->getTextureAtlas());
        letter->setAtlasIndex(record.atlasIndex);
        placeLetter(letter, record, definition);
        letter->setOpacity(_realOpacity);
        // Scaled like the quad the layout wrote, or the first move would resize it.
        applyLetterScale(letter);
    }
    if (!letter)
        return nullptr;
    // Kept only once it is a child: a label at the tree's depth cap is refused its letters.
    if (!tryAddChild(letter))
        return nullptr;
    // A plain pointer, owned by the child list. onChildDetached removes the entry when the sprite
    // leaves.
    _letters[letterIndex] = letter;
    return letter;
}

void Label::refreshLetterSprites() {
    // Letters past the end are gathered first: their removal's hook takes them out of _letters
    // (a loop over the map would go on from an erased entry), and their handlers may take any
    // letter, or this label, away meanwhile.
    const CalloutHold keep(this);
    Vector<Node*> pastTheEnd;
    for (const auto& entry : _letters)
        if (entry.first >= _lengthOfString)
            pastTheEnd.pushBack(entry.second);
    for (Node* sprite : pastTheEnd)
        Node::removeChild(sprite, true);
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        const int index = it->first;
        Sprite* sprite = it->second;
        // Shortened again by a handler above: its own refresh took those.
        if (index >= _lengthOfString)
            continue;
        const LetterRecord& record = _lettersInfo[size_t(index)];
        LetterDefinition definition;
        // A new layout may have put the letter on another page or at another quad, so each
        // remaining sprite is bound again from its record.
        _fontAtlas->getLetterDefinitionForChar(record.character, definition);
        const auto page = size_t(definition.textureId);
        if (page < _batchNodes.size()) {
            sprite->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            sprite->setTexture(_fontAtlas->getTexture(definition.textureId));
        }
        if (definition.width <= 0 || definition.height <= 0) {
            // Detached from the atlas, because its old quad index may now belong to another
            // letter.
            sprite->setTextureAtlas(nullptr);
        } else {
            const Rect rect(definition.u, definition.v, definition.width, definition.height);
            sprite->setTextureRect(rect, false, rect.size);
            if (page < _batchNodes.size())
                sprite->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            sprite->setAtlasIndex(record.atlasIndex);
        }
        if (size_t(record.lineIndex) < _linesOffsetX.size())
            placeLetter(sprite, record, definition);
        applyLetterScale(sprite);
    }
}

void Label::applyLetterScale(Sprite* sprite) const {
    // A bitmap font with a positive size uses the layout's scale, and a size of zero hides the
    // letter. A label that never had a bitmap font holds -1 and falls through to 1.
    if (_currentLabelType == LabelKind::BITMAP_FONT && _bmFontSize > 0)
        sprite->setScale(_bmfontScale);
    else if (std::fabs(_bmFontSize) < FLT_EPSILON)
        sprite->setScale(0);
    else
        sprite->setScale(1.0f);
}

// Font-atlas events

void Label::onFontAtlasPurged(FontAtlas* atlas) {
    if (!_fontAtlas || _currentLabelType != LabelKind::TRUE_TYPE || atlas != _fontAtlas)
        return;
    // The sprites stay as children so that a user's letters survive the purge; only their hold on
    // the old texture goes.
    for (auto& entry : _letters)
        entry.second->setTexture(nullptr);
    releaseBatchNodes();
    giveBack(_fontAtlas); // the pointer stays until the reset
}

void Label::onFontAtlasReset(FontAtlas* atlas) {
    if (!_fontAtlas || _currentLabelType != LabelKind::TRUE_TYPE || atlas != _fontAtlas)
        return;
    // The reference went back at the purge, so the pointer is dropped without a second release. It
    // has to be null before the font is loaded, or attachFontAtlas would try to give the old atlas
    // back.
    _fontAtlas = nullptr;
    const float lineHeight = _lineHeight;
    setTTFConfig(_fontConfig);
    // A failed load leaves the label as SYSTEM_FONT. Otherwise a line height set by hand is put
    // back over the one the new atlas brought.
    if (_currentLabelType != LabelKind::SYSTEM_FONT && _lineHeight != lineHeight) {
        _lineHeight = lineHeight;
        markDirty();
    }
    // The keys are copied first because getLetter may run a layout, which can erase entries from
    // _letters.
    std::vector<int> indices;
    for (auto& entry : _letters)
        indices.push_back(entry.first);
    // Called for its side effect: the first call runs the pending layout, which binds the existing
    // sprites to the new atlas.
    for (int index : indices)
        getLetter(index);
}

// Node operations

std::string Label::getDescription() const {
    // The buffer takes only the fixed words and the tag, at most 37 characters with an
    // 11-character tag. The text is appended as a string, so its length does not matter.
    char text[64];
    std::snprintf(text, sizeof(text), "<Label | Tag = %d, Label = >", _tag);
    return text + _utf8Text;
}

void Label::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    // The text and shadow sprites are held in members of their own, so the value is passed on to
    // them by hand.
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode)
            _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite)
        _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode)
        _shadowNode->setCameraMask(mask, applyChildren);
}

const Size& Label::getContentSize() const {
    // The size is known only after a layout, so this const getter may rebuild the content,
    // including sprites and batch nodes.
    if (_systemFontDirty || _contentDirty)
        const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    // Called only to bring the layout up to date before the base class works out the box.
    getContentSize();
    return Node::getBoundingBox();
}

void Label::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    if (child == _underlineNode)
        _underlineNode = nullptr;
    for (auto it = _letters.begin(); it != _letters.end(); ++it)
        if (it->second == child) {
            // The erase invalidates the iterator, so the loop must stop here; a sprite is stored
            // under one index only.
            _letters.erase(it);
            break;
        }
}

} // namespace gx
