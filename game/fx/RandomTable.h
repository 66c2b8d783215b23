#pragma once

#include <cstdint>
#include <vector>

namespace gx {
namespace fx {

// Pre-drawn random values of a particle file: every per-particle choice reads value i of a
// table for the particle with index i. Tables are process-wide by key and only grow.
struct RandomTable {
    std::vector<float> values;
    uint32_t state = 0;
};

// The table for (seed, offset) holding at least `count` values.
RandomTable* getRandomTable(int32_t seed, int32_t offset, int32_t count);

} // namespace fx
} // namespace gx
