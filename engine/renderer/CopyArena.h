#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace gx {

// Copies of small arrays that must stay where they are until a reset: blocks that never move,
// each filled in turn, kept from one reset to the next so that a steady frame allocates
// nothing. The renderer keeps what queued commands read in two of them.
template <typename T> class CopyArena {
    static_assert(std::is_trivially_copyable<T>::value, "copied with memcpy");

public:
    // A copy of `count` items at `from`, valid until reset; null for no items.
    T* copy(const T* from, std::size_t count) {
        if (count == 0 || from == nullptr)
            return nullptr;
        while (_current < _blocks.size() && _blocks[_current].size - _blocks[_current].used < count)
            ++_current;
        if (_current == _blocks.size()) {
            Block block;
            block.size = std::max(kBlockItems, count);
            block.items.reset(new T[block.size]);
            _blocks.push_back(std::move(block));
        }
        Block& block = _blocks[_current];
        T* to = block.items.get() + block.used;
        std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
        block.used += count;
        return to;
    }

    // Forgets every copy. The blocks stay for the next fill, but for one grown past the usual
    // size by a single large copy, and those past the few a frame usually takes.
    void reset() {
        std::size_t kept = 0;
        for (Block& block : _blocks) {
            if (block.size == kBlockItems && kept < kKeptBlocks)
                _blocks[kept++] = std::move(block);
        }
        _blocks.resize(kept);
        for (Block& block : _blocks)
            block.used = 0;
        _current = 0;
    }

private:
    static constexpr std::size_t kBlockItems = 16384;
    static constexpr std::size_t kKeptBlocks = 8;

    struct Block {
        std::unique_ptr<T[]> items;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Block> _blocks;
    std::size_t _current = 0;
};

} // namespace gx
