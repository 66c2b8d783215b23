#pragma once

// Image files written for the texture tests, and a GL test whose Director knows the GL's
// limits and draws with a y-up projection over the whole target.

#include <cstdio>
#include <string>

#include "GLTestSupport.h"
#include "ImageTestSupport.h"
#include "renderer/Configuration.h"
#include "math/Mat4.h"

namespace textest {

inline void writeFile(const std::string& path, const imgtest::Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// w x h RGBA pixels of one colour.
inline imgtest::Bytes solid(int w, int h, unsigned char r, unsigned char g, unsigned char b,
                            unsigned char a) {
    imgtest::Bytes pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    return pixels;
}

// 8 x 8 RGBA quadrants, top row first: red, green / blue, white.
inline imgtest::Bytes quadrants() {
    imgtest::Bytes pixels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool right = x >= 4, bottom = y >= 4;
            if (!bottom)
                pixels.insert(pixels.end(), {static_cast<unsigned char>(right ? 0 : 255),
                                             static_cast<unsigned char>(right ? 255 : 0), 0, 255});
            else
                pixels.insert(pixels.end(), {static_cast<unsigned char>(right ? 255 : 0),
                                             static_cast<unsigned char>(right ? 255 : 0), 255, 255});
        }
    }
    return pixels;
}

// A PKM file of solid 4-bit colour blocks (individual mode, modifier +2 everywhere).
inline imgtest::Bytes solidPkm(int w, int h, int r4, int g4, int b4) {
    const int blocks = ((w + 3) / 4) * ((h + 3) / 4);
    imgtest::Bytes data;
    for (int i = 0; i < blocks; ++i) {
        data.insert(data.end(),
                    {static_cast<unsigned char>(r4 << 4 | r4), static_cast<unsigned char>(g4 << 4 | g4),
                     static_cast<unsigned char>(b4 << 4 | b4), 0, 0, 0, 0, 0});
    }
    return imgtest::makePkm(w, h, data);
}

// A PTX file: the real size, then a PVR version 2 RGBA8888 body of w x h pixels.
inline imgtest::Bytes ptx(uint32_t realW, uint32_t realH, int w, int h, const imgtest::Bytes& rgba) {
    imgtest::Bytes out(12, 0);
    imgtest::putLE32(out, 4, realW);
    imgtest::putLE32(out, 8, realH);
    const imgtest::Bytes pvr = imgtest::makePvr2(uint32_t(w), uint32_t(h), 0x12, rgba);
    out.insert(out.end(), pvr.begin(), pvr.end());
    return out;
}

// An append container of raw RGBA4444 pixels (type 5).
inline imgtest::Bytes append4444(int w, int h, const imgtest::Bytes& pixels) {
    imgtest::Bytes out = {5, '4', 'x', '4', static_cast<unsigned char>(w), 0, static_cast<unsigned char>(h),
                          0};
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace textest

class TextureGLTest : public EngineGLTest {
protected:
    void SetUp() override {
        EngineGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::Configuration::getInstance()->gatherGPUInfo();
        gx::Mat4 projection;
        gx::Mat4::createOrthographicOffCenter(0.0f, 960.0f, 0.0f, 640.0f, -1.0f, 1.0f, &projection);
        director->loadMatrix(gx::Director::MatrixStackType::PROJECTION, projection);
        director->loadMatrix(gx::Director::MatrixStackType::MODELVIEW, gx::Mat4());
    }
};
