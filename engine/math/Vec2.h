#pragma once

namespace gx {

// A point or a 2D vector. A plain value type: copied by value, never allocated on its own.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    Vec2(float xx, float yy) : x(xx), y(yy) {}

    float length() const;
    float distance(const Vec2& other) const;
    float dot(const Vec2& other) const { return x * other.x + y * other.y; }
    // The perpendicular (-y, x): this vector turned a quarter counter-clockwise.
    Vec2 getPerp() const { return Vec2(-y, x); }

    // Scales to length 1; leaves vectors of squared length exactly 1 or length below 2e-37 alone.
    void normalize();
    Vec2 getNormalized() const;

    // True when both components differ by strictly less than FLT_EPSILON.
    bool equals(const Vec2& other) const;

    // This point rotated by angle radians (counter-clockwise with y up) about pivot.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

    // Whether the infinite lines AB and CD cross in one point; S and T (each may be null) receive
    // the line parameters: the crossing is A + S·(B − A) = C + T·(D − C).
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D,
                                float* S = nullptr, float* T = nullptr);

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
};

} // namespace gx
