// System-font text rendered into RGBA bitmaps.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/StringUtils.h"
#include "platform/Device.h"

namespace gx {

namespace {

// Limit that stands for "unbounded" in the measurements.
constexpr double kUnbounded = 10000.0;

// "fonts/Marker Felt.ttf" names the face "Marker Felt".
std::string faceNameOf(const std::string& fontName) {
    std::string name = fontName;
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    return name;
}

struct Measure {
    double width = 0.0;
    double height = 0.0;
};

// Finds the largest whole size, from the font's size down to 0, at which the text fits
// the box (W, H); a 0 in the box takes the first measured value. Answers the measure
// rounded up and sets the attributes to the chosen size; (0, 0) when the text measures
// zero at every size.
Measure shrinkToFit(const std::u32string& text, host::TextAttributes& attributes, double fontSize, bool wrap,
                    double boxW, double boxH) {
    double W = boxW;
    double H = boxH;
    Measure current{W + 1.0, H + 1.0};
    int candidate = static_cast<int>(fontSize) + 1;
    while (current.width > W || current.height > H) {
        --candidate;
        if (candidate < 0) {
            current = Measure{};
            break;
        }
        attributes.size = candidate;
        const host::TextExtent measured =
            wrap ? host::FontText::measure(text, attributes, W, kUnbounded)
                 : host::FontText::measure(text, attributes, kUnbounded, kUnbounded);
        if (measured.width <= 0.0 || measured.height <= 0.0)
            continue;
        current = Measure{measured.width, measured.height};
        if (W == 0.0)
            W = measured.width;
        if (H == 0.0)
            H = measured.height;
        if (candidate == 0)
            break;
    }
    return Measure{std::ceil(current.width), std::ceil(current.height)};
}

// A box dimension as a whole number of pixels; negative and NaN give 0 (unconstrained).
double boxDimension(float value) {
    if (!(value > 0.0f))
        return 0.0;
    return std::floor(std::min(static_cast<double>(value), 4294967295.0));
}

host::TextColor colorOf(const Color3B& color, std::uint8_t alpha) {
    return host::TextColor{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, alpha / 255.0f};
}

} // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, int align,
                                   int& width, int& height, bool& hasPremultipliedAlpha) {
    Data result;
    if (!text)
        return result;

    // The named face, else the system font at the same size.
    host::FontFace font = host::FontText::findFont(faceNameOf(textDefinition._fontName));
    if (!font.valid())
        font = host::FontText::systemFont();
    if (!font.valid())
        return result;

    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(text, utf32))
        return result;

    host::TextAttributes fill;
    fill.font = font;
    fill.size = textDefinition._fontSize;
    fill.color = colorOf(textDefinition._fontFillColor, textDefinition._fontAlpha);
    fill.paragraph = makeParagraphStyle();
    fill.paragraph.alignment = textAlignmentFromAlign(align);

    const double W = boxDimension(textDefinition._dimensions.width);
    const double H = boxDimension(textDefinition._dimensions.height);
    const bool wrap = textDefinition._enableWrap;
    const int overflow = textDefinition._overflow;

    double textW = 0.0;
    double textH = 0.0;
    double fontSize = textDefinition._fontSize;
    host::TextAttributes drawn = fill;
    if (overflow == 2) {
        const Measure m = shrinkToFit(utf32, drawn, textDefinition._fontSize, wrap, W, H);
        fontSize = drawn.size;
        textW = m.width;
        textH = m.height;
    } else {
        double limitW = W == 0.0 ? kUnbounded : W;
        double limitH = H == 0.0 ? kUnbounded : H;
        if (overflow == 1) {
            limitH = kUnbounded;
            if (!wrap)
                limitW = kUnbounded;
        }
        const host::TextExtent measured = host::FontText::measure(utf32, fill, limitW, limitH);
        textW = std::ceil(measured.width);
        textH = std::ceil(measured.height);
    }
    if (textW <= 0.0 || textH <= 0.0)
        return result;

    const double boxW = W != 0.0 ? W : textW;
    const double boxH = H != 0.0 ? H : textH;
    double startY = 0.0;
    switch ((align >> 4) & 0x0F) {
    case 3:
        startY = (boxH - textH) / 2.0;
        break;
    case 2:
        startY = boxH - textH;
        break;
    default:
        break;
    }
    const double startX =
        horizontalOffsetForAlign(align, static_cast<float>(textW), static_cast<float>(boxW));

    // No bitmap that large could be allocated.
    if (boxW * boxH * 4.0 > static_cast<double>(std::numeric_limits<int>::max()))
        return result;
    const auto pixelW = static_cast<int>(boxW);
    const auto pixelH = static_cast<int>(boxH);
    const std::size_t bytes = static_cast<std::size_t>(pixelW) * static_cast<std::size_t>(pixelH) * 4;
    auto* pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!pixels)
        return result;
    const std::size_t rowBytes = static_cast<std::size_t>(pixelW) * 4;

    // The stroke goes under the fill.
    if (textDefinition._stroke._strokeEnabled) {
        host::TextAttributes stroke = fill;
        // A percentage of the size the text is drawn at; at size 0 there is nothing to stroke.
        stroke.strokeWidth = fontSize > 0.0 ? textDefinition._stroke._strokeSize / fontSize * 100.0 : 0.0;
        stroke.strokeColor =
            colorOf(textDefinition._stroke._strokeColor, textDefinition._stroke._strokeAlpha);
        if (overflow == 2)
            shrinkToFit(utf32, stroke, textDefinition._fontSize, wrap, boxW, boxH);
        host::FontText::draw(pixels, pixelW, pixelH, rowBytes, utf32, stroke, host::TextDrawingMode::Stroke,
                             startX, startY, textW, textH);
    }
    host::FontText::draw(pixels, pixelW, pixelH, rowBytes, utf32, drawn, host::TextDrawingMode::Fill, startX,
                         startY, textW, textH);

    width = pixelW;
    height = pixelH;
    result.fastSet(pixels, static_cast<ssize_t>(bytes));
    hasPremultipliedAlpha = true;
    return result;
}

} // namespace gx
