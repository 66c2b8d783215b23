#pragma once

namespace host {

// Progress curves of animations: t and the answer run from 0 to 1 (a spring overshoots
// on the way), and every curve answers exactly 1 at t = 1.
class AnimationCurve {
public:
    static double linear(double t);
    static double easeIn(double t);
    static double easeOut(double t);
    static double easeInOut(double t);
    // A damped spring that settles within the duration: dampingRatio below 1 oscillates;
    // initialVelocity is in whole distances per duration.
    static double spring(double t, double dampingRatio, double initialVelocity);
};

} // namespace host
