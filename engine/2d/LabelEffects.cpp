// How a label looks and draws: effects and their programs, colours, the system-font
// sprites, and the three draw paths (a custom command drawing the page atlases, one quad
// command for bitmap fonts and character maps, triangles commands for short texts).
#include "2d/DrawNode.h"
#include "2d/FontAtlas.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/Log.h"
#include "base/SizeCaps.h"
#include "3d/Camera.h"
#include "director/Director.h"
#include "renderer/EffectType.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadIndices.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <new>

namespace gx {

namespace {

bool sameColor(const Color4B& a, const Color4B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Exact comparison works for colours that both came from toColor4F, since equal bytes divide to
// equal floats.
bool sameColor(const Color4F& a, const Color4F& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

Color4F toColor4F(const Color4B& color) {
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// The most quads a label may have and still be drawn with triangles commands. The outline limit
// applies to a path that queues two commands for each page, one for the strokes and one for the
// letters; the atlas limit is for bitmap fonts and character maps without a shadow.
constexpr int kTrueTypeTriangleLimit = 19;
constexpr int kOutlineTriangleLimit = 9;
constexpr int kAtlasTriangleLimit = 12;

} // namespace

// Programs

void Label::selectProgram() {
    // Uniform locations belong to one program, so they are read again whenever the program
    // changes. This has to run after any change to what it reads: the effect, the shadow flag, the
    // distance-field and A8 flags, or the label type.
    switch (_currLabelEffect) {
    case LabelEffectType::GLOW:
        if (_useDistanceField) {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderLabelDFGlow"));
            _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
        }
        break;
    case LabelEffectType::OUTLINE:
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderLabelOutline"));
        _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
        _uniformEffectType = getGLProgram()->getUniformLocation("u_effectType");
        break;
    case LabelEffectType::NORMAL:
        if (_useDistanceField) {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderLabelDFNormal"));
        } else if (_useA8Shader) {
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderLabelNormal"));
        } else if (_currentLabelType == LabelKind::BITMAP_FONT) {
            Texture2D* texture = _fontAtlas ? _fontAtlas->getTexture(0) : nullptr;
            // Without a page texture there is no append type to choose a program by, so the label
            // keeps the program it has.
            if (!texture)
                return;
            if (_shadowEnabled)
                setGLProgramState(
                    GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
            else
                setGLProgram(GLProgramCache::getInstance()->getGLProgram(
                    EffectType::getEffectProgramName(0, texture->getAppendType())));
        } else if (_shadowEnabled) {
            // A shadowed label is drawn by drawText, which hands the matrix over as a uniform, so
            // it needs the program that applies one. Without a shadow the transform goes into the
            // render command instead, and the _noMVP program fits.
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
        } else {
            setGLProgramState(
                GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        }
        break;
    default:
        return;
    }
    if (GLProgram* program = getGLProgram())
        _uniformTextColor = program->getUniformLocation("u_textColor");
}

// Effects

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int) {
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowOffset = offset;
    // createShadowSprite reads these members and the offset, so they are stored before it can be
    // called below.
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;
    // Only an up-to-date system-font label is handled at once. While the content is dirty the
    // sprites would be made from stale text or settings.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition definition = systemFontDefinition();
        if (_shadowNode) {
            // _shadowColor4F still holds the previous colour here and is overwritten only further
            // down. The colour is part of the shadow's image, so a new colour needs a new sprite,
            // while a new offset alone just moves the existing one.
            const Color4B current(std::uint8_t(_shadowColor4F.r * 255), std::uint8_t(_shadowColor4F.g * 255),
                                  std::uint8_t(_shadowColor4F.b * 255), std::uint8_t(_shadowColor4F.a * 255));
            if (!sameColor(current, shadowColor)) {
                _shadowNode.reset();
                createShadowSprite(definition);
            } else {
                _shadowNode->setPosition(Vec2(offset.width, offset.height));
            }
        } else {
            createShadowSprite(definition);
        }
    }
    _shadowColor4F = toColor4F(shadowColor);
    // These two kinds are tinted through vertex colours, and with a shadow they move from the
    // queued quad or triangles commands to drawText, so the program has to change with the path.
    if (_currentLabelType == LabelKind::BITMAP_FONT || _currentLabelType == LabelKind::CHAR_MAP) {
        Texture2D* texture = _fontAtlas ? _fontAtlas->getTexture(0) : nullptr;
        if (texture)
            setGLProgramState(
                GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    // The stroked glyphs grow by the outline on each side.
    if (!withinCap("Label::enableOutline", "outlineSize", outlineSize, SizeCaps::kOutlineSize))
        return;
    // A size of 0 or less is let through only while an outline is in force, so on a label without
    // one the call changes nothing.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffectType::OUTLINE)
        return;
    if (_currentLabelType == LabelKind::TRUE_TYPE) {
        _effectColorF = toColor4F(outlineColor);
        // The outline size is part of the font configuration, so a true-type label needs a new
        // configuration for a new size; a new colour alone is just a uniform set at draw time.
        if (outlineSize > 0 && outlineSize != _fontConfig.outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else {
        const Color4F color = toColor4F(outlineColor);
        if (!sameColor(color, _effectColorF) || float(outlineSize) != _outlineSize) {
            _effectColorF = color;
            _currLabelEffect = LabelEffectType::OUTLINE;
            // For a system font the stroke is drawn into the text image, through
            // systemFontDefinition, so the content has to be rebuilt.
            markDirty();
        }
    }
    _outlineSize = float(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelKind::TRUE_TYPE)
        return;
    // Glow is drawn from distance-field glyphs, so a font without them is swapped for one that has
    // them. The outline size is cleared in the same step, as a label has one current effect at a
    // time.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        markDirty();
    }
    // Set before selectProgram, which picks the program by this value.
    _currLabelEffect = LabelEffectType::GLOW;
    _effectColorF = toColor4F(glowColor);
    selectProgram();
}

void Label::enableItalics() {
    // The lean is put on the node's transform and the glyphs stay as they are, so children lean as
    // well, and a skew the caller had set on this axis is overwritten.
    setRotationSkewX(12);
}

void Label::enableBold() {
    if (_boldEnabled)
        return;
    // Bold is a second copy of the text shifted right by 0.9, made with the shadow machinery. It
    // therefore replaces a shadow set earlier, and drawText uses the text colour in place of the
    // white given here. The extra unit of kerning makes room for the wider letters, and the check
    // above keeps it from being added twice.
    enableShadow(Color4B(255, 255, 255, 255), Size(0.9f, 0), 0);
    setAdditionalKerning(_additionalKerning + 1);
    _boldEnabled = true;
}

void Label::enableUnderline() {
    if (_underlineNode)
        return;
    // The high z-order puts the lines after ordinary children, so they are drawn on top.
    DrawNode* underline = DrawNode::create(2);
    // Kept only once it is a child: the node is not retained otherwise.
    if (!tryAddChild(underline, 100000))
        return;
    _underlineNode = underline;
    markDirty();
}

void Label::enableStrikethrough() {
    if (_strikethroughEnabled)
        return;
    // Strikethrough uses the same node as the underline; the flag only makes drawUnderline raise
    // the lines to mid-height. A label therefore shows one or the other, not both.
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::drawUnderline() {
    // The caller must have checked that _underlineNode is set. Clearing first keeps lines of the
    // previous layout from piling up under the new ones.
    _underlineNode->clear();
    if (_numberOfLines > 0) {
        const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                            _displayedColor.b / 255.0f, 1);
        // Lines are spread evenly over the text height, the first at the top. A height of 60 with
        // 3 lines gives 20 each, a stroke of about 3.3 and y values of 40, 20 and 0, or 50, 30 and
        // 10 when struck through.
        const float lineHeight = _textDesiredHeight / float(_numberOfLines);
        _underlineNode->setLineWidth(lineHeight / 6);
        // The bounds on both arrays keep a line count that is ahead of the measured widths or
        // offsets from reading past their ends.
        for (int i = 0; i < _numberOfLines && i < int(_linesWidth.size()) && i < int(_linesOffsetX.size());
             ++i) {
            float y = lineHeight * float(_numberOfLines - i - 1);
            if (_strikethroughEnabled)
                y += lineHeight / 2;
            const float x = _linesOffsetX[std::size_t(i)];
            _underlineNode->drawLine(Vec2(x, y), Vec2(x + _linesWidth[std::size_t(i)], y), color);
        }
    } else if (_textSprite) {
        // A system-font text is one image with no line data here, so it gets a single line across
        // the whole sprite, in the sprite's own displayed colour.
        const Size size = _textSprite->getContentSize();
        const Color3B& shown = _textSprite->getDisplayedColor();
        const Color4F color(shown.r / 255.0f, shown.g / 255.0f, shown.b / 255.0f, 1);
        _underlineNode->setLineWidth(size.height / 6);
        const float y = _strikethroughEnabled ? size.height / 2 : 0.0f;
        _underlineNode->drawLine(Vec2(0, y), Vec2(size.width, y), color);
    }
}

void Label::disableEffect() {
    disableEffect(LabelEffectType::ALL);
}

void Label::disableEffect(LabelEffectType effect) {
    switch (effect) {
    case LabelEffectType::OUTLINE:
        if (_currLabelEffect == LabelEffectType::OUTLINE) {
            if (_currentLabelType == LabelKind::TRUE_TYPE) {
                // A true-type outline lives in the font configuration, so the font is set again
                // without it before the effect returns to normal.
                _fontConfig.outlineSize = 0;
                setTTFConfig(_fontConfig);
            }
            _currLabelEffect = LabelEffectType::NORMAL;
            markDirty();
        }
        break;
    case LabelEffectType::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            _shadowNode.reset();
            // The shadow flag takes part in the choice of program, so the choice is made again
            // after clearing it.
            selectProgram();
        }
        break;
    case LabelEffectType::GLOW:
        if (_currLabelEffect == LabelEffectType::GLOW) {
            // The font keeps its distance field, and selectProgram then picks the plain
            // distance-field program for it.
            _currLabelEffect = LabelEffectType::NORMAL;
            selectProgram();
        }
        break;
    case LabelEffectType::ITALICS:
        setRotationSkewX(0);
        break;
    case LabelEffectType::BOLD:
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1;
            // Bold borrowed the shadow, so it takes the shadow away with it. The guard matters for
            // the kerning, which must drop only by what enableBold added.
            disableEffect(LabelEffectType::SHADOW);
        }
        break;
    case LabelEffectType::UNDERLINE:
        if (_underlineNode)
            removeChild(_underlineNode, true); // clears the pointer
        break;
    case LabelEffectType::STRIKETHROUGH:
        _strikethroughEnabled = false;
        // The lines live in the shared underline node, so removing the strikethrough means
        // removing that node.
        disableEffect(LabelEffectType::UNDERLINE);
        break;
    case LabelEffectType::ALL:
        // BOLD and STRIKETHROUGH call back into SHADOW and UNDERLINE, whose own checks make the
        // second call do nothing.
        disableEffect(LabelEffectType::SHADOW);
        disableEffect(LabelEffectType::GLOW);
        disableEffect(LabelEffectType::OUTLINE);
        disableEffect(LabelEffectType::ITALICS);
        disableEffect(LabelEffectType::BOLD);
        disableEffect(LabelEffectType::UNDERLINE);
        disableEffect(LabelEffectType::STRIKETHROUGH);
        break;
    default:
        break;
    }
}

void Label::setTextColor(const Color4B& color) {
    // The system font has its colour drawn into the image and needs a rebuild, compared against
    // the old value before it is overwritten. A true-type label reads _textColorF each time it
    // draws.
    if (_currentLabelType == LabelKind::SYSTEM_FONT && !sameColor(color, _textColor))
        markDirty();
    _textColor = color;
    _textColorF = toColor4F(color);
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // Tells createTextSprite and createShadowSprite to pass the blend function on, since sprites
    // made later would otherwise start with their own.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode)
            _shadowNode->setBlendFunc(blendFunc);
    }
}

// Colours

void Label::updateColor() {
    if (_batchNodes.empty())
        return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplies the colour: a channel of 200 at opacity 128 becomes 200 * 128 / 255, cut down
    // to 100. The alpha byte stays at 128.
    if (_isOpacityModifyRGB) {
        color.r = std::uint8_t(color.r * _displayedOpacity / 255.0f);
        color.g = std::uint8_t(color.g * _displayedOpacity / 255.0f);
        color.b = std::uint8_t(color.b * _displayedOpacity / 255.0f);
    }
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        const std::int64_t count = atlas->getTotalQuads();
        if (count == 0)
            continue;
        V3F_C4B_T2F_Quad* quads = atlas->getQuads(); // marks them for the next upload
        for (std::int64_t i = 0; i < count; ++i)
            quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // Runs first because it works out _displayedColor, which is then handed down to the sprites
    // and letters as their parent colour.
    Node::updateDisplayedColor(parentColor);
    // The text and shadow sprites are held by pointer and visited by hand, so the label itself has
    // to pass colour and opacity on to them.
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode)
            _shadowNode->updateDisplayedColor(_displayedColor);
    }
    if (_underlineNode)
        markDirty(); // the lines take the new colour
    for (auto& entry : _letters)
        entry.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode)
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& entry : _letters)
        entry.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setOpacityModifyRGB(bool modify) {
    if (modify == _isOpacityModifyRGB)
        return;
    _isOpacityModifyRGB = modify;
    // The premultiplied colours are stored in the quads, so switching the mode means writing them
    // again.
    updateColor();
}

// The system-font path

FontDefinition Label::systemFontDefinition() const {
    FontDefinition definition;
    definition._fontName = _systemFont;
    // A size of NaN or past an int draws nothing rather than convert to no int.
    const bool sizeFits = _systemFontSize > -2147483520.0f && _systemFontSize < 2147483520.0f;
    definition._fontSize = sizeFits ? int(_systemFontSize) : 0;
    definition._alignment = _hAlignment;
    definition._vertAlignment = _vAlignment;
    definition._dimensions = Size(_labelWidth, _labelHeight);
    definition._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition._fontAlpha = _textColor.a;
    // The shadow is a separate sprite made by createShadowSprite, so it must not be drawn into the
    // text image as well.
    definition._shadow._shadowEnabled = false;
    definition._enableWrap = _enableWrap;
    definition._overflow = int(_overflow);
    // Both the effect and a size above 0 are needed, so an outline set to size 0 leaves no stroke
    // in the image.
    if (_currLabelEffect == LabelEffectType::OUTLINE && _outlineSize > 0) {
        definition._stroke._strokeEnabled = true;
        definition._stroke._strokeSize = _outlineSize;
        definition._stroke._strokeColor =
            Color3B(std::uint8_t(_effectColorF.r * 255), std::uint8_t(_effectColorF.g * 255),
                    std::uint8_t(_effectColorF.b * 255));
        definition._stroke._strokeAlpha = std::uint8_t(_effectColorF.a * 255);
    } else {
        definition._stroke._strokeEnabled = false;
    }
    return definition;
}

void Label::releaseTextSprites() {
    _textSprite.reset();
    _shadowNode.reset();
}

void Label::createTextSprite(const FontDefinition& definition) {
    _currentLabelType = LabelKind::SYSTEM_FONT;
    auto* texture = new (std::nothrow) Texture2D();
    texture->initWithString(_utf8Text.c_str(), definition);
    _textSprite.reset(Sprite::createWithTexture(texture));
    // Drops the reference that came with new, so the sprite alone keeps the texture alive, and if
    // no sprite was made the texture is freed here.
    texture->release();
    if (!_textSprite)
        return;
    // The sprite is not made a child of the label, so camera mask, z-order, blending, colour and
    // opacity are copied by hand. The zero anchor lines its bottom-left corner up with the label's
    // origin, and its size becomes the label's.
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(_globalZOrder);
    _textSprite->setAnchorPoint(Vec2());
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty)
        _textSprite->setBlendFunc(_blendFunc);
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSprite(const FontDefinition& definition) {
    if (!_textSprite)
        return;
    // When the shadow would look just like the text, both sprites share one texture. A stroke
    // rules that out, because the shadow has to draw it in the shadow colour: white text with a
    // white stroke and a white shadow still gets a second image.
    const bool sameLook =
        !definition._stroke._strokeEnabled && definition._fontFillColor.r == _shadowColor3B.r &&
        definition._fontFillColor.g == _shadowColor3B.g && definition._fontFillColor.b == _shadowColor3B.b &&
        definition._fontAlpha == _shadowOpacity;
    if (sameLook) {
        _shadowNode.reset(Sprite::createWithTexture(_textSprite->getTexture()));
    } else {
        FontDefinition shadowDefinition = definition;
        shadowDefinition._fontFillColor = _shadowColor3B;
        shadowDefinition._fontAlpha = _shadowOpacity;
        // The stroke takes the shadow's colour too, so that the shadow comes out as one flat
        // shape.
        shadowDefinition._stroke._strokeColor = _shadowColor3B;
        shadowDefinition._stroke._strokeAlpha = _shadowOpacity;
        auto* texture = new (std::nothrow) Texture2D();
        texture->initWithString(_utf8Text.c_str(), shadowDefinition);
        _shadowNode.reset(Sprite::createWithTexture(texture));
        texture->release();
    }
    if (!_shadowNode)
        return;
    if (_blendFuncDirty)
        _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(_globalZOrder);
    _shadowNode->setAnchorPoint(Vec2());
    // The offset is in the label's own space, because drawContent visits this sprite with the
    // label's transform.
    _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

void Label::applyFontDefinition(const FontDefinition& definition) {
    _systemFont = definition._fontName;
    _systemFontSize = float(definition._fontSize);
    _hAlignment = definition._alignment;
    _vAlignment = definition._vertAlignment;
    setDimensions(definition._dimensions.width, definition._dimensions.height);
    const Color3B& fill = definition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, definition._fontAlpha));
    // The sizes and the opacity come from a script's table: converted within what they can be
    // (a size past the outline cap is refused as such, an opacity is 0 to 1).
    const FontStroke& stroke = definition._stroke;
    constexpr float kPastCap = static_cast<float>(SizeCaps::kOutlineSize) + 1.0f;
    // A size of NaN fails the comparison with 0. A huge one is cut to one past the cap before the
    // cast, so it fits an int and enableOutline still refuses it instead of drawing the largest
    // outline allowed.
    if (stroke._strokeEnabled && stroke._strokeSize > 0)
        enableOutline(
            Color4B(stroke._strokeColor.r, stroke._strokeColor.g, stroke._strokeColor.b, stroke._strokeAlpha),
            int(std::min(stroke._strokeSize, kPastCap)));
    const FontShadow& shadow = definition._shadow;
    // NaN and negative values become 0 and anything above 1 becomes 1, so the byte stays in range:
    // 0.5 gives 127 and 7 gives 255.
    const float opacity = shadow._shadowOpacity >= 0.0f ? std::min(shadow._shadowOpacity, 1.0f) : 0.0f;
    if (shadow._shadowEnabled)
        enableShadow(Color4B(0, 0, 0, std::uint8_t(opacity * 255)), shadow._shadowOffset, 0);
}

// Visiting and drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // An empty label with children still goes on, since the children have to be visited.
    if (!_visible || (_utf8Text.empty() && _children.empty()))
        return;
    // Comes before the flags are worked out, because new content can change the content size and
    // with it the transform.
    if (_systemFontDirty || _contentDirty)
        updateContent();
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (!_utf8Text.empty() && _shadowEnabled && (_shadowDirty || (flags & FLAGS_DIRTY_MASK))) {
        // Moves the label by the offset for a moment to get the transform the shadow needs, then
        // moves it back. The first markTransformDirty makes the matrix be computed from the
        // shifted position, and the second keeps that shifted matrix from being used for the label
        // itself. The offset therefore counts in the parent's coordinates.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        markTransformDirty();
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &_shadowTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        markTransformDirty();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Outside the camera only a label with neither children nor a text sprite can stop here; those
    // two are still visited below. This return stands before pushMatrix, so the matrix stack stays
    // balanced.
    if (_children.empty() && !_textSprite && !visibleByCamera)
        return;
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    if (!_children.empty()) {
        sortAllChildren();
        // The label's own content is passed in as a callback so that it is drawn in its place
        // among the sorted children.
        visitChildrenAround(renderer, flags, [&] { drawContent(visibleByCamera, renderer, flags); });
    } else {
        drawContent(visibleByCamera, renderer, flags);
    }
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Label::drawContent(bool visibleByCamera, Renderer* renderer, std::uint32_t flags) {
    if (_textSprite) {
        // The shadow is visited first so that the text lies over it.
        if (_shadowNode)
            _shadowNode->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::updateLetterTransforms() {
    for (auto& entry : _letters)
        entry.second->updateTransform();
}

void Label::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_batchNodes.empty() || _lengthOfString < 1)
        return;
    Camera* camera = Camera::getVisitingCamera();
    // The last visibility result is used again only for the default camera, with an unmoved label
    // and an unchanged view. In other cases it is computed afresh, since what one camera sees says
    // nothing about another.
    if (!(camera && camera == Camera::getDefaultCamera() && !(flags & FLAGS_TRANSFORM_DIRTY) &&
          !camera->isViewProjectionUpdated()))
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds)
        return;

    if (_currentLabelType == LabelKind::BITMAP_FONT && _fontAtlas) {
        // The page image was replaced (a missing image arrived): draw with the new one.
        Texture2D* page = _fontAtlas->getTexture(0);
        if (page && _batchNodes[0]->getTexture() != page) {
            // The atlas gets the new texture before the rebuild, and the program is chosen last
            // because for a bitmap font it depends on the page's append type.
            _batchNodes[0]->getTextureAtlas()->setTexture(page);
            updateContent();
            selectProgram();
        }
    }

    std::int64_t quads = 0;
    for (SpriteBatchNode* batchNode : _batchNodes)
        quads += batchNode->getTextureAtlas()->getTotalQuads();

    // A shadow needs a second pass with its own matrix and colours, which only the custom command
    // gives. Short true-type texts without one take the triangles path: up to 19 quads plain or 9
    // outlined, so 10 outlined letters already go through drawText.
    if (_shadowEnabled || _currentLabelType == LabelKind::TRUE_TYPE ||
        _currentLabelType == LabelKind::SYSTEM_FONT) {
        if (_currentLabelType == LabelKind::TRUE_TYPE && !_shadowEnabled &&
            ((quads <= kTrueTypeTriangleLimit && _currLabelEffect == LabelEffectType::NORMAL) ||
             (quads <= kOutlineTriangleLimit && _currLabelEffect == LabelEffectType::OUTLINE))) {
            drawWithTriangles(renderer, transform, flags & FLAGS_TRANSFORM_DIRTY);
            return;
        }
        _customCommand.init(_globalZOrder, transform, flags);
        // The function runs later, when the renderer works through its queue, so the transform is
        // captured by value. The label and its _customCommand must still exist by then.
        _customCommand.func = [this, transform] { drawText(transform); };
        renderer->addCommand(&_customCommand);
        return;
    }

    updateLetterTransforms();
    // From here on only bitmap fonts and character maps without a shadow are left, and they draw
    // from the first page alone.
    TextureAtlas* atlas = _batchNodes[0]->getTextureAtlas();
    if (atlas->getTotalQuads() == 0)
        return;
    Texture2D* texture = atlas->getTexture();
    if (quads <= kAtlasTriangleLimit) {
        if (_trianglesDirty || _pageTriangles.empty())
            fillPageTriangles();
        // Clears a callback that drawWithTriangles may have left in this slot, which would set
        // uniforms of a true-type program.
        _trianglesCommands[0].setDrawCallback(nullptr);
        _trianglesCommands[0].init(_globalZOrder, texture->getName(), _glProgramState, _blendFunc,
                                   _pageTriangles[0].triangles, transform, flags);
        renderer->addCommand(&_trianglesCommands[0]);
    } else {
        // Never more quads in one command than its 16-bit indices reach.
        V3F_C4B_T2F_Quad* all = atlas->getQuads();
        const std::int64_t total = atlas->getTotalQuads();
        // Rounds up, so one quad more than MAX_QUADS gives two commands, the second with a count
        // of 1.
        const std::int64_t commands = (total + QuadCommand::MAX_QUADS - 1) / QuadCommand::MAX_QUADS;
        while (std::int64_t(_quadCommands.size()) < commands)
            _quadCommands.push_back(std::make_unique<QuadCommand>());
        for (std::int64_t i = 0; i < commands; ++i) {
            const std::int64_t first = i * QuadCommand::MAX_QUADS;
            const int count = int(std::min<std::int64_t>(QuadCommand::MAX_QUADS, total - first));
            QuadCommand& command = *_quadCommands[size_t(i)];
            command.init(_globalZOrder, texture->getName(), _glProgramState, _blendFunc, all + first, count,
                         transform, flags);
            renderer->addCommand(&command);
        }
    }
}

void Label::fillPageTriangles() {
    _trianglesDirty = false;
    const size_t pages = _batchNodes.size();
    if (_pageTriangles.size() < pages) {
        // Commands of the array may be queued (the label was drawn into a render texture).
        if (Renderer* renderer = Renderer::current())
            renderer->resizeCommands(_trianglesCommands, pages * 2);
        else
            _trianglesCommands.resize(pages * 2);
        _pageTriangles.resize(pages);
    }
    for (size_t i = 0; i < pages; ++i) {
        TextureAtlas* atlas = _batchNodes[i]->getTextureAtlas();
        const std::int64_t count = atlas->getTotalQuads();
        PageTriangles& page = _pageTriangles[i];
        // A quad is two triangles, so it takes 6 indices over 4 vertices: 10 quads give 60 indices
        // and 40 vertices.
        page.indices.resize(size_t(count * 6));
        fillQuadIndices(page.indices.data(), count);
        // Points into the atlas's own quad array without copying, so it holds only while that
        // array stays where it is. _trianglesDirty has to be set when the quads are laid out anew.
        page.triangles.verts = &atlas->getQuads()->tl;
        page.triangles.indices = page.indices.data();
        page.triangles.vertCount = int(count * 4);
        page.triangles.indexCount = int(count * 6);
    }
}

void Label::setTextColorUniform(GLProgram* program, const Color4F& color) {
    program->setUniformLocationWith4f(_uniformTextColor, color.r, color.g, color.b, color.a);
}

void Label::drawWithTriangles(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_trianglesDirty || _pageTriangles.size() < _batchNodes.size())
        fillPageTriangles();
    // Letters moved since the last frame go into the quads before they are copied.
    updateLetterTransforms();
    const size_t pages = _batchNodes.size();
    GLProgram* program = getGLProgram();
    if (_currentLabelType == LabelKind::TRUE_TYPE && _currLabelEffect == LabelEffectType::OUTLINE &&
        pages > 0) {
        // All outline commands are queued before any letter command, so a stroke never covers a
        // neighbouring letter, even one from another page.
        for (size_t i = 0; i < pages; ++i) {
            TrianglesCommand& command = _trianglesCommands[pages + i];
            // The callback sets the uniforms at draw time because other labels may use the same
            // program in between. The matrix is the identity since the transform already goes in
            // through init.
            command.setDrawCallback([this, program] {
                program->setUniformsForBuiltins(Mat4::IDENTITY);
                updateLetterTransforms();
                setTextColorUniform(program, _textColorF);
                // In the outline program, 1 selects the stroke, 0 the letters and 2 the shadow,
                // which drawShadowPass uses.
                program->setUniformLocationWith1i(_uniformEffectType, 1);
                program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                  _effectColorF.b, _effectColorF.a);
            });
            command.init(_globalZOrder, _batchNodes[i]->getTexture()->getName(), _glProgramState, _blendFunc,
                         _pageTriangles[i].triangles, transform, flags);
            renderer->addCommand(&command);
        }
    }
    for (size_t i = 0; i < pages; ++i) {
        TrianglesCommand& command = _trianglesCommands[i];
        command.setDrawCallback([this, program] {
            program->setUniformsForBuiltins(Mat4::IDENTITY);
            updateLetterTransforms();
            if (_currentLabelType == LabelKind::TRUE_TYPE) {
                program->setUniformLocationWith1i(_uniformEffectType, 0);
                setTextColorUniform(program, _textColorF);
            }
        });
        command.init(_globalZOrder, _batchNodes[i]->getTexture()->getName(), _glProgramState, _blendFunc,
                     _pageTriangles[i].triangles, transform, flags);
        renderer->addCommand(&command);
    }
}

void Label::drawText(const Mat4& transform) {
    GLProgram* program = getGLProgram();
    // Runs from the custom command. The program has to be in use before the uniforms below are
    // set.
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The shadow goes first to lie underneath. It also leaves _shadowTransform in the matrix
    // uniform, so the label's own transform must be set after it.
    if (_shadowEnabled)
        drawShadowPass(program, _boldEnabled ? _textColorF : _shadowColor4F);
    program->setUniformsForBuiltins(transform);
    updateLetterTransforms();
    if (_currentLabelType == LabelKind::TRUE_TYPE) {
        if (_currLabelEffect == LabelEffectType::GLOW) {
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                              _effectColorF.b, _effectColorF.a);
        } else if (_currLabelEffect == LabelEffectType::OUTLINE) {
            // The same quads are drawn twice, first as strokes in the effect colour, then as
            // letters over them once the type is back at 0.
            program->setUniformLocationWith1i(_uniformEffectType, 1);
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                              _effectColorF.b, _effectColorF.a);
            for (SpriteBatchNode* batchNode : _batchNodes)
                batchNode->getTextureAtlas()->drawQuads();
            program->setUniformLocationWith1i(_uniformEffectType, 0);
        }
        setTextColorUniform(program, _textColorF);
    }
    for (SpriteBatchNode* batchNode : _batchNodes)
        batchNode->getTextureAtlas()->drawQuads();
}

void Label::drawShadowPass(GLProgram* program, const Color4F& color) {
    if (_currentLabelType == LabelKind::TRUE_TYPE) {
        if (_currLabelEffect == LabelEffectType::OUTLINE) {
            program->setUniformLocationWith1i(_uniformEffectType, 2);
            program->setUniformLocationWith4f(_uniformEffectColor, color.r, color.g, color.b, color.a);
        } else {
            // The vertex colours multiply the displayed colour back in; a zero channel
            // cannot be divided out, and nothing of it shows anyway.
            auto undo = [](float channel, std::uint8_t displayed) {
                // With a channel of 0.2 and a displayed value of 51 this gives 1.0, and the vertex
                // colour's 51 / 255 brings it back to 0.2. Alpha is passed on as it is, so the
                // label's opacity still fades the shadow.
                return displayed == 0 ? 0.0f : channel / displayed * 255.0f;
            };
            setTextColorUniform(program,
                                Color4F(undo(color.r, _displayedColor.r), undo(color.g, _displayedColor.g),
                                        undo(color.b, _displayedColor.b), color.a));
            if (_currLabelEffect == LabelEffectType::GLOW)
                program->setUniformLocationWith4f(_uniformEffectColor, color.r, color.g, color.b, color.a);
        }
        program->setUniformsForBuiltins(_shadowTransform);
        updateLetterTransforms();
        for (SpriteBatchNode* batchNode : _batchNodes)
            batchNode->getTextureAtlas()->drawQuads();
        return;
    }
    const Color3B savedColor = _realColor;
    const std::uint8_t savedOpacity = _displayedOpacity;
    // Without a text colour uniform, the shadow colour has to go into the vertex colours. The
    // opacity is changed before setColor so that the quads are recoloured with both: a shadow
    // alpha of 0.5 on an opacity of 200 gives 100.
    _displayedOpacity = std::uint8_t(color.a * _displayedOpacity);
    setColor(Color3B(std::uint8_t(color.r * 255), std::uint8_t(color.g * 255), std::uint8_t(color.b * 255)));
    program->setUniformsForBuiltins(_shadowTransform);
    updateLetterTransforms();
    for (SpriteBatchNode* batchNode : _batchNodes)
        batchNode->getTextureAtlas()->drawQuads();
    // Put back in the same order, opacity first, so that setColor returns the quads to the label's
    // own look before drawText draws them again.
    _displayedOpacity = savedOpacity;
    setColor(savedColor);
}

} // namespace gx
