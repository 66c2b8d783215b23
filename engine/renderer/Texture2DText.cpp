// Texts rendered by the platform, and the RGBA8888 conversions they go through.
#include "renderer/Texture2D.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/ClampedInt.h"
#include "director/Director.h"
#include "base/Log.h"
#include "renderer/FontDefinition.h"

namespace gx {

namespace {

// Shared by the whole class and null until setTextRenderer runs; initWithString logs and fails
// while it is null.
Texture2D::TextRenderer g_textRenderer = nullptr;

// The device alignment code: vertical in the high nibble (1 top, 3 centre, 2 bottom),
// horizontal in the low one (1 left, 3 centre, 2 right); -1 for an unknown vertical.
int alignmentCode(TextVAlignment vertical, TextHAlignment horizontal) {
    int code;
    switch (vertical) {
    case TextVAlignment::TOP:
        code = 0x13;
        break;
    case TextVAlignment::CENTER:
        code = 0x33;
        break;
    case TextVAlignment::BOTTOM:
        code = 0x23;
        break;
    default:
        return -1;
    }
    // The vertical cases start with 3, centre, in the low digit, and the subtraction turns it into
    // left or right: TOP with LEFT gives 0x13 - 2 = 0x11, BOTTOM with RIGHT gives 0x23 - 1 = 0x22.
    // Any other horizontal value stays centred.
    if (horizontal == TextHAlignment::LEFT)
        code -= 2;
    else if (horizontal == TextHAlignment::RIGHT)
        code -= 1;
    return code;
}

// Writes the low byte first whatever the host's byte order, so 0xFC00 is stored as 00 FC. The
// caller has already sized out to two bytes a pixel.
void put16(std::vector<unsigned char>& out, size_t pixel, unsigned value) {
    out[pixel * 2] = static_cast<unsigned char>(value & 0xFF);
    out[pixel * 2 + 1] = static_cast<unsigned char>(value >> 8);
}

} // namespace

// Reads four bytes for each pixel from in. Each supported case sizes out itself, so what it held
// before is lost, and in must not point into it.
bool convertRGBA8888(const unsigned char* in, size_t pixels, PixelFormat target,
                     std::vector<unsigned char>& out) {
    switch (target) {
    case PixelFormat::RGB888:
        out.resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(&out[i * 3], in + i * 4, 3);
        return true;
    case PixelFormat::A8:
        out.resize(pixels);
        for (size_t i = 0; i < pixels; ++i)
            out[i] = in[i * 4 + 3];
        return true;
    case PixelFormat::I8:
    case PixelFormat::AI88: {
        const size_t size = target == PixelFormat::I8 ? 1 : 2;
        out.resize(pixels * size);
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned char* p = in + i * 4;
            // The weights add up to 1000 and the 500 rounds to nearest, so the result always fits
            // a byte: white gives 255500 / 1000 = 255, pure red 76745 / 1000 = 76. AI88 puts the
            // alpha after this byte.
            out[i * size] =
                static_cast<unsigned char>((p[0] * 299u + p[1] * 587u + p[2] * 114u + 500u) / 1000u);
            if (size == 2)
                out[i * 2 + 1] = p[3];
        }
        return true;
    }
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
        out.resize(pixels * 2);
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned r = in[i * 4], g = in[i * 4 + 1], b = in[i * 4 + 2], a = in[i * 4 + 3];
            unsigned v;
            // The low bits are cut off, not rounded. In RGB565, 255, 128, 0 becomes 31 << 11 | 32
            // << 5 = 0xFC00. For RGBA4444 the top four bits of blue are already in place and need
            // only the mask. RGB5A1 keeps one bit of alpha, set from 128 up.
            if (target == PixelFormat::RGB565)
                v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            else if (target == PixelFormat::RGBA4444)
                v = ((r >> 4) << 12) | ((g >> 4) << 8) | (b & 0xF0) | (a >> 4);
            else
                v = ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7);
            put16(out, i, v);
        }
        return true;
    default:
        return false;
    }
}

void Texture2D::setTextRenderer(TextRenderer renderer) {
    g_textRenderer = renderer;
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment,
                               bool enableWrap, int overflow) {
    FontDefinition definition;
    definition._fontName = fontName;
    definition._fontSize = clampedInt(fontSize);
    definition._dimensions = dimensions;
    definition._alignment = hAlignment;
    definition._vertAlignment = vAlignment;
    // This form takes no colour, so the text is filled white; another fill needs the
    // FontDefinition form.
    definition._fontFillColor = Color3B{255, 255, 255};
    definition._enableWrap = enableWrap;
    definition._overflow = overflow;
    return initWithString(text, definition);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (!text || !*text)
        return false;
    const int align = alignmentCode(textDefinition._vertAlignment, textDefinition._alignment);
    if (align < 0)
        return false;
    if (!g_textRenderer) {
        log("Texture2D: no text renderer installed for \"%s\"", text);
        return false;
    }

    // The renderer works in pixels, so the sizes given in points are scaled in a copy: a width of
    // 100 at a scale of 2 asks for 200. The shadow is switched off in the copy whatever the caller
    // set.
    const float scale = Director::currentContentScaleFactor();
    FontDefinition definition = textDefinition;
    definition._fontSize = clampedInt(float(definition._fontSize) * scale);
    definition._dimensions.width *= scale;
    definition._dimensions.height *= scale;
    definition._stroke._strokeSize *= scale;
    definition._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data data = g_textRenderer(text, definition, align, width, height, premultiplied);
    // Up to here no member has changed, so a text that cannot be rendered leaves the texture as it
    // was.
    if (data.isNull() || width <= 0 || height <= 0)
        return false;

    PixelFormat format = PixelFormat::RGBA8888;
    const unsigned char* pixels = data.getBytes();
    ssize_t length = data.getSize();
    std::vector<unsigned char> converted;
    // Automatic, RGBA8888 and formats without a conversion all keep the rendered pixels. The
    // conversion reads width * height * 4 bytes of them, a product taken in size_t so that it
    // cannot overflow an int.
    if (getDefaultAlphaPixelFormat() != PixelFormat::AUTO &&
        getDefaultAlphaPixelFormat() != PixelFormat::RGBA8888 &&
        convertRGBA8888(pixels, size_t(width) * size_t(height), getDefaultAlphaPixelFormat(), converted)) {
        format = getDefaultAlphaPixelFormat();
        pixels = converted.data();
        length = static_cast<ssize_t>(converted.size());
    }
    // The level only points at the pixels, so data and converted must both live until
    // initWithMipmaps returns.
    MipmapInfo level;
    level.address = const_cast<unsigned char*>(pixels);
    level.len = static_cast<int>(length);
    const bool ok = initWithMipmaps(&level, 1, format, width, height);
    // Set after the upload so that the renderer's answer is the one that stands. It holds for
    // converted pixels too, since the conversion does not rescale colours by alpha.
    _hasPremultipliedAlpha = premultiplied;
    return ok;
}

} // namespace gx
