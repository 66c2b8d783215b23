#pragma once

// Rich texts whose text pieces are measured with a fixed advance: 10 points a character,
// 50 for "W", as high as the font size. Each piece is a plain node named after its text,
// so rows can be read back without fonts or GL.

#include <memory>
#include <sstream>
#include <string>

#include "2d/Node.h"
#include "base/RefPtr.h"
#include "base/StringUtils.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"
#include "ui/TextMeasurer.h"

namespace richtexttest {

class FixedAdvanceMeasurer : public gx::ui::TextMeasurer {
public:
    explicit FixedAdvanceMeasurer(float height) : _height(height), _node(gx::Node::create()) {}

    static float widthOf(const std::string& text) {
        const gx::StringUtils::StringUTF8 chars(text);
        float width = 0;
        for (std::size_t i = 0; i < chars.length(); ++i)
            width += chars.getAsCharSequence(i, 1) == "W" ? 50.0f : 10.0f;
        return width;
    }
    float measure(const std::string& text) override {
        const float width = widthOf(text);
        _node->setName(text);
        _node->setContentSize(gx::Size(width, _height));
        return width;
    }
    gx::Node* node() override { return _node.get(); }

private:
    float _height;
    gx::RefPtr<gx::Node> _node;
};

class FixedAdvanceRichText : public gx::ui::RichText {
public:
    static FixedAdvanceRichText* create() { return gx::createAutoreleased<FixedAdvanceRichText>(); }

    // A fixed width of `width` points, wrapping.
    static FixedAdvanceRichText* withWidth(float width) {
        FixedAdvanceRichText* richText = create();
        richText->ignoreContentAdaptWithSize(false);
        richText->setContentSize(gx::Size(width, 0));
        return richText;
    }

    // The renderers in order: "text@x,y" (a blank row's placeholder has no name).
    std::string rows() const {
        std::ostringstream out;
        bool first = true;
        for (gx::Node* node : getProtectedChildren()) {
            out << (first ? "" : " | ") << node->getName() << "@" << node->getPosition().x << ","
                << node->getPosition().y;
            first = false;
        }
        return out.str();
    }
    std::string size() const {
        std::ostringstream out;
        out << getContentSize().width << "x" << getContentSize().height;
        return out.str();
    }

protected:
    std::unique_ptr<gx::ui::TextMeasurer> createTextMeasurer(gx::ui::RichElementText* element,
                                                             bool) override {
        return std::unique_ptr<gx::ui::TextMeasurer>(new FixedAdvanceMeasurer(element->getFontSize()));
    }
};

inline gx::ui::RichElementText* text(const std::string& content) {
    return gx::ui::RichElementText::create(0, gx::Color3B(255, 255, 255), 255, content, "Fixed", 20);
}

} // namespace richtexttest
