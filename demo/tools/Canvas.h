// The demo asset program's drawing surface and file writers.
#pragma once

#include "host/surface/PngImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace demoassets {

// Colour channels are not multiplied by alpha. The nominal range is 0 to 1, and values outside it
// are clamped only in toPixels.
struct Rgba {
    float r, g, b, a;
};

// Takes 0xRRGGBB: 0xFF8000 gives red 1, green about 0.502 and blue 0. Bits above the lowest 24 are
// masked off, so alpha comes from the second argument alone.
inline Rgba rgb(int hex, float a = 1.0f) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a};
}

// A straight-alpha canvas with "over" blending.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, Rgba{0, 0, 0, 0}) {}

    // Coverage scales the colour's alpha, and pixels off the canvas are ignored, so shapes may
    // overhang the edges. White at alpha 0.5 over opaque black gives a = 0.5, out = 1 and a grey
    // of 0.5.
    void blend(int x, int y, Rgba c, float coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f)
            return;
        Rgba& d = pixels[std::size_t(y) * width + x];
        const float a = c.a * std::min(coverage, 1.0f);
        const float out = a + d.a * (1.0f - a);
        // A transparent colour on a transparent pixel would otherwise divide by zero below.
        if (out <= 0.0f)
            return;
        d.r = (c.r * a + d.r * d.a * (1.0f - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1.0f - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1.0f - a)) / out;
        d.a = out;
    }

    // An ellipse centred on (cx, cy) with its edge smoothed over one pixel.
    void ellipse(float cx, float cy, float rx, float ry, Rgba c) {
        for (int y = int(cy - ry - 2); y <= int(cy + ry + 2); ++y)
            for (int x = int(cx - rx - 2); x <= int(cx + rx + 2); ++x) {
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                // Signed distance from the edge in pixels, negative inside and exact for a circle.
                // With both radii 10, a pixel centre 10.25 away gives 0.25, hence a coverage of
                // 0.25. Both radii must be above zero.
                const float distance = (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
                blend(x, y, c, 0.5f - distance);
            }
    }

    void rectangle(int x, int y, int w, int h, Rgba c) {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                blend(column, row, c, 1.0f);
    }

    // Emits rows from y = 0, four bytes per pixel with alpha unmultiplied. Clamping comes before
    // the narrowing cast so that no value wraps; 0.5 becomes 128.
    host::Pixels toPixels() const {
        host::Pixels out;
        out.width = width;
        out.height = height;
        out.rgba.reserve(pixels.size() * 4);
        for (const Rgba& p : pixels)
            for (float v : {p.r, p.g, p.b, p.a})
                out.rgba.push_back(
                    static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)));
        return out;
    }

    int width, height;
    std::vector<Rgba> pixels;
};

inline bool writePng(const std::string& path, const Canvas& canvas) {
    std::string reason;
    if (!host::PngImage::write(path, canvas.toPixels(), &reason)) {
        std::fprintf(stderr, "demoassets: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

inline bool writeText(const std::string& path, const std::string& text) {
    // Binary mode matters because the gem model passes through here too, and newline translation
    // would shift its offsets. A failed open leaves the stream bad, so the one check below catches
    // it as well.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "demoassets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The same numbers on every run, so the generated files never change between builds.
struct Sequence {
    explicit Sequence(std::uint32_t seed) : state(seed) {}
    float next(float low, float high) {
        state = state * 1103515245u + 12345u;
        // The low 8 bits are dropped because they repeat soonest in this kind of generator. From
        // seed 0 the state becomes 12345, the shift gives 48, and next(0, 10) returns 0.048.
        return low + float((state >> 8) % 10000) / 10000.0f * (high - low);
    }
    std::uint32_t state;
};

} // namespace demoassets
