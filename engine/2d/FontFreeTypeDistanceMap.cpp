// The distance field of a glyph: the anti-aliased Euclidean distance transform published
// by Gustavson and Strand, run once for the outside and once for the inverted coverage.

#include "2d/FontFreeType.h"

#include <algorithm>
#include <cmath>

namespace gx {

namespace {

constexpr double kSqrt2 = 1.4142136;
// Stands for "no edge found yet". A blank glyph keeps this value across the outside field, and
// makeDistanceMap then clamps every pixel to 0.
constexpr double kFar = 1000000.0;

// Arrays are indexed y * width + x. The image is held by reference, so it must outlive the field.
// Offsets start at zero, which makes each pixel its own closest one until relax changes it.
struct Field {
    long width;
    long height;
    const std::vector<double>& image;
    std::vector<double> gradientX;
    std::vector<double> gradientY;
    std::vector<int> offsetX; // from each pixel to its closest edge pixel
    std::vector<int> offsetY;
    std::vector<double> distance;
};

// The local gradient of the coverage at every interior edge pixel, normalised.
void computeGradient(Field& f) {
    const long w = f.width;
    const std::vector<double>& img = f.image;
    // The border is skipped because the 3 x 3 kernel would read outside the image; its gradient
    // stays zero.
    for (long y = 1; y < f.height - 1; ++y) {
        for (long x = 1; x < w - 1; ++x) {
            const long k = y * w + x;
            if (img[k] <= 0.0 || img[k] >= 1.0)
                continue;
            double gx = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                        kSqrt2 * img[k + 1] + img[k + w + 1];
            double gy = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                        kSqrt2 * img[k + w] + img[k + w + 1];
            const double length = gx * gx + gy * gy;
            // A symmetric dot has no direction; its gradient stays (0, 0) rather than being
            // divided by zero, and edgeDistance takes its simple branch.
            if (length > 0.0) {
                const double root = std::sqrt(length);
                gx /= root;
                gy /= root;
            }
            f.gradientX[k] = gx;
            f.gradientY[k] = gy;
        }
    }
}

// Distance from a pixel's centre to the edge through it, from its coverage a and the
// edge direction (gx, gy).
double edgeDistance(double gx, double gy, double a) {
    // An upright or level edge gives the distance directly: coverage 0.25 gives 0.25, coverage
    // 0.75 gives -0.25, the centre being inside. This also keeps a zero out of the division below.
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    // Callers may pass a raw pixel offset such as (3, 1), so the direction is normalised here.
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    // By symmetry, all directions fold into 0 < gy <= gx, and one set of formulas serves them.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy)
        std::swap(gx, gy);
    // a1 is the area of the corner triangle cut off when the edge reaches the next corner. On a
    // diagonal it is 0.5, so coverage 0.25 gives 0.707 - 0.5 = 0.207 and coverage 0.75 gives
    // -0.207.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Distance from a pixel to the edge pixel its neighbour c leads to, (dx, dy) away.
double distanceThrough(const Field& f, long c, int cx, int cy, int dx, int dy) {
    // Offsets are subtracted to get back to the edge pixel: with width 10, pixel 25 and offset (1,
    // 1) lead to 14.
    const long closest = c - cx - cy * f.width;
    double a = std::min(1.0, std::max(0.0, f.image[closest]));
    // Zero coverage means the neighbour has no edge to offer yet; relax turns kFar down.
    if (a == 0.0)
        return kFar;
    const double di = std::sqrt(double(dx) * dx + double(dy) * dy);
    // With no offset the pixel is its own edge pixel and the gradient gives the direction;
    // otherwise the offset does. Three pixels from a full pixel gives 3 - 0.5 = 2.5.
    const double df =
        di == 0.0 ? edgeDistance(f.gradientX[closest], f.gradientY[closest], a) : edgeDistance(dx, dy, a);
    return di + df;
}

// Tries to improve pixel i through neighbour c whose closest edge pixel lies (sx, sy) further.
bool relax(Field& f, long i, long c, int sx, int sy) {
    const int cx = f.offsetX[c], cy = f.offsetY[c];
    const int nx = cx + sx, ny = cy + sy;
    const double d = distanceThrough(f, c, cx, cy, nx, ny);
    // The margin makes each accepted step a real gain, so rounding noise cannot keep the loop in
    // transform running.
    if (d < f.distance[i] - 1e-3) {
        f.offsetX[i] = nx;
        f.offsetY[i] = ny;
        f.distance[i] = d;
        return true;
    }
    return false;
}

// Sweeps down and up until no distance improves.
void transform(Field& f) {
    const long w = f.width, h = f.height;
    for (long i = 0; i < w * h; ++i) {
        const double a = f.image[i];
        // Seeds: empty pixels are far, partly covered ones use their own edge, full ones are 0.
        // Pixels at or below 0 are skipped by the sweeps.
        f.distance[i] = a <= 0.0 ? kFar : a < 1.0 ? edgeDistance(f.gradientX[i], f.gradientY[i], a) : 0.0;
    }
    if (w < 2 || h < 2)
        return;
    bool changed;
    do {
        changed = false;
        for (long y = 1; y < h; ++y) {
            long i = y * w;
            if (f.distance[i] > 0.0) {
                // Here |= always runs relax; a short-circuiting || would skip it once something
                // had changed.
                changed |= relax(f, i, i - w, 0, 1);
                changed |= relax(f, i, i - w + 1, -1, 1);
            }
            for (++i; i < y * w + w - 1; ++i) {
                if (f.distance[i] <= 0.0)
                    continue;
                changed |= relax(f, i, i - 1, 1, 0);
                changed |= relax(f, i, i - w - 1, 1, 1);
                changed |= relax(f, i, i - w, 0, 1);
                changed |= relax(f, i, i - w + 1, -1, 1);
            }
            if (f.distance[i] > 0.0) {
                changed |= relax(f, i, i - 1, 1, 0);
                changed |= relax(f, i, i - w - 1, 1, 1);
                changed |= relax(f, i, i - w, 0, 1);
            }
            // The row is walked back so that distances also travel leftwards.
            for (i = y * w + w - 2; i >= y * w; --i)
                if (f.distance[i] > 0.0)
                    changed |= relax(f, i, i + 1, -1, 0);
        }
        for (long y = h - 2; y >= 0; --y) {
            long i = y * w + w - 1;
            if (f.distance[i] > 0.0) {
                changed |= relax(f, i, i + w, 0, -1);
                changed |= relax(f, i, i + w - 1, 1, -1);
            }
            for (--i; i > y * w; --i) {
                if (f.distance[i] <= 0.0)
                    continue;
                changed |= relax(f, i, i + 1, -1, 0);
                changed |= relax(f, i, i + w + 1, -1, -1);
                changed |= relax(f, i, i + w, 0, -1);
                changed |= relax(f, i, i + w - 1, 1, -1);
            }
            if (f.distance[i] > 0.0) {
                changed |= relax(f, i, i + 1, -1, 0);
                changed |= relax(f, i, i + w + 1, -1, -1);
                changed |= relax(f, i, i + w, 0, -1);
            }
            for (i = y * w + 1; i < y * w + w; ++i)
                if (f.distance[i] > 0.0)
                    changed |= relax(f, i, i - 1, 1, 0);
        }
    } while (changed);
}

std::vector<double> distances(const std::vector<double>& image, long width, long height) {
    const size_t n = size_t(width * height);
    Field f{width,
            height,
            image,
            std::vector<double>(n),
            std::vector<double>(n),
            std::vector<int>(n),
            std::vector<int>(n),
            std::vector<double>(n)};
    // Gradients come first because transform seeds the edge pixels from them.
    computeGradient(f);
    transform(f);
    // Pixels more than half covered come out negative. They count as 0 here and get their depth
    // from the inverted pass.
    for (double& d : f.distance)
        d = std::max(0.0, d);
    return f.distance;
}

} // namespace

std::vector<unsigned char> FontFreeType::makeDistanceMap(const unsigned char* bitmap, long width,
                                                         long height) {
    const long spread = DISTANCE_MAP_SPREAD;
    const long w = width + 2 * spread, h = height + 2 * spread;
    std::vector<double> image(size_t(w * h), 0.0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image[size_t((y + spread) * w + x + spread)] = bitmap[y * width + x] / 255.0;
    const std::vector<double> outside = distances(image, w, h);
    // Inverting in place is fine now that the outside distances are complete.
    for (double& value : image)
        value = 1.0 - value;
    const std::vector<double> inside = distances(image, w, h);

    std::vector<unsigned char> map(image.size());
    for (size_t i = 0; i < map.size(); ++i) {
        // Beside a straight, fully covered edge the three margin pixels lie 0.5, 1.5 and 2.5 away
        // and become 120, 104 and 88. The clamp comes before the cast because a double out of
        // range has no defined conversion.
        const double value = (outside[i] - inside[i]) * -16.0 + 128.0;
        map[i] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, value)));
    }
    return map;
}

} // namespace gx
