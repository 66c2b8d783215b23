// Renders texts in the system font to PNG files, as labels get them from the device.
//
//   rendertext OUTDIR                 the standard cases, one PNG each, listed on stdout
//   rendertext [options] --out FILE   one text:
//     --text T  --font NAME  --size N  --box WxH  --align 0xVH  --overflow N  --nowrap
//     --stroke SIZE  --color RRGGBB  --stroke-color RRGGBB  --alpha N  --transparent
//
// The bitmap is premultiplied RGBA; the PNG is laid over a dark background unless
// --transparent is given, so that white text can be seen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/surface/PngImage.h"
#include "platform/Device.h"

namespace {

// One row of the standard run. The name becomes the PNG's file name, a box of 0 by 0 leaves the
// size free, and a stroke of 0 means no stroke.
struct Case {
    const char* name;
    const char* text;
    float boxW;
    float boxH;
    // Two hex digits, vertical then horizontal. In the table's cases 0x21 is bottom left, 0x12 top
    // right and 0x33 centred both ways.
    int align;
    int overflow;
    int size;
    float stroke;
    bool wrap;
};

// The cases a label meets: free size, fixed boxes with each alignment, shrinking,
// clamping, stroke, and Chinese text wrapped in a narrow box.
const Case kCases[] = {
    {"free_0x0", "Hello, 世界", 0, 0, 0x11, 0, 24, 0, true},
    {"box_centre_0x33", "Centred", 200, 100, 0x33, 0, 24, 0, true},
    {"box_bottom_left_0x21", "Bottom left", 200, 100, 0x21, 0, 24, 0, true},
    {"box_top_right_0x12", "Top right", 200, 100, 0x12, 0, 24, 0, true},
    {"box_wrap_right_0x32", "The quick brown fox jumps over the lazy dog", 200, 100, 0x32, 0, 20, 0, true},
    {"shrink_overflow2", "A long line that must shrink to fit the box", 200, 100, 0x33, 2, 40, 0, true},
    {"shrink_nowrap", "Shrinks onto one line without wrapping", 200, 100, 0x33, 2, 40, 0, false},
    {"clamp_overflow1", "Clamped text taller than its box spills past the bottom edge", 200, 100, 0x11, 1, 28,
     0, true},
    {"stroke", "描边 Stroke", 0, 0, 0x11, 0, 40, 3, true},
    {"cjk_wrap", "欢迎来到游戏世界，祝你玩得开心。请点击“开始”按钮进入游戏！", 200, 100, 0x11, 0, 20, 0,
     true},
    {"cjk_wrap_shrink", "欢迎来到游戏世界，祝你玩得开心。请点击“开始”按钮进入游戏！", 200, 100, 0x33, 2, 40,
     2, true},
};

// Base 16 takes the digits with or without a 0x prefix, so "33" and "0x33" both give 51. Text
// without a hex digit gives 0.
unsigned parseHex(const char* text) {
    return static_cast<unsigned>(std::strtoul(text, nullptr, 16));
}

// Each cast keeps the low eight bits of the shifted value, so FF8000 becomes 255, 128, 0 and bits
// above the 24th are dropped.
gx::Color3B colorFrom(unsigned rgb) {
    return gx::Color3B(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb));
}

// Premultiplied bitmap to a PNG: over an opaque background, or un-premultiplied.
bool writePng(const std::string& path, const gx::Data& data, int width, int height, bool transparent) {
    host::Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    // The bytes are copied because the loop below changes them in place.
    pixels.rgba.assign(data.getBytes(), data.getBytes() + data.getSize());
    const std::uint8_t background[3] = {0x20, 0x28, 0x30};
    // Steps one RGBA pixel at a time, so the size must be a multiple of four.
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
        std::uint8_t* p = &pixels.rgba[i];
        const int a = p[3];
        // With a colour byte of 64 and alpha 128, the transparent branch gives (64 * 255 + 64) /
        // 128 = 128, the half alpha being there to round. The other branch gives 64 + 32 * 127 /
        // 255 = 79 for red over the background. Alpha 0 would divide by zero, so such pixels
        // become plain 0.
        for (int c = 0; c < 3; ++c) {
            if (transparent)
                p[c] = a ? static_cast<std::uint8_t>(std::min(255, (p[c] * 255 + a / 2) / a)) : 0;
            else
                p[c] = static_cast<std::uint8_t>(p[c] + background[c] * (255 - a) / 255);
        }
        // Once laid over the background a pixel is opaque. A transparent PNG keeps its alpha,
        // which its restored colours need.
        if (!transparent)
            p[3] = 255;
    }
    std::string error;
    if (!host::PngImage::write(path, pixels, &error)) {
        std::fprintf(stderr, "rendertext: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Sets just what a case varies; font name and fill colour keep the defaults of FontDefinition. The
// alignment is no part of the definition and goes to render separately.
gx::FontDefinition definitionFor(const Case& c) {
    gx::FontDefinition d;
    d._fontSize = c.size;
    d._dimensions = gx::Size(c.boxW, c.boxH);
    d._overflow = c.overflow;
    d._enableWrap = c.wrap;
    if (c.stroke > 0) {
        d._stroke._strokeEnabled = true;
        d._stroke._strokeSize = c.stroke;
        d._stroke._strokeColor = gx::Color3B(200, 30, 30);
    }
    return d;
}

// The device call fills in width and height, which writePng needs to lay out the bytes. False
// means that no text came back or that the PNG could not be written.
bool render(const std::string& path, const std::string& text, const gx::FontDefinition& d, int align,
            bool transparent) {
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    gx::Data data = gx::Device::getTextureDataForText(text.c_str(), d, align, width, height, premultiplied);
    if (data.isNull()) {
        std::printf("%s: nothing rendered\n", path.c_str());
        return false;
    }
    std::printf("%s: %dx%d\n", path.c_str(), width, height);
    return writePng(path, data, width, height, transparent);
}

// Returns 2 so that main can write "return usage()"; a failed rendering exits with 1 instead.
int usage() {
    std::fprintf(stderr, "usage: rendertext OUTDIR | rendertext [--text T --font NAME --size N --box WxH "
                         "--align 0xVH --overflow N --nowrap --stroke SIZE --color RRGGBB "
                         "--stroke-color RRGGBB --alpha N --transparent] --out FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A lone argument that starts with a dash is an option, and goes on to the parser below.
    if (argc == 2 && argv[1][0] != '-') {
        const std::string dir = argv[1];
        bool ok = true;
        // The call to render stands before "&& ok", so a failed case does not stop the later ones
        // from being drawn. With ok first, the short circuit would skip them.
        for (const Case& c : kCases)
            ok = render(dir + "/" + c.name + ".png", c.text, definitionFor(c), c.align, false) && ok;
        return ok ? 0 : 1;
    }

    gx::FontDefinition d;
    d._fontSize = 24;
    std::string text = "Hello";
    std::string out;
    int align = 0x11;
    bool transparent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null at the last argument. The two flags without a value are tested before this matters,
        // so they may stand last; any other option there ends in the usage text.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--nowrap") {
            d._enableWrap = false;
        } else if (arg == "--transparent") {
            transparent = true;
        } else if (!value) {
            return usage();
        } else {
            // Steps over the value, so that the loop goes on with the next option.
            ++i;
            if (arg == "--text") {
                text = value;
            } else if (arg == "--font") {
                d._fontName = value;
            } else if (arg == "--size") {
                d._fontSize = std::atoi(value);
            } else if (arg == "--box") {
                float w = 0;
                float h = 0;
                // Both numbers must be read: "200x100" gives 2, while "200" gives 1 and ends in
                // the usage text.
                if (std::sscanf(value, "%fx%f", &w, &h) != 2)
                    return usage();
                d._dimensions = gx::Size(w, h);
            } else if (arg == "--align") {
                align = static_cast<int>(parseHex(value));
            } else if (arg == "--overflow") {
                d._overflow = std::atoi(value);
            } else if (arg == "--stroke") {
                // Only this option turns the stroke on; --stroke-color by itself just stores a
                // colour.
                d._stroke._strokeEnabled = true;
                d._stroke._strokeSize = static_cast<float>(std::atof(value));
            } else if (arg == "--color") {
                d._fontFillColor = colorFrom(parseHex(value));
            } else if (arg == "--stroke-color") {
                d._stroke._strokeColor = colorFrom(parseHex(value));
            } else if (arg == "--alpha") {
                d._fontAlpha = static_cast<std::uint8_t>(std::atoi(value));
            } else if (arg == "--out") {
                out = value;
            } else {
                return usage();
            }
        }
    }
    // Checked after the loop, so --out may stand anywhere among the options.
    if (out.empty())
        return usage();
    return render(out, text, d, align, transparent) ? 0 : 1;
}
