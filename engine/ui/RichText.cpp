/*
 * Keeps the element list and the text defaults of a rich text, converts colours to and from
 * strings, and opens links. Style settings live in _defaults, a map from the KEY_ strings to
 * values, which the setters write and the getters read back through findDefault. Changes to the
 * elements, wrap mode, alignment or size set _formatTextDirty instead of laying out at once;
 * adaptRenderers is where formatText gets called. Elements pass mayHoldElement before they enter
 * the list, which keeps ownership cycles out.
 */
#include "ui/RichText.h"

#include "host/text/HexDigit.h"

#include <cstdio>
#include <new>

#include "base/Log.h"
#include "ui/RichElementCustomNode.h"
#include "ui/RichElementText.h"

#include "host/app/Application.h"
#include "host/app/UrlOpener.h"

namespace gx {
namespace ui {

// These strings are built during static initialisation, and the constructor uses them as map keys.
// A RichText must therefore not be created by a static object of another source file, which might
// be initialised first. Each text equals its constant's name, so maps written with either agree.
const std::string RichText::KEY_VERTICAL_SPACE("KEY_VERTICAL_SPACE");
const std::string RichText::KEY_WRAP_MODE("KEY_WRAP_MODE");
const std::string RichText::KEY_HORIZONTAL_ALIGNMENT("KEY_HORIZONTAL_ALIGNMENT");
const std::string RichText::KEY_FONT_COLOR_STRING("KEY_FONT_COLOR_STRING");
const std::string RichText::KEY_FONT_SIZE("KEY_FONT_SIZE");
const std::string RichText::KEY_FONT_SMALL("KEY_FONT_SMALL");
const std::string RichText::KEY_FONT_BIG("KEY_FONT_BIG");
const std::string RichText::KEY_FONT_FACE("KEY_FONT_FACE");
const std::string RichText::KEY_TEXT_BOLD("KEY_TEXT_BOLD");
const std::string RichText::KEY_TEXT_ITALIC("KEY_TEXT_ITALIC");
const std::string RichText::KEY_TEXT_LINE("KEY_TEXT_LINE");
const std::string RichText::VALUE_TEXT_LINE_NONE("VALUE_TEXT_LINE_NONE");
const std::string RichText::VALUE_TEXT_LINE_DEL("VALUE_TEXT_LINE_DEL");
const std::string RichText::VALUE_TEXT_LINE_UNDER("VALUE_TEXT_LINE_UNDER");
const std::string RichText::KEY_TEXT_STYLE("KEY_TEXT_STYLE");
const std::string RichText::VALUE_TEXT_STYLE_NONE("VALUE_TEXT_STYLE_NONE");
const std::string RichText::VALUE_TEXT_STYLE_OUTLINE("VALUE_TEXT_STYLE_OUTLINE");
const std::string RichText::VALUE_TEXT_STYLE_SHADOW("VALUE_TEXT_STYLE_SHADOW");
const std::string RichText::VALUE_TEXT_STYLE_GLOW("VALUE_TEXT_STYLE_GLOW");
const std::string RichText::KEY_TEXT_OUTLINE_COLOR("KEY_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_TEXT_OUTLINE_SIZE("KEY_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_TEXT_SHADOW_COLOR("KEY_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH("KEY_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT("KEY_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_TEXT_SHADOW_BLUR_RADIUS("KEY_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_TEXT_GLOW_COLOR("KEY_TEXT_GLOW_COLOR");
const std::string RichText::KEY_URL("KEY_URL");
const std::string RichText::KEY_ANCHOR_FONT_COLOR_STRING("KEY_ANCHOR_FONT_COLOR_STRING");
const std::string RichText::KEY_ANCHOR_TEXT_BOLD("KEY_ANCHOR_TEXT_BOLD");
const std::string RichText::KEY_ANCHOR_TEXT_ITALIC("KEY_ANCHOR_TEXT_ITALIC");
const std::string RichText::KEY_ANCHOR_TEXT_LINE("KEY_ANCHOR_TEXT_LINE");
const std::string RichText::KEY_ANCHOR_TEXT_STYLE("KEY_ANCHOR_TEXT_STYLE");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR("KEY_ANCHOR_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE("KEY_ANCHOR_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR("KEY_ANCHOR_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH("KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT("KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS("KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_ANCHOR_TEXT_GLOW_COLOR("KEY_ANCHOR_TEXT_GLOW_COLOR");

namespace {

// The value type under which setDefaults stores an entry, matching what the getter for that key
// reads.
enum class DefaultKind { FLOAT, INT, BOOL, STRING };

struct DefaultKey {
    const std::string* key;
    DefaultKind kind;
};

// The keys setDefaults accepts; one that is not listed here is ignored. A new default needs a row
// here as well as its setter and getter. The rows hold addresses, so building the table does not
// read the strings.
const DefaultKey kDefaultKeys[] = {
    {&RichText::KEY_VERTICAL_SPACE, DefaultKind::FLOAT},
    {&RichText::KEY_WRAP_MODE, DefaultKind::INT},
    {&RichText::KEY_HORIZONTAL_ALIGNMENT, DefaultKind::INT},
    {&RichText::KEY_FONT_COLOR_STRING, DefaultKind::STRING},
    {&RichText::KEY_FONT_SIZE, DefaultKind::FLOAT},
    {&RichText::KEY_FONT_FACE, DefaultKind::STRING},
    {&RichText::KEY_ANCHOR_FONT_COLOR_STRING, DefaultKind::STRING},
    {&RichText::KEY_ANCHOR_TEXT_BOLD, DefaultKind::BOOL},
    {&RichText::KEY_ANCHOR_TEXT_ITALIC, DefaultKind::BOOL},
    {&RichText::KEY_ANCHOR_TEXT_LINE, DefaultKind::STRING},
    {&RichText::KEY_ANCHOR_TEXT_STYLE, DefaultKind::STRING},
    {&RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR, DefaultKind::STRING},
    {&RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE, DefaultKind::INT},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR, DefaultKind::STRING},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, DefaultKind::FLOAT},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, DefaultKind::FLOAT},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, DefaultKind::INT},
    {&RichText::KEY_ANCHOR_TEXT_GLOW_COLOR, DefaultKind::STRING},
};

// Reads `count` components of `digits` hexadecimal digits each from position 1; the
// first component that does not start with a digit ends the reading, and it and the
// ones after it stay 0. A component may end early at a character that is not a digit.
void readComponents(const std::string& text, int digits, int count, int scale, std::uint8_t* out) {
    // Position 0 holds the '#', which is skipped without being checked.
    std::size_t at = 1;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        int read = 0;
        // For "#1g2233" with two digits each, the first component stops at 'g' with value 1; the
        // second finds no digit there and ends the reading, giving 1, 0, 0.
        while (read < digits && at < text.size() && host::hexDigitValue(text[at]) >= 0) {
            value = value * 16 + host::hexDigitValue(text[at]);
            ++at;
            ++read;
        }
        if (read == 0)
            return;
        // The scale stretches a single digit to the full range: 15 * 17 = 255. Two digits already
        // reach 255 and use scale 1, so the cast loses nothing.
        out[i] = static_cast<std::uint8_t>(value * scale);
    }
}

} // namespace

RichText* RichText::create() {
    auto* richText = new (std::nothrow) RichText();
    // The null test comes first because the nothrow new may return null; the delete below accepts
    // null too.
    if (richText && richText->init()) {
        richText->autorelease();
        return richText;
    }
    delete richText;
    return nullptr;
}

// Fills in the basic defaults. The outline, shadow and glow details get no entry, so their getters
// return their own fallbacks until a setter or setDefaults stores a value.
RichText::RichText() {
    _defaults[KEY_VERTICAL_SPACE] = 0.0f;
    _defaults[KEY_WRAP_MODE] = static_cast<int>(WRAP_PER_WORD);
    _defaults[KEY_HORIZONTAL_ALIGNMENT] = static_cast<int>(LEFT);
    _defaults[KEY_FONT_COLOR_STRING] = "#ffffff";
    _defaults[KEY_FONT_SIZE] = 12.0f;
    _defaults[KEY_FONT_FACE] = "Verdana";
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = "#0000FF";
    _defaults[KEY_ANCHOR_TEXT_BOLD] = false;
    _defaults[KEY_ANCHOR_TEXT_ITALIC] = false;
    _defaults[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_NONE;
    _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
}

RichText::~RichText() {
    _richElements.clear();
}

bool RichText::init() {
    return Widget::init();
}

std::string RichText::getDescription() const {
    return "RichText";
}

// The gate for both ways of adding an element. It changes nothing itself, and its callers ask
// before touching the list, so a refused element leaves the list and the dirty flag alone.
bool RichText::mayHoldElement(const RichElement* element) const {
    if (!element) {
        log("RichText: cannot add a null element");
        return false;
    }
    // The list holds its elements, so an element that leads back to this rich text would keep both
    // alive for good.
    if (holdWouldCloseLoop(this, element)) {
        log("RichText: the element holds the rich text, a cycle");
        return false;
    }
    // The list also holds a custom element's node indirectly, so that node must pass mayHoldPart.
    // Other element kinds are accepted here.
    const auto* custom = dynamic_cast<const RichElementCustomNode*>(element);
    return custom == nullptr || mayHoldPart(custom->getCustomNode(), "RichText::pushBackElement");
}

bool RichText::insertElement(RichElement* element, int index) {
    if (!mayHoldElement(element))
        return false;
    // An index equal to the size is allowed and appends: with three elements, 0 to 3 are valid.
    if (index < 0 || index > _richElements.size()) {
        log("RichText: cannot insert an element at %d of %d", index, int(_richElements.size()));
        return false;
    }
    _richElements.insert(index, element);
    _formatTextDirty = true;
    return true;
}

bool RichText::pushBackElement(RichElement* element) {
    if (!mayHoldElement(element))
        return false;
    _richElements.pushBack(element);
    _formatTextDirty = true;
    return true;
}

// Reports the elements on top of what the widget holds; holdWouldCloseLoop can find a cycle only
// through holds that are listed.
void RichText::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.insert(holds.end(), _richElements.begin(), _richElements.end());
}

// Adds the nodes that are reached through custom elements and not held directly. Elements without
// a node are left out, so the list gains no null from them.
void RichText::listNodesHeldThrough(std::vector<const Ref*>& nodes) const {
    Widget::listNodesHeldThrough(nodes);
    for (const RichElement* element : _richElements)
        if (const auto* custom = dynamic_cast<const RichElementCustomNode*>(element))
            if (Node* node = custom->getCustomNode())
                nodes.push_back(node);
}

void RichText::removeElement(int index) {
    // Stricter than insertion: with three elements only 0 to 2 exist, so an index equal to the
    // size is refused.
    if (index < 0 || index >= _richElements.size()) {
        log("RichText: no element %d of %d to remove", index, int(_richElements.size()));
        return;
    }
    _richElements.erase(index);
    _formatTextDirty = true;
}

// Marks the text for layout whether or not the element was in the list.
void RichText::removeElement(RichElement* element) {
    _richElements.eraseObject(element);
    _formatTextDirty = true;
}

void RichText::removeAllElements() {
    _richElements.clear();
    _formatTextDirty = true;
}

namespace {

// Looks up without inserting, which operator[] would do for a missing key. The result points into
// the map, so callers read it at once and do not keep it.
const Value* findDefault(const ValueMap& defaults, const std::string& key) {
    auto it = defaults.find(key);
    return it == defaults.end() ? nullptr : &it->second;
}

} // namespace

void RichText::setWrapMode(int wrapMode) {
    // Setting the current mode again costs no new layout.
    if (getWrapMode() != wrapMode) {
        _defaults[KEY_WRAP_MODE] = wrapMode;
        _formatTextDirty = true;
    }
}

int RichText::getWrapMode() const {
    const Value* value = findDefault(_defaults, KEY_WRAP_MODE);
    return value ? value->asInt() : 0;
}

void RichText::setHorizontalAlignment(int alignment) {
    // The same guard as for the wrap mode: only a real change asks for a layout.
    if (getHorizontalAlignment() != alignment) {
        _defaults[KEY_HORIZONTAL_ALIGNMENT] = alignment;
        _formatTextDirty = true;
    }
}

int RichText::getHorizontalAlignment() const {
    const Value* value = findDefault(_defaults, KEY_HORIZONTAL_ALIGNMENT);
    return value ? value->asInt() : 0;
}

void RichText::setVerticalSpace(float space) {
    _defaults[KEY_VERTICAL_SPACE] = space;
}

void RichText::setFontColor(const std::string& color) {
    _defaults[KEY_FONT_COLOR_STRING] = color;
}

std::string RichText::getFontColor() const {
    const Value* value = findDefault(_defaults, KEY_FONT_COLOR_STRING);
    return value ? value->asString() : std::string();
}

Color3B RichText::getFontColor3B() const {
    // The colour is kept as text and parsed on each call; a string of unexpected length gives
    // white.
    return color3BWithString(getFontColor());
}

void RichText::setFontSize(float size) {
    _defaults[KEY_FONT_SIZE] = size;
}

float RichText::getFontSize() const {
    const Value* value = findDefault(_defaults, KEY_FONT_SIZE);
    return value ? value->asFloat() : 0.0f;
}

void RichText::setFontFace(const std::string& face) {
    _defaults[KEY_FONT_FACE] = face;
}

std::string RichText::getFontFace() const {
    const Value* value = findDefault(_defaults, KEY_FONT_FACE);
    return value ? value->asString() : std::string();
}

void RichText::setAnchorFontColor(const std::string& color) {
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = color;
}

std::string RichText::getAnchorFontColor() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_FONT_COLOR_STRING);
    return value ? value->asString() : std::string();
}

Color3B RichText::getAnchorFontColor3B() const {
    return color3BWithString(getAnchorFontColor());
}

void RichText::setAnchorTextBold(bool enable) {
    _defaults[KEY_ANCHOR_TEXT_BOLD] = enable;
}

bool RichText::isAnchorTextBoldEnabled() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_TEXT_BOLD);
    // A missing entry reads as false.
    return value && value->asBool();
}

void RichText::setAnchorTextItalic(bool enable) {
    _defaults[KEY_ANCHOR_TEXT_ITALIC] = enable;
}

bool RichText::isAnchorTextItalicEnabled() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_TEXT_ITALIC);
    return value && value->asBool();
}

namespace {

std::string stringDefault(const ValueMap& defaults, const std::string& key) {
    const Value* value = findDefault(defaults, key);
    return value ? value->asString() : std::string();
}

// Turns a line or style value on, or back to `none` only when it is the one given.
void switchDefault(ValueMap& defaults, const std::string& key, const std::string& on, const std::string& none,
                   bool enable) {
    // Turning a value on replaces whichever one shares the key. With the style set to shadow,
    // turning outline off changes nothing, while turning outline on ends the shadow.
    if (enable)
        defaults[key] = on;
    else if (stringDefault(defaults, key) == on)
        defaults[key] = none;
}

} // namespace

// Strikethrough and underline share KEY_ANCHOR_TEXT_LINE, so a link has at most one of them, and
// enabling this one ends the underline.
void RichText::setAnchorTextDel(bool enable) {
    switchDefault(_defaults, KEY_ANCHOR_TEXT_LINE, VALUE_TEXT_LINE_DEL, VALUE_TEXT_LINE_NONE, enable);
}

bool RichText::isAnchorTextDelEnabled() const {
    return stringDefault(_defaults, KEY_ANCHOR_TEXT_LINE) == VALUE_TEXT_LINE_DEL;
}

void RichText::setAnchorTextUnderline(bool enable) {
    switchDefault(_defaults, KEY_ANCHOR_TEXT_LINE, VALUE_TEXT_LINE_UNDER, VALUE_TEXT_LINE_NONE, enable);
}

bool RichText::isAnchorTextUnderlineEnabled() const {
    return stringDefault(_defaults, KEY_ANCHOR_TEXT_LINE) == VALUE_TEXT_LINE_UNDER;
}

// Outline, shadow and glow share KEY_ANCHOR_TEXT_STYLE, so enabling one ends the others. Colour
// and size are stored even when enable is false and show up in their getters.
void RichText::setAnchorTextOutline(bool enable, const Color3B& outlineColor, int outlineSize) {
    switchDefault(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_OUTLINE, VALUE_TEXT_STYLE_NONE, enable);
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_COLOR] = stringWithColor3B(outlineColor);
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_SIZE] = outlineSize;
}

bool RichText::isAnchorTextOutlineEnabled() const {
    return stringDefault(_defaults, KEY_ANCHOR_TEXT_STYLE) == VALUE_TEXT_STYLE_OUTLINE;
}

Color3B RichText::getAnchorTextOutlineColor3B() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_TEXT_OUTLINE_COLOR);
    // Black stands for a colour never set; a stored string of unexpected length gives white
    // instead.
    return value ? color3BWithString(value->asString()) : Color3B(0, 0, 0);
}

int RichText::getAnchorTextOutlineSize() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_TEXT_OUTLINE_SIZE);
    return value ? value->asInt() : -1;
}

void RichText::setAnchorTextShadow(bool enable, const Color3B& shadowColor, const Size& offset,
                                   int blurRadius) {
    switchDefault(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_SHADOW, VALUE_TEXT_STYLE_NONE, enable);
    _defaults[KEY_ANCHOR_TEXT_SHADOW_COLOR] = stringWithColor3B(shadowColor);
    // The offset is split into two float entries, because each key holds one plain value;
    // getAnchorTextShadowOffset joins them again.
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = offset.width;
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT] = offset.height;
    _defaults[KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS] = blurRadius;
}

bool RichText::isAnchorTextShadowEnabled() const {
    return stringDefault(_defaults, KEY_ANCHOR_TEXT_STYLE) == VALUE_TEXT_STYLE_SHADOW;
}

Color3B RichText::getAnchorTextShadowColor3B() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_TEXT_SHADOW_COLOR);
    return value ? color3BWithString(value->asString()) : Color3B(0, 0, 0);
}

Size RichText::getAnchorTextShadowOffset() const {
    const Value* width = findDefault(_defaults, KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH);
    const Value* height = findDefault(_defaults, KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT);
    // Each half falls back on its own, so a map that supplies only the width still gets a height
    // of -2.
    return Size(width ? width->asFloat() : 2.0f, height ? height->asFloat() : -2.0f);
}

int RichText::getAnchorTextShadowBlurRadius() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS);
    return value ? value->asInt() : 0;
}

// Replaces an outline or shadow when enabled; the colour is stored in either case.
void RichText::setAnchorTextGlow(bool enable, const Color3B& glowColor) {
    switchDefault(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_GLOW, VALUE_TEXT_STYLE_NONE, enable);
    _defaults[KEY_ANCHOR_TEXT_GLOW_COLOR] = stringWithColor3B(glowColor);
}

bool RichText::isAnchorTextGlowEnabled() const {
    return stringDefault(_defaults, KEY_ANCHOR_TEXT_STYLE) == VALUE_TEXT_STYLE_GLOW;
}

Color3B RichText::getAnchorTextGlowColor3B() const {
    const Value* value = findDefault(_defaults, KEY_ANCHOR_TEXT_GLOW_COLOR);
    return value ? color3BWithString(value->asString()) : Color3B(0, 0, 0);
}

// Merges rather than replaces: keys absent from the given map keep their present values.
void RichText::setDefaults(const ValueMap& defaults) {
    for (const DefaultKey& entry : kDefaultKeys) {
        const Value* value = findDefault(defaults, *entry.key);
        if (!value)
            continue;
        // Converts to the type the getters expect, whatever type the map holds: a font size given
        // as the integer 20 is stored as the float 20.
        switch (entry.kind) {
        case DefaultKind::FLOAT:
            _defaults[*entry.key] = value->asFloat();
            break;
        case DefaultKind::INT:
            _defaults[*entry.key] = value->asInt();
            break;
        case DefaultKind::BOOL:
            _defaults[*entry.key] = value->asBool();
            break;
        case DefaultKind::STRING:
            _defaults[*entry.key] = value->asString();
            break;
        }
    }
}

// Returns a copy, so changing it does not affect this rich text. Passed to setDefaults of another
// one, it carries over the entries it contains.
ValueMap RichText::getDefaults() const {
    return _defaults;
}

// The length alone selects the format: 9 is #rrggbbaa, 7 is #rrggbb and 4 is #rgb. Bad digits do
// not fail; the components they cut off stay 0.
Color3B RichText::color3BWithString(const std::string& color) {
    std::uint8_t components[4] = {0, 0, 0, 0};
    switch (color.size()) {
    case 9:
        // The alpha is read into the fourth component and then dropped, as Color3B has no room for
        // it.
        readComponents(color, 2, 4, 1, components);
        break;
    case 7:
        readComponents(color, 2, 3, 1, components);
        break;
    case 4:
        // "#f80" gives 15 * 17 = 255, 8 * 17 = 136 and 0, the same as "#ff8800".
        readComponents(color, 1, 3, 17, components);
        break;
    default:
        return Color3B(255, 255, 255);
    }
    return Color3B(components[0], components[1], components[2]);
}

std::string RichText::stringWithColor3B(const Color3B& color) {
    // Seven characters and the terminating zero. 255, 128, 0 becomes "#ff8000", which
    // color3BWithString reads back to the same colour.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
    return text;
}

std::string RichText::stringWithColor4B(const Color4B& color) {
    // Two more characters than the form above, for the alpha: nine and the terminating zero.
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", color.r, color.g, color.b, color.a);
    return text;
}

void RichText::openUrl(const std::string& url) {
    // A handler takes over completely: it gets the url as it came, and the check below applies
    // only when none is set.
    if (_handleOpenUrl) {
        _handleOpenUrl(url);
        return;
    }
    // Markup comes from servers and other players: only web links leave the game.
    if (!host::UrlOpener::isOpenable(url)) {
        log("RichText: link not opened, only http and https are: %s", url.c_str());
        return;
    }
    // shared may return null, in which case the link is logged and dropped.
    host::Application* application = host::Application::shared();
    if (!application) {
        log("RichText: no application to open %s", url.c_str());
        return;
    }
    application->openURL(url);
}

void RichText::setContentSize(const Size& contentSize) {
    // An unchanged size goes no further, so repeated calls with the same size do not force a new
    // layout.
    if (!contentSize.equals(_contentSize)) {
        Widget::setContentSize(contentSize);
        _formatTextDirty = true;
    }
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    if (_ignoreSize != ignore) {
        // Set before the Widget version runs, so the flag is already up during that call.
        _formatTextDirty = true;
        Widget::ignoreContentAdaptWithSize(ignore);
    }
}

// The hook through which the widget's layout reaches the elements.
void RichText::adaptRenderers() {
    formatText();
}

} // namespace ui
} // namespace gx
