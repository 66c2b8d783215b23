#pragma once

#include <cstddef>
#include <string>

namespace gx {

// Receives the events of one XML parse. Texts are zero-terminated and valid only during
// the call; `atts` is a null-terminated array of name, value, name, value, ...
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    virtual void onStartElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void onEndElement(void* ctx, const char* name) = 0;
    virtual void onText(void* ctx, const char* s, int len) = 0;
};

// The XML front: hands element starts, ends and texts to a delegator, with this parser as
// the context argument. parse() goes through tinyxml2; parseIntrusive() through the
// engine's own in-place reader.
class XmlSaxParser {
public:
    XmlSaxParser() = default;
    ~XmlSaxParser() = default;

    // Every encoding name is accepted.
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator) { _delegator = delegator; }
    SAXDelegator* getDelegator() const { return _delegator; }

    // False when the document does not parse; the delegator has then seen what tinyxml2
    // kept of it.
    bool parse(const char* xmlData, size_t dataLength);
    // The whole file through the file layer; false when it yields no data.
    bool parse(const std::string& filename);
    // `xmlData` must be writable and zero-terminated; it is overwritten. A length of 0 or
    // less means "up to the zero byte". False at the first syntax error.
    bool parseIntrusive(char* xmlData, long dataLength);

private:
    SAXDelegator* _delegator = nullptr;
};

} // namespace gx
