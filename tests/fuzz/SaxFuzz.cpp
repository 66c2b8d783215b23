// The XML front, both paths: tinyxml2 and the engine's in-place reader. Each element
// start is matched by its end, whichever path reads it.

#include "io/SAXParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Counter : public gx::SAXDelegator {
public:
    void onStartElement(void*, const char* name, const char** atts) override {
        ++open;
        for (const char** a = atts; a && *a; ++a)
            seen += std::strlen(*a);
        seen += std::strlen(name);
    }
    void onEndElement(void*, const char* name) override {
        seen += std::strlen(name);
        if (--open < 0)
            std::abort();
    }
    void onText(void*, const char* s, int len) override {
        if (len < 0)
            std::abort();
        for (int i = 0; i < len; ++i)
            seen += static_cast<unsigned char>(s[i]);
    }
    int open = 0;
    size_t seen = 0; // every byte handed over is read, so a bad pointer shows under ASan
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        Counter counter;
        gx::XmlSaxParser parser;
        parser.init("UTF-8");
        parser.setDelegator(&counter);
        parser.parse(reinterpret_cast<const char*>(data), size);
    }
    {
        // Writable and zero-terminated, as the in-place reader needs.
        std::vector<char> text(data, data + size);
        text.push_back('\0');
        Counter counter;
        gx::XmlSaxParser parser;
        parser.init("UTF-8");
        parser.setDelegator(&counter);
        if (parser.parseIntrusive(text.data(), long(size)) && counter.open != 0)
            std::abort();
    }
    return 0;
}
