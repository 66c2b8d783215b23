/*
 * Draws a sprite as a 3 by 3 grid in which either the middle or, when inverted, the borders
 * stretch to fill the content size. setCenterRectNormalized switches between the plain quad and
 * the sliced mesh and owns the allocation of the mesh buffers. rebuildSliceGeometry then cuts the
 * texture rect, sizes the cells, and writes the vertices. The stretch factor must be refreshed
 * before the geometry is rebuilt, because the cell sizes are computed from it. The centre rect is
 * stored with y from the bottom, while the public setters and getters use y from the top.
 */
#include "2d/Sprite.h"

#include <algorithm>

namespace gx {

namespace {

// Four by four grid points give 16 vertices; nine cells of two triangles give 9 * 6 = 54 indices.
constexpr int kSliceVertices = 16;
constexpr int kSliceIndices = 54;

const Rect kWholeRect(0, 0, 1, 1);

float positive(float value) {
    return value > 0.0f ? value : 0.0f;
}

// Per axis: the middle stretches so that the borders keep their size in the content.
float sliceStretch(float content, float original, float rect, float origin, float extent) {
    // The numerator is the content less the trimmed margin and both borders. With original and
    // rect 100, origin 0.2 and extent 0.6, a content of 200 gives (200 - 0 - 20 - 20) / 60, about
    // 2.67; a content of 30 gives a negative value, clamped to 0.
    return positive((content - (original - rect) - rect * origin - rect * (1 - origin - extent)) /
                    (rect * extent));
}

struct Span {
    float start;
    float length;
};

} // namespace

void Sprite::setCenterRectNormalized(const Rect& rect) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9)
        return;
    // Turns y from the top into y from the bottom: y 0.1 with height 0.3 is stored as 0.6. The
    // getter applies the same formula, which undoes it.
    const Rect stored(rect.origin.x, 1 - rect.origin.y - rect.size.height, rect.size.width, rect.size.height);
    if (stored.equals(_centerRectNormalized))
        return;
    _centerRectNormalized = stored;
    if (stored.equals(kWholeRect)) {
        _renderMode = RenderMode::QUAD;
        // After a slice rebuild _triangles points into these buffers, so the geometry has to be
        // rebuilt before the next draw.
        _sliceVertices.reset();
        _sliceIndices.reset();
    } else if (_renderMode != RenderMode::SLICE9) {
        // Indices depend only on the grid's layout, so they are written once on entering this mode
        // and kept when the centre rect changes.
        _renderMode = RenderMode::SLICE9;
        _sliceVertices.reset(new V3F_C4B_T2F[kSliceVertices]);
        _sliceIndices.reset(new unsigned short[kSliceIndices]);
        for (int i = 0; i < 9; ++i) {
            // The bottom-left vertex of cell i in rows of four; i / 3 skips the extra vertex
            // ending each row. Cell 4 gives 5, and its triangles are 9, 5, 10 and 6, 10, 5.
            const auto a = static_cast<unsigned short>(i + i / 3);
            unsigned short* t = &_sliceIndices[i * 6];
            t[0] = static_cast<unsigned short>(a + 4);
            t[1] = a;
            t[2] = static_cast<unsigned short>(a + 5);
            t[3] = static_cast<unsigned short>(a + 1);
            t[4] = static_cast<unsigned short>(a + 5);
            t[5] = a;
        }
    }
    refreshStretchFactor();
    rebuildGeometry();
    updateColor();
}

Rect Sprite::getCenterRectNormalized() const {
    const Rect& r = _centerRectNormalized;
    return Rect(r.origin.x, 1 - r.origin.y - r.size.height, r.size.width, r.size.height);
}

void Sprite::setCenterRect(const Rect& rect) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9)
        return;
    if (_originalContentSize.equals(Size()))
        return;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    // A side under one unit is raised to one, which keeps the divisor in sliceStretch above zero.
    // For a rect of 100 by 50, (20, 10, 60, 0) becomes (0.2, 0.2, 0.6, 0.02).
    setCenterRectNormalized(Rect(rect.origin.x / w, rect.origin.y / h, std::max(rect.size.width, 1.0f) / w,
                                 std::max(rect.size.height, 1.0f) / h));
}

Rect Sprite::getCenterRect() const {
    Rect r = getCenterRectNormalized();
    r.origin.x *= _rect.size.width;
    r.size.width *= _rect.size.width;
    r.origin.y *= _rect.size.height;
    r.size.height *= _rect.size.height;
    return r;
}

void Sprite::setInvert(bool invert) {
    if (_invert == invert)
        return;
    _invert = invert;
    // The stretch factor does not depend on the inversion, so only the geometry is redone.
    rebuildGeometry();
}

void Sprite::refreshSliceStretchFactor() {
    const Rect& c = _centerRectNormalized;
    _stretchFactor = Vec2(sliceStretch(_contentSize.width, _originalContentSize.width, _rect.size.width,
                                       c.origin.x, c.size.width),
                          sliceStretch(_contentSize.height, _originalContentSize.height, _rect.size.height,
                                       c.origin.y, c.size.height));
}

float Sprite::sliceEdgeWidth() const {
    // The border only while an edge effect draws: a width kept from an earlier edge would
    // otherwise show the texels around the rect.
    return isEffectEnabled(EFFECT_EDGE) ? getEdgeEffectWidth() : 0.0f;
}

void Sprite::rebuildSliceGeometry() {
    const Rect& c = _centerRectNormalized;
    const float cx = c.origin.x, cy = c.origin.y, cw = c.size.width, ch = c.size.height;
    const float e = sliceEdgeWidth();
    _sliceEdgeWidth = e;

    // 1. The slices in the texture, in its axes (y downward).
    const float ex = _rectRotated ? _rect.size.height : _rect.size.width;
    // A rotated rect lies on its side in the texture: a 100 by 40 sprite spans 40 across and 100
    // down.
    const float ey = _rectRotated ? _rect.size.width : _rect.size.height;
    const float a1 = _rectRotated ? cy : cx;
    const float a2 = _rectRotated ? cy + ch : cx + cw;
    const float b1 = _rectRotated ? 1 - (cx + cw) : cy;
    const float b2 = _rectRotated ? 1 - cx : cy + ch;
    const float x = _rect.origin.x, y = _rect.origin.y;
    Span columns[3] = {{x, a1 * ex}, {x + a1 * ex, (a2 - a1) * ex}, {x + a2 * ex, (1 - a2) * ex}};
    // Bands run down from the top while b1 and b2 count from the bottom, hence 1 - b2 comes first.
    Span bands[3] = {{y, (1 - b2) * ey}, {y + (1 - b2) * ey, (b2 - b1) * ey}, {y + (1 - b1) * ey, b1 * ey}};
    if (e != 0.0f) {
        // The first span grows backwards, so its start moves too; the last only gets longer.
        columns[0].start -= e;
        columns[0].length += e;
        columns[2].length += e;
        bands[0].start -= e;
        bands[0].length += e;
        bands[2].length += e;
    }
    Rect textureSlices[9];
    for (int i = 0; i < 9; ++i) {
        if (_rectRotated) {
            const Span& column = columns[i / 3];
            const Span& band = bands[i % 3];
            textureSlices[i] = Rect(column.start, band.start, band.length, column.length);
        } else {
            const Span& column = columns[i % 3];
            // Slice 0 is the bottom left one, so its row takes the last band.
            const Span& band = bands[2 - i / 3];
            textureSlices[i] = Rect(column.start, band.start, column.length, band.length);
        }
    }

    // 2 to 4. The slice sizes in the sprite.
    const float w0 = _rect.size.width, h0 = _rect.size.height;
    const float wc = _contentSize.width, hc = _contentSize.height;
    float left = cx * w0, middleWidth = cw * w0, right = (1 - cx - cw) * w0;
    float bottom = cy * h0, middleHeight = ch * h0, top = (1 - cy - ch) * h0;
    if (_invert) {
        // Borders of no size have nothing to scale.
        if (left + right > 0.0f) {
            // With a content of 200, a middle of 60 and borders of 20 each, f is 140 / 40 = 3.5
            // and each border becomes 70.
            const float f = (wc - middleWidth) / (left + right);
            left *= f;
            right *= f;
        }
        if (bottom + top > 0.0f) {
            const float f = (hc - middleHeight) / (bottom + top);
            bottom *= f;
            top *= f;
        }
    } else {
        middleWidth *= _stretchFactor.x;
        middleHeight *= _stretchFactor.y;
    }
    // Borders that no longer fit share the content equally: 20 and 20 in a height of 30 become 15
    // each.
    if (hc < bottom + top)
        bottom = top = hc / 2;
    if (wc < left + right)
        left = right = wc / 2;

    // 5. The grid in the sprite, the outer cells grown by the edge width.
    const float l = _flippedX ? right : left, r = _flippedX ? left : right;
    const float b = _flippedY ? top : bottom, t = _flippedY ? bottom : top;
    const Span gridColumns[3] = {{-e, l + e}, {l, middleWidth}, {l + middleWidth, r + e}};
    const Span gridRows[3] = {{-e, b + e}, {b, middleHeight}, {b + middleHeight, t + e}};

    // 6 and 7. The corner slices become quads; they hold every vertex of the grid.
    for (int slice : {0, 2, 6, 8}) {
        const int row = slice / 3, column = slice % 3;
        // A flip moves the slice to the mirrored cell: flipped in x, slice 0 lands in cell 2.
        const int gridRow = _flippedY ? 2 - row : row;
        const int gridColumn = _flippedX ? 2 - column : column;
        // Starts from the sprite's quad so that fields the two setters leave alone carry over.
        V3F_C4B_T2F_Quad quad = _quad;
        setTextureCoords(textureSlices[slice], &quad);
        setVertexCoords(Rect(gridColumns[gridColumn].start, gridRows[gridRow].start,
                             gridColumns[gridColumn].length, gridRows[gridRow].length),
                        &quad);
        const int cell = gridRow * 3 + gridColumn;
        // Same numbering as the index list: cell 8 gives 10 and fills vertices 10, 11, 14 and 15.
        const int k = cell + cell / 3;
        _sliceVertices[k] = quad.bl;
        _sliceVertices[k + 1] = quad.br;
        _sliceVertices[k + 4] = quad.tl;
        _sliceVertices[k + 5] = quad.tr;
    }

    // 8. The mesh is what the sprite draws.
    _triangles.verts = _sliceVertices.get();
    _triangles.indices = _sliceIndices.get();
    _triangles.vertCount = kSliceVertices;
    _triangles.indexCount = kSliceIndices;
}

} // namespace gx
