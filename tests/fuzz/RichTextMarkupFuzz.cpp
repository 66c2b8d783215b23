// Rich-text markup from servers and other players: [wrap mode and alignment][row width]
// [markup]. The markup goes through initWithXML and the tag visitor into elements; their
// texts and line breaks are laid out by the wrap search with a fixed-advance measurer;
// the markup's bytes also go through the colour-string parser. No GL context is needed.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/AutoreleasePool.h"
#include "engine/ui/RichTextTestSupport.h"
#include "ui/RichElementNewLine.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

using gx::ui::RichElement;
using gx::ui::RichText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::string markup(reinterpret_cast<const char*>(data + 2), size - 2);

    // Colours: a parsed colour prints and parses back to itself.
    const gx::Color3B colour = RichText::color3BWithString(markup);
    const gx::Color3B again = RichText::color3BWithString(RichText::stringWithColor3B(colour));
    if (again.r != colour.r || again.g != colour.g || again.b != colour.b)
        std::abort();

    RichText* parsed = RichText::create();
    parsed->initWithXML(markup);
    richtexttest::FixedAdvanceRichText* laidOut = richtexttest::FixedAdvanceRichText::create();
    laidOut->ignoreContentAdaptWithSize(false);
    laidOut->setContentSize(gx::Size(float(data[1]), 0));
    laidOut->setWrapMode(data[0] & 1);
    laidOut->setHorizontalAlignment((data[0] >> 1) & 3);
    laidOut->setVerticalSpace(float(data[0] >> 3));
    for (RichElement* element : parsed->getElements()) {
        if (element->equalType(RichElement::Type::TEXT) || element->equalType(RichElement::Type::NEWLINE))
            laidOut->pushBackElement(element);
    }
    laidOut->formatText();
    const gx::Size& content = laidOut->getContentSize();
    if (content.width < float(data[1]) || content.height < 0)
        std::abort();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
