/*
 * Hands out shared tables of random floats from a process-wide map, keyed by a mix of seed and
 * offset. A table is made on its first request and lengthened from the generator state it carries,
 * so values already read never change.
 */
#include "game/fx/RandomTable.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace gx {
namespace fx {

namespace {

std::map<int64_t, std::unique_ptr<RandomTable>>& tables() {
    static auto* all = new std::map<int64_t, std::unique_ptr<RandomTable>>();
    return *all;
}

uint32_t next(uint32_t& x) {
    x ^= x << 21;
    x ^= x >> 3;
    x ^= x << 4;
    return x;
}

} // namespace

RandomTable* getRandomTable(int32_t seed, int32_t offset, int32_t count) {
    // Positive seeds share tables by sum: (3, 4) and (5, 2) both give key 7. Otherwise the offset
    // counts five times: (-1, 2) gives 9.
    const int64_t key = seed > 0 ? int64_t(seed) + offset : int64_t(seed) + 5 * int64_t(offset);
    std::unique_ptr<RandomTable>& table = tables()[key];
    if (!table) {
        table.reset(new RandomTable());
        table->state = seed == 0 ? 0u : static_cast<uint32_t>(seed + offset);
    }
    if (count <= 0 || table->values.size() >= static_cast<size_t>(count))
        return table.get();
    // Grows by the whole count: 10 values asked for 20 become 30.
    table->values.reserve(table->values.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // A zero state (seed 0) draws from the C library's generator, whose sequence every
        // file of seed 0 shares.
        if (table->state == 0)
            table->values.push_back(static_cast<float>(std::rand()) * (1.0f / 2147483648.0f));
        else
            table->values.push_back(static_cast<float>(next(table->state)) * (1.0f / 4294967296.0f));
    }
    return table.get();
}

} // namespace fx
} // namespace gx
