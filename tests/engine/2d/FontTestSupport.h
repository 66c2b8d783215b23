#pragma once

// Fonts for the font tests: Debian's DejaVu Sans and WenQuanYi Micro Hei, faces rebuilt
// from them with one chosen character map, and a GL test with a Director whose content
// scale factor a test may change.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "event/EventDispatcher.h"
#include "engine/renderer/TextureTestSupport.h"

namespace fonttest {

inline const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::uint32_t be(const std::vector<unsigned char>& d, size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | d[at + size_t(i)];
    return v;
}

inline void putBE(std::vector<unsigned char>& d, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        d.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A cmap table with one format 4 subtable: each code maps to its glyph.
inline std::vector<unsigned char>
cmapTable(std::uint16_t platform, std::uint16_t encoding,
          std::vector<std::pair<std::uint16_t, std::uint16_t>> codeToGlyph) {
    std::sort(codeToGlyph.begin(), codeToGlyph.end());
    codeToGlyph.emplace_back(0xffff, 0);
    const std::uint16_t segments = std::uint16_t(codeToGlyph.size());
    int power = 1, selector = 0;
    while (power * 2 <= segments) {
        power *= 2;
        ++selector;
    }
    std::vector<unsigned char> t;
    putBE(t, 0, 2); // version
    putBE(t, 1, 2); // one subtable
    putBE(t, platform, 2);
    putBE(t, encoding, 2);
    putBE(t, 12, 4);
    putBE(t, 4, 2); // format
    putBE(t, 16u + 8u * segments, 2);
    putBE(t, 0, 2); // language
    putBE(t, 2u * segments, 2);
    putBE(t, 2u * unsigned(power), 2);
    putBE(t, unsigned(selector), 2);
    putBE(t, 2u * segments - 2u * unsigned(power), 2);
    for (const auto& m : codeToGlyph)
        putBE(t, m.first, 2); // end codes
    putBE(t, 0, 2);
    for (const auto& m : codeToGlyph)
        putBE(t, m.first, 2); // start codes
    for (const auto& m : codeToGlyph)
        putBE(t, m.first == 0xffff ? 1u : std::uint16_t(m.second - m.first), 2); // deltas
    for (size_t i = 0; i < codeToGlyph.size(); ++i)
        putBE(t, 0, 2); // range offsets
    return t;
}

// The first face of a font file (or collection) written as a lone font whose cmap table is
// replaced by the given one. Its post table loses the glyph names, from which FreeType
// would otherwise make up a Unicode map.
inline void writeFaceWithCmap(const std::string& source, const std::string& target,
                              const std::vector<unsigned char>& cmap) {
    const std::vector<unsigned char> d = readFile(source);
    ASSERT_GT(d.size(), 12u) << source;
    const size_t face = be(d, 0, 4) == 0x74746366 /* ttcf */ ? be(d, 12, 4) : 0;
    const std::uint32_t tables = be(d, face + 4, 2);
    std::vector<unsigned char> out(d.begin() + long(face), d.begin() + long(face + 12 + 16 * tables));
    for (std::uint32_t i = 0; i < tables; ++i) {
        const size_t record = face + 12 + 16 * i;
        const bool isCmap = be(d, record, 4) == 0x636d6170; // cmap
        const bool isPost = be(d, record, 4) == 0x706f7374; // post
        const size_t offset = be(d, record + 8, 4), length = be(d, record + 12, 4);
        const size_t at = out.size();
        if (isCmap) {
            out.insert(out.end(), cmap.begin(), cmap.end());
        } else if (isPost && length >= 32) {
            out.insert(out.end(), d.begin() + long(offset), d.begin() + long(offset + 32));
            out[at] = 0;
            out[at + 1] = 3; // version 3: no names
            out[at + 2] = out[at + 3] = 0;
        } else
            out.insert(out.end(), d.begin() + long(offset), d.begin() + long(offset + length));
        const size_t written = out.size() - at;
        while (out.size() % 4)
            out.push_back(0);
        std::vector<unsigned char> field;
        putBE(field, std::uint32_t(at), 4);
        putBE(field, std::uint32_t(written), 4);
        std::copy(field.begin(), field.end(), out.begin() + long(12 + 16 * i + 8));
    }
    writeFile(target, out);
}

} // namespace fonttest

// A GL test with a Director; the font caches and FreeType go with it.
class FontGLTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        if (!HasFatalFailure())
            director->getEventDispatcher()->setEnabled(true);
    }

    void TearDown() override {
        gx::FontAtlasRegistry::purgeCachedData();
        gx::FontFNT::purgeCachedData();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::FontFreeType::shutdownFreeType();
        TextureGLTest::TearDown();
    }
};
