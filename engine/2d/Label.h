/*
 * Declares the text node together with the records its layout leaves behind. Setters change the
 * stored text, font or box and raise dirty flags; a visit, or a getter that needs the layout, then
 * runs updateContent. That produces either one record and quad per letter, grouped by atlas page,
 * or the sprites of the system font. The letter records link the parts: getLetter uses them to tie
 * a child sprite to its quad, and refreshLetterSprites uses them to bind those sprites again after
 * a new layout. The font kind decides which of the size and font fields are in use.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/LabelProtocol.h"
#include "2d/Node.h"
#include "2d/TTFConfig.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "base/Vector.h"
#include "event/EventListenerCustom.h"
#include "math/Rect.h"
#include "renderer/BlendFunc.h"
#include "renderer/BlendProtocol.h"
#include "renderer/CustomCommand.h"
#include "renderer/FontDefinition.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"

namespace gx {

class DrawNode;
class EventListenerCustom;
class FontAtlas;
struct LetterDefinition;
class GLProgram;
class LabelLetter;
class Sprite;
class SpriteBatchNode;
class Texture2D;

// Decides which field holds the font size and how a new size is applied. A font that cannot be
// loaded puts the label back to SYSTEM_FONT.
enum class LabelKind { TRUE_TYPE = 0, BITMAP_FONT = 1, CHAR_MAP = 2, SYSTEM_FONT = 3 };

// SHRINK lowers the font size and remembers the original one; character maps refuse it because
// they have no size to lower. RESIZE_HEIGHT holds the height at 0 and keeps wrapping on.
enum class LabelOverflow { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

// The label stores one of these as its current effect. Bold and strikethrough have flags of their
// own and the underline has its node, so they can be combined with an outline.
enum class LabelEffectType {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8,
};

// Where the layout put one code point of the text.
struct LetterRecord {
    char32_t character = 0;
    bool valid = false;     // has a glyph and is drawn
    float positionX = 0.0f; // left edge, before the line offset
    float positionY = 0.0f; // top edge (0 or below), before the letter offset
    int atlasIndex = -1;    // quad in its page's atlas
    // Index into _linesOffsetX, which holds the shift that alignment gives the line.
    int lineIndex = 0;
};

// A text node over one of four font kinds: TrueType, bitmap font and character map draw
// one quad per letter from a font atlas (one batch node per atlas page, never children);
// the system font has the platform render the whole text into one sprite. Content is
// rebuilt lazily on the next visit after a change.
// Label.cpp: creation, fonts, properties, letters and font-atlas events;
// LabelLayout.cpp: wrapping, alignment, overflow and the letter quads;
// LabelEffects.cpp: effects, colours, the system-font sprites and drawing.
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    // The create functions return an autoreleased label; those that load a font file or atlas
    // return null when that fails.
    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(),
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // Keeps the whole config, with outline, distance field and styles, where the overload above
    // sets only path and size.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // The text is laid out at the font's own size until setBMFontSize changes it.
    static Label* createWithBMFont(const std::string& bmfontFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2());
    static Label* createWithCharMap(const std::string& plistFile);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);

    // Leaves an empty system-font label that already listens for font-atlas events, so it can be
    // used without any init call.
    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    // False, with the label unchanged, when the font file does not exist.
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);
    // Also false when the config is refused or the font cannot be loaded; in the second case the
    // label has been reset.
    bool initWithTTF(const TTFConfig& config, const std::string& text,
                     TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    // Font set-up; a font that cannot be loaded resets the label and answers false.
    virtual bool setTTFConfig(const TTFConfig& config);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    // A fontSize of 0 takes the size stored in the font, a positive one replaces it, and a
    // negative one keeps the size the label had.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2(),
                                   float fontSize = 0);
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    // A changed name or size turns a label of any kind into a system-font label at the next
    // content update.
    virtual void setSystemFontName(const std::string& font);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Makes the next content update release any font atlas and render the text through the
    // platform again, even if name and size are unchanged.
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }

    // Effects (LabelEffects.cpp).
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // With y growing upwards, the default offset puts the shadow to the right of the text and
    // below it.
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255),
                              const Size& offset = Size(2, -2), int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor,
                               GX_AT_MOST(gx::SizeCaps::kOutlineSize) int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    // applyTTFConfig calls these four again for each style the config asks for, so they have to
    // cope with a font that was just replaced.
    void enableItalics();
    void enableBold();
    // Lines under (or through) each text line, drawn by a child draw node.
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffect();
    virtual void disableEffect(LabelEffectType effect);

    // Runs at once, whatever the dirty flags say. When a shrinking layout gives up, the content
    // stays dirty.
    GX_SCRIPT_SAFE("lays the text out again from the label's own state") virtual void updateContent();
    // The sprite of one letter, to move or animate; null for system fonts, indices past the
    // text and letters that are not drawn.
    virtual Sprite* getLetter(int letterIndex);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    virtual void applyFontDefinition(const FontDefinition& definition);

    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    void setDimensions(float width, float height);
    // Passes the other side as it is stored, so one side changes and the wrapping width follows.
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    const Size& getDimensions() const { return _labelDimensions; }
    float getWidth() const { return _labelWidth; }
    float getHeight() const { return _labelHeight; }
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Holds until a different font atlas is attached, which brings its own height.
    void setLineHeight(float height);
    float getLineHeight() const;
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return _lineSpacing; }
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    void setOverflow(LabelOverflow overflow);
    LabelOverflow getOverflow() const { return _overflow; }
    void setBMFontSize(float fontSize);
    float getBMFontSize() const { return _bmFontSize; }
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    // Not const because it also stores the length, in code points.
    int getStringLength();
    // May run a layout. For system fonts it counts the line breaks in the text and not the lines
    // the platform wrapped.
    int getStringNumLines();
    void setClipMarginEnabled(bool enabled) { _clipEnabled = enabled; }
    bool isClipMarginEnabled() const { return _clipEnabled; }
    // Borrowed from the label and null for system fonts. Any change of font may give the atlas
    // back, so callers must not keep the pointer.
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelKind getLabelKind() const { return _currentLabelType; }
    LabelEffectType getLabelEffectType() const { return _currLabelEffect; }
    Color4F getEffectColor() const { return _effectColorF; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    const Color4F& getShadowColor() const { return _shadowColor4F; }
    float getShadowBlurRadius() const { return _shadowBlurRadius; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    bool isBold() const { return _boldEnabled; }
    DrawNode* getUnderlineNode() const { return _underlineNode; }
    bool isStrikethroughEnabled() const { return _strikethroughEnabled; }
    // Emptied whenever the atlas is replaced, purged or released, so neither the nodes nor their
    // positions in the list should be kept.
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }

    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    // Short TrueType texts: one triangles command per page, so the renderer can batch them.
    void drawWithTriangles(Renderer* renderer, const Mat4& transform, std::uint32_t flags);

protected:
    // A letter sprite or the underline leaving (by any route) is forgotten.
    void onChildDetached(Node* child) override;
    void updateColor() override;
    // Retains the new atlas and gives the old one back; null detaches. The font kind must be set
    // before the call, and TrueType callers select the program themselves afterwards.
    virtual void attachFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false,
                                 bool useA8Shader = false);
    // Places the letters and writes their quads; false when a shrinking label gave up
    // this pass (the content stays dirty and is laid out again).
    virtual bool layoutText();
    // Has to run after a change to the kind, the effect or the shader flags.
    virtual void selectProgram();

    void resetLabel();
    // Loads the font without touching _originalFontSize, which lets a temporary size pass through
    // while the base size is kept.
    bool applyTTFConfig(const TTFConfig& config);
    // Raises both flags together, because a new layout also makes the triangles copied from the
    // old one stale.
    void markDirty() { _contentDirty = _trianglesDirty = true; }
    void releaseBatchNodes();
    void releaseFontAtlas();
    // The two handlers work as a pair: the purge gives the reference back but keeps the pointer
    // for comparison, and the reset clears it and loads the font again. Both ignore other atlases
    // and labels that are not TrueType.
    void onFontAtlasPurged(FontAtlas* atlas);
    void onFontAtlasReset(FontAtlas* atlas);
    void refreshLetterSprites();
    void applyLetterScale(Sprite* sprite) const;
    void placeLetter(Sprite* sprite, const LetterRecord& record, const LetterDefinition& definition) const;
    float renderingFontSize() const;
    void rescaleToBaseFontSize();
    // Lays the text out before returning, while restoreBaseFontSize leaves that to the next
    // update.
    void applyFontSize(float fontSize);
    void restoreBaseFontSize();
    void computeKernings();
    void countLines();

    // Layout (LabelLayout.cpp).
    using TokenLength = int (Label::*)(const std::u32string& text, int start, int length) const;
    int nextWordLength(const std::u32string& text, int start, int length) const;
    // Makes each code point a token of its own, so a line can break anywhere. The unused
    // parameters are there to match TokenLength.
    int nextCharLength(const std::u32string&, int, int) const { return 1; }
    // The token function decides where lines may break, so one routine can wrap both by word and
    // by character.
    void wrapText(TokenLength tokenLength);
    void wrapByPreference();
    void computeLineOffsets();
    bool buildLetterQuads();
    bool textOverflowsHeight() const;
    bool textOverflowsWidth() const;
    bool letterOutsideWidth(float x, int line) const;
    // The test is passed in as a member function; textOverflowsHeight and textOverflowsWidth have
    // the matching form.
    void shrinkToFit(bool (Label::*test)() const);
    void storeLetter(float x, float y, char32_t character, int index, int line);
    void storePlaceholder(int index, char32_t character);
    void updateBitmapFontScale();
    bool hasDefinition(char32_t character, LetterDefinition* definition) const;

    // Effects and drawing (LabelEffects.cpp).
    FontDefinition systemFontDefinition() const;
    void createTextSprite(const FontDefinition& definition);
    void createShadowSprite(const FontDefinition& definition);
    void releaseTextSprites();
    void drawContent(bool visibleByCamera, Renderer* renderer, std::uint32_t flags);
    void drawText(const Mat4& transform);
    void drawShadowPass(GLProgram* program, const Color4F& color);
    void updateLetterTransforms();
    void fillPageTriangles();
    void setTextColorUniform(GLProgram* program, const Color4F& color);
    void drawUnderline();

    // Set before attachFontAtlas is called, which reads it.
    LabelKind _currentLabelType = LabelKind::SYSTEM_FONT;
    bool _contentDirty = false;
    // The code points of _utf8Text. Letter indices and the string length count in these, not in
    // bytes.
    std::u32string _utf32Text;
    std::string _utf8Text;
    int _numberOfLines = 0;
    std::string _bmFontPath;
    // The config in use. While the text is shrunk, its size is below _originalFontSize.
    TTFConfig _fontConfig;
    float _outlineSize = 0.0f;
    // Tells updateContent to drop the font atlas. Attaching an atlas clears it, so the last font
    // that was set wins.
    bool _systemFontDirty = false;
    std::string _systemFont;
    float _systemFontSize = 12.0f;
    // Exists only while the platform renders the text; getLetter and getLineHeight test it to tell
    // the two ways of drawing apart.
    RefPtr<Sprite> _textSprite;
    RefPtr<Sprite> _shadowNode;
    FontAtlas* _fontAtlas = nullptr;           // retained; given back through the registry
    std::vector<SpriteBatchNode*> _batchNodes; // retained, one per page, not children
    std::vector<LetterRecord> _lettersInfo;
    RefPtr<Sprite> _reusedLetter;
    Rect _reusedRect;
    // Letters at this index and beyond are removed when the sprites are refreshed after a shorter
    // text.
    int _lengthOfString = 0;
    float _lineHeight = 0.0f;
    float _lineSpacing = 0.0f;
    float _additionalKerning = 0.0f;
    std::vector<int> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    // Equal to _labelWidth after setDimensions; set separately only while that width is 0.
    float _maxLineWidth = 0.0f;
    // The same values as _labelWidth and _labelHeight, kept as a Size so that getDimensions can
    // return a reference.
    Size _labelDimensions;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0.0f;
    std::vector<float> _linesWidth;
    // One entry per line, looked up with LetterRecord::lineIndex.
    std::vector<float> _linesOffsetX;
    // Added to the y of each letter. It lifts the records, whose tops are at 0 or below, into the
    // label's box.
    float _letterOffsetY = 0.0f;
    float _tailoredTopY = 0.0f;
    float _tailoredBottomY = 0.0f;
    LabelEffectType _currLabelEffect = LabelEffectType::NORMAL;
    Color4F _effectColorF{0, 0, 0, 1};
    Color4B _textColor{255, 255, 255, 255};
    Color4F _textColorF{1, 1, 1, 1};
    // Several when the quads are more than one quad command can index.
    std::vector<std::unique_ptr<QuadCommand>> _quadCommands;
    CustomCommand _customCommand;
    Mat4 _shadowTransform;
    int _uniformEffectColor = -1;
    int _uniformEffectType = -1;
    int _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F{0, 0, 0, 0};
    Color3B _shadowColor3B{0, 0, 0};
    std::uint8_t _shadowOpacity = 0;
    float _shadowBlurRadius = 0.0f;
    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    bool _isOpacityModifyRGB = false;
    std::unordered_map<int, Sprite*> _letters; // children, keyed by letter index
    // Held, so that a reset dispatcher that dropped them leaves no dangling pointer.
    RefPtr<EventListenerCustom> _purgeTextureListener;
    RefPtr<EventListenerCustom> _resetTextureListener;
    bool _enableWrap = true;
    // -1 when no bitmap font size was chosen. A size of 0 hides the letters, so the two must not
    // be mixed up.
    float _bmFontSize = -1.0f;
    float _bmfontScale = 1.0f;
    LabelOverflow _overflow = LabelOverflow::NONE;
    // The size the user asked for, which shrunk text returns to. At 0 there is no base size, and
    // rescaleToBaseFontSize does nothing.
    float _originalFontSize = 0.0f;
    bool _boldEnabled = false;
    DrawNode* _underlineNode = nullptr; // a child
    bool _strikethroughEnabled = false;
    std::vector<TrianglesCommand> _trianglesCommands;
    // The indices are 16 bits wide and reach vertex 65535, so with four corners to a quad one page
    // can address at most 16384 letters.
    struct PageTriangles {
        TrianglesCommand::Triangles triangles;
        std::vector<unsigned short> indices;
    };
    std::vector<PageTriangles> _pageTriangles;
    // Starts true so that the first triangle drawing builds its data.
    bool _trianglesDirty = true;
};

} // namespace gx
