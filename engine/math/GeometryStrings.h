#pragma once

#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

// Brace-written geometry as property lists carry it: a pair is "{x,y}", a rectangle "{{x,y},{w,h}}".
// A text without that form gives the zero value; nothing is reported.
Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

} // namespace gx
