#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/surface/Pixels.h"
#include "host/ui/Color.h"
#include "host/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace host {

class View;

// Directions of linear gradients: 0 top to bottom, 1 left to right, 2 top left to bottom
// right, 3 top right to bottom left; anything else draws top to bottom.
enum class GradientDirection {
    TopToBottom = 0,
    LeftToRight = 1,
    TopLeftToBottomRight = 2,
    TopRightToBottomLeft = 3
};

// An immutable picture with a scale (pixels per point). Variants share the pixels:
// resizable with cap insets (drawn nine-sliced), template (drawn as its alpha tinted),
// turned by quarter turns.
class Image {
public:
    enum class RenderingMode { Original, Template };

    ~Image();

    static std::shared_ptr<Image> fromPixels(const Pixels& straightRgba, double scale = 1.0);
    // PNG or JPEG bytes; null with the reason when they do not decode.
    static std::shared_ptr<Image> fromBytes(const std::uint8_t* data, std::size_t size, double scale = 1.0,
                                            std::string* reason = nullptr);
    static std::shared_ptr<Image> fromFile(const std::string& path, double scale = 1.0,
                                           std::string* reason = nullptr);
    static std::shared_ptr<Image> filled(Color color, Size size = {1.0, 1.0});
    static std::shared_ptr<Image> gradient(const std::vector<Color>& colors, int direction, Size size);
    // The view and its subtree drawn at the scale, as they stand now.
    static std::shared_ptr<Image> fromView(const View& view, double scale);

    Size size() const;
    double scale() const { return _scale; }
    int pixelWidth() const;
    int pixelHeight() const;

    std::shared_ptr<Image> resizable(EdgeInsets capInsets) const;
    EdgeInsets capInsets() const { return _capInsets; }
    bool isResizable() const { return _resizable; }
    std::shared_ptr<Image> withRenderingMode(RenderingMode mode) const;
    RenderingMode renderingMode() const { return _mode; }
    // Turned clockwise by quarter turns (negative: counter-clockwise).
    std::shared_ptr<Image> turned(int quarterTurns) const;

    // Draws the image into the rectangle (stretched, or nine-sliced when resizable); a
    // template image draws its alpha in the tint.
    void draw(cairo_t* cr, const Rect& rect, Color tint = Color::black()) const;
    // Straight RGBA pixels.
    Pixels pixels() const;

private:
    Image() = default;
    std::shared_ptr<Image> copy() const;

    std::shared_ptr<cairo_surface_t> _surface; // premultiplied ARGB32
    double _scale = 1.0;
    EdgeInsets _capInsets;
    bool _resizable = false;
    RenderingMode _mode = RenderingMode::Original;
    int _quarterTurns = 0;
};

} // namespace host
