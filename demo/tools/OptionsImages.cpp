/*
 * Draws small antialiased images from signed distance functions instead of stored artwork. Each
 * image function makes a Painter of a fixed size and fills shapes from back to front, usually a
 * dark outline and then a smaller, lighter shape inside it. Painter::fill turns the distance at
 * each pixel into coverage and blends the colour over the pixels so far, so the order of the fills
 * matters. Painter::write then saves the buffer as a PNG. The images share no state, and
 * writeOptionsImages draws them in turn until one fails.
 */
#include "OptionsImages.h"

#include "host/surface/PngImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Channels run from 0 to 1. There is no alpha, as opacity comes from the coverage of the shape.
struct Colour {
    float r, g, b;
};

// Splits 0xRRGGBB into channels: 0xffcc33 gives 1.0, 0.8, 0.2.
Colour hex(int value) {
    return {((value >> 16) & 255) / 255.0f, ((value >> 8) & 255) / 255.0f, (value & 255) / 255.0f};
}

// Signed distance (pixels, negative inside) of a rounded rectangle of half size (hw, hh)
// and corner radius r centred on (cx, cy).
float roundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    // Measures from the inner rectangle left after taking r off each side, so r must not exceed hw
    // or hh. For the outer shape in box, the point (16, 0.5) gives qx = -9 and qy = 6.5, hence 6.5
    // - 6 = 0.5, just outside.
    const float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance from (x, y) to the segment from a to b.
float segment(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // t is the nearest point's place along the segment, clamped so that the ends come out round.
    // The two ends must differ, or this divides by zero.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// An image whose every pixel is painted by `paint`(x, y) as colour and coverage, edges
// smoothed by the distances the painter returns.
struct Painter {
    int width, height;
    host::Pixels pixels;

    Painter(int w, int h) : width(w), height(h) {
        pixels.width = w;
        pixels.height = h;
        // All zero is fully transparent, so whatever no shape covers stays clear.
        pixels.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    }

    // Paints `colour` over what is there, where the signed distance `shape` is below 0.
    void fill(const std::function<float(float, float)>& shape,
              const std::function<Colour(float, float)>& colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Samples at the pixel's centre.
                const float px = x + 0.5f, py = y + 0.5f;
                // A ramp one pixel wide across the edge: distance -0.5 gives full coverage, 0
                // gives half and 0.5 gives none.
                const float a = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
                // Skipping also keeps out above zero for the division below.
                if (a <= 0.0f)
                    continue;
                std::uint8_t* p = &pixels.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
                const Colour c = colour(px, py);
                // Colours are stored without alpha multiplied in, so the blend is divided by the
                // resulting alpha. Half coverage over a clear pixel keeps the full colour at alpha
                // 0.5, and edges do not darken. Painters must return channels within 0 to 1, as
                // nothing clamps them before the cast to a byte.
                const float da = p[3] / 255.0f, out = a + da * (1.0f - a);
                const float src[3] = {c.r, c.g, c.b};
                for (int i = 0; i < 3; ++i)
                    p[i] = std::uint8_t(
                        std::lround((src[i] * a + p[i] / 255.0f * da * (1.0f - a)) / out * 255.0f));
                p[3] = std::uint8_t(std::lround(out * 255.0f));
            }
    }
    void fill(const std::function<float(float, float)>& shape, Colour colour) {
        fill(shape, [colour](float, float) { return colour; });
    }

    bool write(const std::string& path) const {
        std::string reason;
        if (host::PngImage::write(path, pixels, &reason))
            return true;
        std::fprintf(stderr, "demoassets: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
};

bool box(const std::string& dir) {
    Painter p(32, 32);
    p.fill([](float x, float y) { return roundedBox(x, y, 16, 16, 15, 15, 6); }, hex(0x2a2050));
    // Half size 12 inside 15 leaves a rim three pixels wide. The fill darkens downwards, blue
    // faster than green.
    p.fill([](float x, float y) { return roundedBox(x, y, 16, 16, 12, 12, 4); },
           [](float, float y) {
               return Colour{0.93f, 0.92f - y * 0.004f, 1.0f - y * 0.006f};
           });
    return p.write(dir + "/option_box.png");
}

bool tick(const std::string& dir) {
    Painter p(32, 32);
    auto mark = [](float x, float y) {
        // The smaller distance joins both strokes into one shape, and taking off 3.5 makes them
        // seven pixels thick.
        return std::min(segment(x, y, 8, 16, 14, 23), segment(x, y, 14, 23, 25, 8)) - 3.5f;
    };
    // Lowering the distance by 1.5 grows the same mark into its outline.
    p.fill([&](float x, float y) { return mark(x, y) - 1.5f; }, hex(0x103a10));
    p.fill(mark, hex(0x46c84a));
    return p.write(dir + "/option_tick.png");
}

bool ring(const std::string& dir) {
    Painter p(28, 28);
    p.fill([](float x, float y) { return std::hypot(x - 14, y - 14) - 13; }, hex(0x2a2050));
    // The middle is filled, not cut out; 2.5 pixels of the dark disc remain as the ring.
    p.fill([](float x, float y) { return std::hypot(x - 14, y - 14) - 10.5f; }, hex(0xeeeaf8));
    return p.write(dir + "/option_ring.png");
}

bool dot(const std::string& dir) {
    // Same size and centre as the ring image, so the two line up when laid over each other.
    Painter p(28, 28);
    p.fill([](float x, float y) { return std::hypot(x - 14, y - 14) - 6.5f; }, hex(0xe05a8c));
    return p.write(dir + "/option_dot.png");
}

bool bar(const std::string& dir, const char* name, int dark, int light) {
    Painter p(160, 14);
    // A corner radius equal to half the height gives semicircular ends. Both bars share this
    // geometry, so the filled one matches the empty one.
    p.fill([](float x, float y) { return roundedBox(x, y, 80, 7, 80, 7, 7); }, hex(dark));
    p.fill([](float x, float y) { return roundedBox(x, y, 80, 7, 78, 5, 5); },
           [light](float, float y) {
               const Colour c = hex(light);
               // Brightest at y = 5, a little above the middle, and falling to about 0.68 at the
               // bottom, which makes the bar look round.
               const float shade = 1.0f - std::fabs(y - 5.0f) * 0.05f;
               return Colour{c.r * shade, c.g * shade, c.b * shade};
           });
    return p.write(dir + "/" + name);
}

bool knob(const std::string& dir) {
    Painter p(26, 26);
    p.fill([](float x, float y) { return std::hypot(x - 13, y - 13) - 12; }, hex(0x5a3a08));
    p.fill([](float x, float y) { return std::hypot(x - 13, y - 13) - 10; }, hex(0xffcc33));
    // A highlight set up and to the left of the centre makes the disc look like a ball.
    p.fill([](float x, float y) { return std::hypot(x - 10, y - 9) - 3.5f; }, hex(0xfff2c0));
    return p.write(dir + "/option_knob.png");
}

bool meter(const std::string& dir) {
    Painter p(180, 16);
    p.fill([](float x, float y) { return roundedBox(x, y, 90, 8, 90, 8, 8); }, hex(0x5a3a08));
    p.fill([](float x, float y) { return roundedBox(x, y, 90, 8, 88, 6, 6); },
           [](float x, float) {
               // Runs from orange at the left to yellow at the right, over the image's full width
               // of 180.
               return Colour{1.0f, 0.55f + x / 180.0f * 0.35f, 0.1f + x / 180.0f * 0.1f};
           });
    return p.write(dir + "/option_meter.png");
}

} // namespace

bool writeOptionsImages(const std::string& dir) {
    // Stops at the first image that fails; those already written stay.
    return box(dir) && tick(dir) && ring(dir) && dot(dir) && bar(dir, "option_bar.png", 0x1a1430, 0x4a4470) &&
           bar(dir, "option_progress.png", 0x1a1430, 0x58b0ff) && knob(dir) && meter(dir);
}
