/*
 * Bends a flat grid around a cone whose apex lies below the page, then turns the result about the
 * y axis. Each update starts from the original points, so the shape depends on the time alone and
 * can be played in either direction. The grid comes from Grid3DAction with depth testing switched
 * on.
 */
#include "actions/PageTurn3D.h"

#include <algorithm>
#include <cmath>

#include "2d/Grid3D.h"
#include "math/MathConstants.h"

namespace gx {

namespace {} // namespace

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize) {
    return createEffect<PageTurn3D>(duration, gridSize);
}

GridBase* PageTurn3D::getGrid() {
    auto* grid = static_cast<Grid3D*>(Grid3DAction::getGrid());
    if (grid)
        grid->setNeedDepthTestForBlit(true);
    return grid;
}

PageTurn3D* PageTurn3D::clone() const {
    return create(_duration, _gridSize);
}

void PageTurn3D::update(float time) {
    Grid3D* grid = grid3D();
    if (grid == nullptr)
        return;
    const float tt = std::max(time - 0.25f, 0.0f);
    // The apex height stays at -100 for the first quarter, then falls to -100 - 0.5625 * 500 =
    // -381.25 at time 1.
    const float ay = -100.0f - tt * tt * 500.0f;
    const float s = std::sqrt(time);
    // Falls from pi/2 to pi/4 at time 0.25, where both branches meet, then returns to pi/2. Within
    // times 0 to 1 its sine stays above 0.7, so the division by sinTheta below holds.
    const float theta = s > 0.5f ? kPi / 2.0f * s : kPi / 2.0f * (1.0f - s);
    // The turn about the y axis is taken in double precision, as the page always was.
    const float rho = static_cast<float>(static_cast<double>(2.0f - time) * M_PI);
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    const float sinRho = std::sin(rho);
    const float cosRho = std::cos(rho);
    const float ox = grid->getGridRect().origin.x;

    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // The bounds are inclusive: n cells have n + 1 points along a side.
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            const Vec3 p = grid->getOriginalVertex(position);
            const float px = p.x - ox;
            const float R = std::sqrt(px * px + (p.y - ay) * (p.y - ay));
            const float r = R * sinTheta;
            const float alpha = std::asin(px / R);
            const float beta = alpha / sinTheta;
            const float cosBeta = std::cos(beta);
            const float x1 = static_cast<double>(beta) <= M_PI ? r * std::sin(beta) : 0.0f;
            // At time 0 sinTheta is 1 and beta equals alpha, so this gives ay + R * cos(alpha),
            // which is p.y: the page starts flat.
            const float y = R + ay - r * (1.0f - cosBeta) * sinTheta;
            const float z1 = r * (1.0f - cosBeta) * cosTheta;
            const float x = z1 * sinRho + x1 * cosRho;
            const float z = std::max((z1 * cosRho - x * sinRho) / 7.0f, 0.5f);
            grid->setVertex(position, Vec3(x + ox, y, z));
        }
    }
}

} // namespace gx
