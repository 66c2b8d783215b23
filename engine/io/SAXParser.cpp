/*
 * Turns XML into element and text calls on the delegator, by two routes that share nothing but
 * that delegator. The parse() route builds a complete tinyxml2 document first and then walks it
 * through a visitor; the intrusive route passes the in-place reader's callbacks straight on. Both
 * adapters fetch the delegator anew for each event and use it without a null check, so
 * setDelegator() must come before a parse.
 */
#include "io/SAXParser.h"

#include <cstring>
#include <vector>

#include <tinyxml2.h>

#include "base/Data.h"
#include "io/FileUtils.h"
#include "io/XmlSax3Parser.h"

namespace gx {

// Walks a finished tinyxml2 document and turns it into delegator calls.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(XmlSaxParser* parser) : _parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitExit(const tinyxml2::XMLDocument&) override { return true; }

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override {
        // Flat name/value list: x="1" y="2" becomes x, 1, y, 2, null. An element without
        // attributes still yields a valid array holding just the null.
        std::vector<const char*> attributes;
        for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) {
            attributes.push_back(a->Name());
            attributes.push_back(a->Value());
        }
        attributes.push_back(nullptr);
        _parser->getDelegator()->onStartElement(_parser, element.Value(), attributes.data());
        // True lets tinyxml2 descend into the children; false would skip them.
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override {
        _parser->getDelegator()->onEndElement(_parser, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLDeclaration&) override { return true; }

    // CDATA sections arrive here too, since tinyxml2 models them as text nodes. The length counts
    // bytes, not characters.
    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        _parser->getDelegator()->onText(_parser, value, int(std::strlen(value)));
        return true;
    }

    bool Visit(const tinyxml2::XMLComment&) override { return true; }
    bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

private:
    XmlSaxParser* _parser;
};

// Forwards the own reader's folded events to the delegator.
class RapidXmlSaxHander : public rapidxml::xml_sax2_handler {
public:
    explicit RapidXmlSaxHander(XmlSaxParser* parser) : _parser(parser) {}

    void on_start_element(const char* name, size_t, const char** attributes, size_t) override {
        _parser->getDelegator()->onStartElement(_parser, name, attributes);
    }
    void on_end_element(const char* name, size_t) override {
        _parser->getDelegator()->onEndElement(_parser, name);
    }
    void on_characters(const char* text, size_t length) override {
        _parser->getDelegator()->onText(_parser, text, int(length));
    }

private:
    XmlSaxParser* _parser;
};

bool XmlSaxParser::init(const char*) {
    return true;
}

bool XmlSaxParser::parse(const char* xmlData, size_t dataLength) {
    // The first argument has entities decoded, so `&amp;` reaches onText as a plain ampersand.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError parsed = document.Parse(xmlData, dataLength);
    XmlSaxHander handler(this);
    const bool walked = document.Accept(&handler);
    // A document that did not parse is a failure, whatever the walk saw.
    return walked && parsed == tinyxml2::XML_SUCCESS;
}

bool XmlSaxParser::parse(const std::string& filename) {
    Data data = FileUtils::getInstance()->getDataFromFile(filename);
    if (data.isNull())
        return false;
    // `data` owns the bytes and stays alive until the walk is over.
    return parse(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize()));
}

bool XmlSaxParser::parseIntrusive(char* xmlData, long dataLength) {
    RapidXmlSaxHander handler(this);
    try {
        rapidxml::xml_sax3_parser(&handler).parse(xmlData, dataLength);
    } catch (const rapidxml::parse_error&) {
        // Only syntax errors become false; another exception, such as one thrown by a delegator,
        // passes through to the caller.
        return false;
    }
    return true;
}

} // namespace gx
