// Bitmap-font labels as a game lays them out, from a downloaded control file:
// [layout 8 bytes][text length, 2 bytes][UTF-8 text][the control file's text]. Layout:
// byte 0 the overflow mode (bits 0-1), wrapping (bit 2), breaking without spaces (bit 3),
// the alignments (bits 4-7); byte 1 which of the sizes below are set; bytes 2-3 the box
// (each 0 to 255 points); byte 4 the additional kerning (signed); bytes 5-6 the font size
// (little-endian, 0 to 65535 points); byte 7 the line height and spacing. The control file
// names "page.png", a 64 x 32 image beside it, or anything else.

#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/Label.h"
#include "FuzzEngine.h"
#include "renderer/Texture2D.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzengine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t sets = data[1];
    const size_t declared = size_t(data[8]) | size_t(data[9]) << 8;
    const size_t textLength = declared < size - 10 ? declared : size - 10;
    const std::string text(reinterpret_cast<const char*>(data + 10), textLength);
    fuzzscratch::write("font.fnt", data + 10 + textLength, size - 10 - textLength);

    const auto hAlignment = static_cast<gx::TextHAlignment>(((mode >> 4) & 3) % 3);
    const auto vAlignment = static_cast<gx::TextVAlignment>(((mode >> 6) & 3) % 3);
    gx::Label* label = gx::Label::createWithBMFont("font.fnt", text, hAlignment, (sets & 1) ? data[2] : 0);
    if (label) {
        label->setAlignment(hAlignment, vAlignment);
        label->setLineBreakWithoutSpace(mode & 8);
        label->setOverflow(static_cast<gx::LabelOverflow>(mode & 3));
        label->enableWrap(mode & 4);
        if (sets & 2)
            label->setDimensions(data[2], data[3]);
        if (sets & 4)
            label->setAdditionalKerning(static_cast<int8_t>(data[4]));
        if (sets & 8)
            label->setBMFontSize(float(data[5] | data[6] << 8));
        if (sets & 16)
            label->setLineHeight(float(data[7]));
        if (sets & 32)
            label->setLineSpacing(static_cast<int8_t>(data[7]));
        if (sets & 64)
            gx::Director::getInstance()->setContentScaleFactor(2.0f);
        // A shrinking label lays out again after a pass that changed its size.
        for (int pass = 0; pass < 3; ++pass) {
            label->getContentSize();
            label->updateContent();
        }
        label->getStringNumLines();
        for (int i = 0; i < label->getStringLength() && i < 8; ++i)
            label->getLetter(i);
    }
    fuzzengine::endInput();
    gx::FontAtlasRegistry::purgeCachedData();
    gx::FontFNT::purgeCachedData();
    gx::Director::getInstance()->setContentScaleFactor(1.0f);
    return 0;
}
