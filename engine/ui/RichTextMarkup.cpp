// RichText: filling from markup.
#include "ui/RichText.h"

#include <new>
#include <sstream>

#include "io/SAXParser.h"
#include "ui/MyXMLVisitor.h"

namespace gx {
namespace ui {

namespace {

// The defaults are settings a game may fill from outside: an attribute value taken from
// them must not end the attribute or open a tag.
std::string escapedAttribute(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults,
                                  const OpenUrlHandler& handleOpenUrl) {
    auto* richText = new (std::nothrow) RichText();
    if (richText && richText->initWithXML(xml, defaults, handleOpenUrl)) {
        richText->autorelease();
        return richText;
    }
    delete richText;
    return nullptr;
}

std::string RichText::openingFontTag() const {
    std::ostringstream tag;
    tag << "<font face=\"" << escapedAttribute(getFontFace()) << "\" size=\"" << getFontSize()
        << "\" color=\"" << escapedAttribute(getFontColor()) << "\">";
    return tag.str();
}

bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults,
                           const OpenUrlHandler& handleOpenUrl) {
    if (!Widget::init())
        return false;
    setDefaults(defaults);
    _handleOpenUrl = handleOpenUrl;
    // Parsed in place and streamed: elements read before an error stay.
    std::string document = openingFontTag() + xml + "</font>";
    MyXMLVisitor visitor(this);
    XmlSaxParser parser;
    parser.setDelegator(&visitor);
    return parser.parseIntrusive(&document[0], long(document.size()));
}

} // namespace ui
} // namespace gx
