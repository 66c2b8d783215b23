#pragma once

#include <cstdint>

namespace gx {

// The fading step the 2D and 3D motion streaks share. Each point has a state (1 new, 0
// gone), a position, two vertices and two RGBA colours (8 bytes). Every state drops by
// `step`; points that reach 0 go and the rest close up in place, keeping their order, each
// colour's alpha set from its state. Answers how many points remain.
template <typename Point, typename Vertex>
unsigned int fadeStreakPoints(float step, unsigned int count, float* states, Point* points, Vertex* vertices,
                              std::uint8_t* colors) {
    unsigned int removed = 0;
    for (unsigned int i = 0; i < count; ++i) {
        states[i] -= step;
        if (states[i] <= 0.0f) {
            ++removed;
            continue;
        }
        const unsigned int to = i - removed;
        if (removed > 0) {
            states[to] = states[i];
            points[to] = points[i];
            vertices[to * 2] = vertices[i * 2];
            vertices[to * 2 + 1] = vertices[i * 2 + 1];
            for (unsigned int c = 0; c < 3; ++c) {
                colors[to * 8 + c] = colors[i * 8 + c];
                colors[to * 8 + 4 + c] = colors[i * 8 + 4 + c];
            }
        }
        const auto alpha = static_cast<std::uint8_t>(states[to] * 255.0f);
        colors[to * 8 + 3] = alpha;
        colors[to * 8 + 7] = alpha;
    }
    return count - removed;
}

} // namespace gx
