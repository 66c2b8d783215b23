/*
 * Builds the elements of a rich text from markup events. A start tag is looked up in a shared
 * table whose handler returns style keys, a finished element, or neither; the keys become an entry
 * on the style stack, and an element goes straight to the rich text. Text is given the style that
 * currentStyle merges from the stack at that moment. _pushed runs parallel to the open tags, so
 * that each end tag undoes just what its start did.
 */
#include "ui/MyXMLVisitor.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "base/RefPtr.h"
#include "base/Value.h"
#include "ui/RichElementImage.h"
#include "ui/RichElementNewLine.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

namespace gx {
namespace ui {

namespace {

// What a tag handler returns: style keys for the text inside the tag, and an element to add at
// once, which is null for pure style tags.
typedef std::pair<ValueMap, RefPtr<RichElement>> TagResult;

// Only tags with isFontElement set can push a style entry; for the others the returned keys are
// ignored.
struct TagEntry {
    bool isFontElement = false;
    std::function<TagResult(const ValueMap&)> handleVisitEnter;
};

// The table is a local static, built at the first call, so it is ready whenever it is asked for.
// It is shared by all visitors, and nothing here locks it.
std::unordered_map<std::string, TagEntry>& tagTable() {
    static std::unordered_map<std::string, TagEntry> table;
    return table;
}

// Returns null when the attribute is absent. The pointer leads into the given map and is good only
// as long as that entry is.
const Value* attribute(const ValueMap& attributes, const char* name) {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

// Copies the attributes present to style keys.
ValueMap keysOf(const ValueMap& attributes,
                std::initializer_list<std::pair<const char*, const std::string*>> names) {
    ValueMap keys;
    for (const auto& name : names) {
        if (const Value* value = attribute(attributes, name.first))
            keys[*name.second] = *value;
    }
    return keys;
}

// Runs for each new visitor. Assigning by key makes the repetition harmless to the table's size,
// replaces whatever stood under a built-in name and leaves entries under other names alone.
void writeBuiltInTags() {
    auto& table = tagTable();
    // Without size, color or face the keys stay empty, and onStartElement then pushes no entry.
    table["font"] = {true, [](const ValueMap& a) {
                         return TagResult(keysOf(a, {{"size", &RichText::KEY_FONT_SIZE},
                                                     {"color", &RichText::KEY_FONT_COLOR_STRING},
                                                     {"face", &RichText::KEY_FONT_FACE}}),
                                          nullptr);
                     }};
    table["b"] = {true, [](const ValueMap&) {
                      return TagResult({{RichText::KEY_TEXT_BOLD, Value(true)}}, nullptr);
                  }};
    table["i"] = {true, [](const ValueMap&) {
                      return TagResult({{RichText::KEY_TEXT_ITALIC, Value(true)}}, nullptr);
                  }};
    table["del"] = {
        true, [](const ValueMap&) {
            return TagResult({{RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_DEL)}}, nullptr);
        }};
    table["u"] = {
        true, [](const ValueMap&) {
            return TagResult({{RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_UNDER)}}, nullptr);
        }};
    table["small"] = {true, [](const ValueMap&) {
                          return TagResult({{RichText::KEY_FONT_SMALL, Value(true)}}, nullptr);
                      }};
    table["big"] = {true, [](const ValueMap&) {
                        return TagResult({{RichText::KEY_FONT_BIG, Value(true)}}, nullptr);
                    }};
    table["img"] = {false, [](const ValueMap& a) {
                        const Value* src = attribute(a, "src");
                        // An image without a source gives no element, so the tag adds nothing to
                        // the text.
                        if (!src || src->asString().empty())
                            return TagResult(ValueMap(), nullptr);
                        const Value* type = attribute(a, "type");
                        // Reduced to two kinds: a missing type or 0 gives 0, and other numbers
                        // give 1, so type 5 counts as 1.
                        const int textureType = type && type->asInt() != 0 ? 1 : 0;
                        RefPtr<RichElementImage> image(RichElementImage::create(
                            0, Color3B(255, 255, 255), 255, src->asString(), "", textureType));
                        if (const Value* height = attribute(a, "height")) {
                            // Negative sizes are ignored and leave the image's own height or width
                            // in force.
                            if (height->asInt() >= 0)
                                image->setHeight(height->asInt());
                        }
                        if (const Value* width = attribute(a, "width")) {
                            if (width->asInt() >= 0)
                                image->setWidth(width->asInt());
                        }
                        return TagResult(ValueMap(), RefPtr<RichElement>(image.get()));
                    }};
    // An anchor without href returns no keys, so its text keeps the style around it and gets none
    // of the link settings.
    table["a"] = {true, [](const ValueMap& a) {
                      return TagResult(keysOf(a, {{"href", &RichText::KEY_URL}}), nullptr);
                  }};
    table["br"] = {false, [](const ValueMap&) {
                       // The white is a placeholder; onStartElement replaces it with the colour in
                       // force.
                       return TagResult(ValueMap(), RefPtr<RichElement>(RichElementNewLine::create(
                                                        0, Color3B(255, 255, 255), 255)));
                   }};
    table["outline"] = {true, [](const ValueMap& a) {
                            ValueMap keys = keysOf(a, {{"color", &RichText::KEY_TEXT_OUTLINE_COLOR},
                                                       {"size", &RichText::KEY_TEXT_OUTLINE_SIZE}});
                            // The style key is set even without attributes, so a bare tag still
                            // pushes an entry. Values that were not given then come from the
                            // defaults of StyleEntry, such as an outline size of -1. The shadow
                            // and glow tags work the same way.
                            keys[RichText::KEY_TEXT_STYLE] = RichText::VALUE_TEXT_STYLE_OUTLINE;
                            return TagResult(keys, nullptr);
                        }};
    table["shadow"] = {true, [](const ValueMap& a) {
                           ValueMap keys =
                               keysOf(a, {{"color", &RichText::KEY_TEXT_SHADOW_COLOR},
                                          {"offsetWidth", &RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH},
                                          {"offsetHeight", &RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT},
                                          {"blurRadius", &RichText::KEY_TEXT_SHADOW_BLUR_RADIUS}});
                           keys[RichText::KEY_TEXT_STYLE] = RichText::VALUE_TEXT_STYLE_SHADOW;
                           return TagResult(keys, nullptr);
                       }};
    table["glow"] = {true, [](const ValueMap& a) {
                         ValueMap keys = keysOf(a, {{"color", &RichText::KEY_TEXT_GLOW_COLOR}});
                         keys[RichText::KEY_TEXT_STYLE] = RichText::VALUE_TEXT_STYLE_GLOW;
                         return TagResult(keys, nullptr);
                     }};
}

} // namespace

MyXMLVisitor::MyXMLVisitor(RichText* richText) : _richText(richText) {
    writeBuiltInTags();
}

MyXMLVisitor::~MyXMLVisitor() = default;

// Merges the stack from the innermost entry outwards over a set of defaults. For colour, face,
// size, url and each kind of effect the first entry that has it wins, while bold, italics and
// lines add up. With an outer size of 20 and a bold tag inside it, the bold entry has no size, so
// the search goes on and the result is bold at 20. The result must not be pushed back as an entry,
// because its line and effect fields are bit sets there: 3 means outline plus shadow here, but
// glow in an entry.
MyXMLVisitor::StyleEntry MyXMLVisitor::currentStyle() const {
    StyleEntry style;
    // These values stand wherever no open tag sets the property.
    style.color = Color3B(255, 255, 255);
    style.face = "fonts/Marker Felt.ttf";
    style.fontSize = 12.0f;
    style.outlineColor = Color3B(255, 255, 255);
    style.outlineSize = -1;
    style.shadowColor = Color3B(0, 0, 0);
    style.shadowOffset = Size(2.0f, -2.0f);
    style.shadowBlurRadius = 0;
    style.glowColor = Color3B(255, 255, 255);
    bool colorFound = false, faceFound = false, sizeFound = false, urlFound = false;
    bool outlineFound = false, shadowFound = false, glowFound = false;
    // effect holds a bit per effect found: 1 outline, 2 shadow, 4 glow.
    int effects = 0;
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it) {
        const StyleEntry& entry = *it;
        if (!colorFound && entry.hasColor) {
            style.color = entry.color;
            colorFound = true;
        }
        if (!faceFound && !entry.face.empty()) {
            style.face = entry.face;
            faceFound = true;
        }
        // -1 marks a size that was not set. The exact comparison works because the field starts
        // out as that same literal.
        if (!sizeFound && entry.fontSize != -1.0f) {
            style.fontSize = entry.fontSize;
            sizeFound = true;
        }
        if (!urlFound && !entry.url.empty()) {
            style.url = entry.url;
            urlFound = true;
        }
        style.bold = style.bold || entry.bold;
        style.italics = style.italics || entry.italics;
        // Lines from different levels combine: an underline tag inside a strikethrough tag gives 1
        // | 2 = 3, and the text gets both.
        if (entry.line == 1)
            style.line |= 1;
        else if (entry.line == 2)
            style.line |= 2;
        // An effect is taken whole from one entry: the size and colour of an outline are not mixed
        // with those of an outline further out.
        if (!outlineFound && entry.effect == 1) {
            style.outlineColor = entry.outlineColor;
            style.outlineSize = entry.outlineSize;
            outlineFound = true;
            effects |= 1;
        }
        if (!shadowFound && entry.effect == 2) {
            style.shadowColor = entry.shadowColor;
            style.shadowOffset = entry.shadowOffset;
            style.shadowBlurRadius = entry.shadowBlurRadius;
            shadowFound = true;
            effects |= 2;
        }
        if (!glowFound && entry.effect == 3) {
            style.glowColor = entry.glowColor;
            glowFound = true;
            effects |= 4;
        }
    }
    // In the answer, line is a bit set (1 underline, 2 strikethrough) and effect as well.
    style.effect = effects;
    return style;
}

// Turns a start tag into at most one style entry and at most one element. Each path adds exactly
// one value to _pushed, since onEndElement removes one per end tag and would otherwise pop the
// style of another tag.
void MyXMLVisitor::onStartElement(void*, const char* name, const char** atts) {
    auto& table = tagTable();
    auto found = table.find(name);
    // The tag itself is skipped, but the text within it still arrives through onText and takes the
    // surrounding style.
    if (found == table.end()) {
        _pushed.push_back(false);
        return;
    }
    ValueMap attributes;
    // Names and values alternate in atts and a null name ends the list; the list itself may be
    // null too.
    for (const char** a = atts; a && a[0]; a += 2) {
        if (a[1])
            attributes[a[0]] = Value(a[1]);
    }
    TagResult result = found->second.handleVisitEnter(attributes);
    const ValueMap& keys = result.first;
    const bool push = found->second.isFontElement && !keys.empty();
    if (push) {
        // Read before the new entry goes on the stack, so small and big scale the size that
        // surrounds the tag. From the default 12, small gives 9.6 and big gives 15; a big inside a
        // big gives 18.75, and a big inside a small returns to 12.
        const StyleEntry current = currentStyle();
        StyleEntry entry;
        auto key = [&keys](const std::string& k) -> const Value* {
            auto it = keys.find(k);
            return it == keys.end() ? nullptr : &it->second;
        };
        if (const Value* v = key(RichText::KEY_FONT_SIZE))
            entry.fontSize = v->asFloat();
        // Small and big are tested after the explicit size, so they override it if a handler
        // returns both.
        if (key(RichText::KEY_FONT_SMALL))
            entry.fontSize = current.fontSize * 0.8f;
        if (key(RichText::KEY_FONT_BIG))
            entry.fontSize = current.fontSize * 1.25f;
        if (const Value* v = key(RichText::KEY_FONT_COLOR_STRING)) {
            entry.color = RichText::color3BWithString(v->asString());
            entry.hasColor = true;
        }
        if (const Value* v = key(RichText::KEY_FONT_FACE))
            entry.face = v->asString();
        if (key(RichText::KEY_TEXT_BOLD))
            entry.bold = true;
        if (key(RichText::KEY_TEXT_ITALIC))
            entry.italics = true;
        if (const Value* v = key(RichText::KEY_TEXT_LINE)) {
            const std::string line = v->asString();
            if (line == RichText::VALUE_TEXT_LINE_DEL)
                entry.line = 2;
            else if (line == RichText::VALUE_TEXT_LINE_UNDER)
                entry.line = 1;
        }
        // A link takes its look from the rich text's anchor settings, which replace a colour set
        // by the keys above. An entry has room for one line and one effect, so when several are
        // enabled the last one tested stays: strikethrough over underline, and glow over shadow
        // over outline.
        if (const Value* v = key(RichText::KEY_URL)) {
            entry.url = v->asString();
            entry.color = _richText->getAnchorFontColor3B();
            entry.hasColor = true;
            if (_richText->isAnchorTextBoldEnabled())
                entry.bold = true;
            if (_richText->isAnchorTextItalicEnabled())
                entry.italics = true;
            if (_richText->isAnchorTextUnderlineEnabled())
                entry.line = 1;
            if (_richText->isAnchorTextDelEnabled())
                entry.line = 2;
            if (_richText->isAnchorTextOutlineEnabled()) {
                entry.effect = 1;
                entry.outlineColor = _richText->getAnchorTextOutlineColor3B();
                entry.outlineSize = _richText->getAnchorTextOutlineSize();
            }
            if (_richText->isAnchorTextShadowEnabled()) {
                entry.effect = 2;
                entry.shadowColor = _richText->getAnchorTextShadowColor3B();
                entry.shadowOffset = _richText->getAnchorTextShadowOffset();
                entry.shadowBlurRadius = _richText->getAnchorTextShadowBlurRadius();
            }
            if (_richText->isAnchorTextGlowEnabled()) {
                entry.effect = 3;
                entry.glowColor = _richText->getAnchorTextGlowColor3B();
            }
        }
        // Tested after the link, so an explicit effect replaces the one from the anchor settings.
        if (const Value* v = key(RichText::KEY_TEXT_STYLE)) {
            const std::string style = v->asString();
            if (style == RichText::VALUE_TEXT_STYLE_OUTLINE) {
                entry.effect = 1;
                if (const Value* c = key(RichText::KEY_TEXT_OUTLINE_COLOR))
                    entry.outlineColor = RichText::color3BWithString(c->asString());
                if (const Value* s = key(RichText::KEY_TEXT_OUTLINE_SIZE))
                    entry.outlineSize = s->asInt();
            } else if (style == RichText::VALUE_TEXT_STYLE_SHADOW) {
                entry.effect = 2;
                if (const Value* c = key(RichText::KEY_TEXT_SHADOW_COLOR))
                    entry.shadowColor = RichText::color3BWithString(c->asString());
                const Value* w = key(RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH);
                const Value* h = key(RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT);
                // The offset is set only when both parts are given; with one of them missing the
                // entry keeps its default offset.
                if (w && h)
                    entry.shadowOffset = Size(w->asFloat(), h->asFloat());
                if (const Value* r = key(RichText::KEY_TEXT_SHADOW_BLUR_RADIUS))
                    entry.shadowBlurRadius = r->asInt();
            } else if (style == RichText::VALUE_TEXT_STYLE_GLOW) {
                entry.effect = 3;
                if (const Value* c = key(RichText::KEY_TEXT_GLOW_COLOR))
                    entry.glowColor = RichText::color3BWithString(c->asString());
            }
        }
        _fontElements.push_back(entry);
    }
    _pushed.push_back(push);

    // Elements made by the handler carry placeholder values, so the colour in force is filled in
    // before they are added. An image also takes the url, which is how a picture inside an anchor
    // becomes part of the link.
    if (RichElement* element = result.second.get()) {
        const StyleEntry current = currentStyle();
        if (element->equalType(RichElement::Type::NEWLINE)) {
            element->setColor(current.color);
        } else if (element->equalType(RichElement::Type::IMAGE)) {
            element->setColor(current.color);
            static_cast<RichElementImage*>(element)->setUrl(current.url);
        }
        _richText->pushBackElement(element);
    }
}

// The tag name isn't needed: the last value in _pushed belongs to the innermost open tag. With an
// unknown tag inside a bold one the list is true, false; the first end tag removes the false and
// leaves the bold entry in place, and the second removes both.
void MyXMLVisitor::onEndElement(void*, const char*) {
    // Whatever the parser lets through, an end removes only what its own start pushed.
    if (_pushed.empty())
        return;
    if (_pushed.back() && !_fontElements.empty())
        _fontElements.pop_back();
    _pushed.pop_back();
}

// Makes one text element per call, so a run that the parser delivers in pieces becomes several
// elements with the same style. The merged bit sets of currentStyle are translated into the flags
// of RichElementText.
void MyXMLVisitor::onText(void*, const char* s, int len) {
    const StyleEntry style = currentStyle();
    std::uint32_t flags = 0;
    if (style.italics)
        flags |= RichElementText::ITALICS_FLAG;
    if (style.bold)
        flags |= RichElementText::BOLD_FLAG;
    if (style.line & 1)
        flags |= RichElementText::UNDERLINE_FLAG;
    if (style.line & 2)
        flags |= RichElementText::STRIKETHROUGH_FLAG;
    if (!style.url.empty())
        flags |= RichElementText::URL_FLAG;
    if (style.effect & 1)
        flags |= RichElementText::OUTLINE_FLAG;
    if (style.effect & 2)
        flags |= RichElementText::SHADOW_FLAG;
    if (style.effect & 4)
        flags |= RichElementText::GLOW_FLAG;
    RichElementText* element = RichElementText::create(
        0, style.color, 255, std::string(s, len > 0 ? std::size_t(len) : 0), style.face, style.fontSize,
        flags, style.url, style.outlineColor, style.outlineSize, style.shadowColor, style.shadowOffset,
        style.shadowBlurRadius, style.glowColor);
    _richText->pushBackElement(element);
}

} // namespace ui
} // namespace gx
