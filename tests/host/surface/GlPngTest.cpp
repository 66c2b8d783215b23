/*
 * Saves a presented multisampled frame as a PNG, reads it back and compares it byte for byte with
 * the surface's own read-back. A second test feeds the PNG code bad input and expects a refusal.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <string>

#include "host/surface/PngImage.h"
#include "host/surface/headless/HeadlessSurface.h"
#include "support/TempFolder.h"

TEST(GlPng, SurfaceFrameWrittenAndReadBackEqual) {
    host::SurfaceConfig config;
    config.width = 40;
    config.height = 30;
    config.samples = 4;
    std::string reason;
    auto surface = host::HeadlessSurface::create(config, &reason);
    ASSERT_TRUE(surface) << reason;
    surface->makeCurrent();
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10); // bottom-left corner in GL, bottom rows in the image
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    surface->present();

    testsupport::TempFolder folder;
    const std::string path = folder / "GlPngTest.png";
    std::string error;
    ASSERT_TRUE(surface->writePng(path, &error)) << error;
    host::Pixels frame;
    ASSERT_TRUE(surface->readPixels(frame));
    host::Pixels reread;
    ASSERT_TRUE(host::PngImage::read(path, reread, &error)) << error;
    EXPECT_EQ(reread.width, 40);
    EXPECT_EQ(reread.height, 30);
    // PNG is lossless, so the four channels must match exactly, with no tolerance.
    EXPECT_EQ(reread.rgba, frame.rgba);
    EXPECT_EQ(reread.at(0, 29)[0], 255);
    EXPECT_EQ(reread.at(0, 29)[2], 0);
    // Outside the corner: 0.2 of 255 is 51.
    EXPECT_EQ(reread.at(0, 0)[0], 51);
}

TEST(GlPng, FailuresCarryAReason) {
    testsupport::TempFolder folder;
    host::Pixels pixels;
    std::string error;
    EXPECT_FALSE(host::PngImage::read(folder / "no-such-file.png", pixels, &error));
    EXPECT_FALSE(error.empty());

    pixels.width = 2;
    pixels.height = 2;
    // 2 by 2 pixels of 4 bytes need 16.
    pixels.rgba.assign(15, 0); // one byte short
    error.clear();
    EXPECT_FALSE(host::PngImage::write(folder / "short.png", pixels, &error));
    EXPECT_FALSE(error.empty());

    // Now the size is right, so the missing folder is what makes the write fail.
    pixels.rgba.assign(16, 7);
    EXPECT_FALSE(host::PngImage::write("/nonexistent-dir/x.png", pixels, &error));

    const std::string notPng = folder / "GlPngTest-not.png";
    std::FILE* f = std::fopen(notPng.c_str(), "wb");
    ASSERT_TRUE(f);
    // The file exists and opens, but lacks the signature a PNG begins with.
    std::fputs("not a png", f);
    std::fclose(f);
    EXPECT_FALSE(host::PngImage::read(notPng, pixels, &error));
}
