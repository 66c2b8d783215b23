#pragma once

namespace gx {

// The easing functions: each maps a progress t in [0, 1] to a reshaped progress, in
// single precision. The ease actions use them; so does anything else that eases.
namespace EasingCurves {

float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);
float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);
float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);
float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);
// Ends at 0.999, not 1.
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
// A period of 0 is taken as 0.45.
float elasticEaseInOut(float t, float period);
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);
float rateEaseIn(float t, float rate);
float rateEaseOut(float t, float rate);
float rateEaseInOut(float t, float rate);
// The cubic Bezier polynomial with the four control values a to d.
float bezierEase(float a, float b, float c, float d, float t);

} // namespace EasingCurves

} // namespace gx
