// The hero as an SPX animation: "idle" bobs between two frames, "walk" steps through all four
// facing right and "walk_left" plays the same mirrored (transform code 2). Both walks carry the
// key point "hand". Values are big-endian, counts 16-bit, as the format has them.
#include "HeroAnimation.h"

#include "Canvas.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace demoassets {

namespace {

constexpr std::int32_t kMagic = 0x53505833;
constexpr int kVersion = 14;
constexpr int kFrameSide = 64;

struct Bytes {
    void u8(int v) { data.push_back(static_cast<char>(v & 0xFF)); }
    void i16(int v) {
        u8(v >> 8);
        u8(v);
    }
    void i32(std::int32_t v) {
        i16(v >> 16);
        i16(v);
    }
    void rect(int x1, int y1, int x2, int y2) {
        for (int v : {x1, y1, x2, y2})
            i16(v);
    }
    void name8(const std::string& text) {
        u8(int(text.size()));
        data += text;
    }
    std::string data;
};

struct Key {
    std::string name;
    int x, y;
};

void action(Bytes& out, const std::string& name, int transform,
            const std::vector<std::pair<int, int>>& entries, const std::vector<Key>& keys) {
    out.name8(name);
    out.u8(1); // every entry carries its own delay in milliseconds
    out.rect(0, 0, 0, 0);
    out.i16(transform);
    out.i16(int(entries.size()));
    for (const auto& [frame, delay] : entries) {
        out.i16(frame);
        out.i32(delay);
    }
    out.rect(-kFrameSide / 2, -kFrameSide, kFrameSide / 2, 0);
    out.i16(int(keys.size()));
    for (const Key& key : keys) {
        out.i16(int(key.name.size()));
        out.data += key.name;
        out.i32(key.x);
        out.i32(key.y);
    }
}

} // namespace

bool writeHeroAnimation(const std::string& dir) {
    Bytes out;
    out.i32(kMagic);
    out.u8(kVersion);
    out.i16(1);
    out.i16(1); // image id
    out.i16(0);
    out.i16(0);
    out.name8("hero.png");

    out.i16(1);
    out.u8(2); // a tile of clip rectangles
    out.i16(1);
    out.i16(4);
    for (int i = 0; i < 4; ++i) {
        const int x = (i % 2) * kFrameSide, y = (i / 2) * kFrameSide;
        out.rect(x, y, x + kFrameSide, y + kFrameSide);
    }

    // One frame per clip, standing on the origin.
    out.i16(4);
    for (int i = 0; i < 4; ++i) {
        out.i32(i + 1);
        out.rect(-kFrameSide / 2, -kFrameSide, kFrameSide / 2, 0);
        out.i16(1);
        out.u8(1);
        out.i32(0);
        out.i16(0);
        out.i16(i);
        out.u8(0);
        out.i16(-kFrameSide / 2);
        out.i16(-kFrameSide);
        out.i16(0);
    }

    const std::vector<std::pair<int, int>> steps{{0, 120}, {1, 120}, {2, 120}, {3, 120}};
    const std::vector<Key> hand{{"hand", 20, -26}};
    out.i16(3);
    action(out, "idle", 0, {{0, 500}, {1, 500}}, hand);
    action(out, "walk", 0, steps, hand);
    action(out, "walk_left", 2, steps, hand);
    out.rect(-kFrameSide / 2, -kFrameSide, kFrameSide / 2, 0);
    return writeText(dir + "/hero.spx", out.data);
}

} // namespace demoassets
