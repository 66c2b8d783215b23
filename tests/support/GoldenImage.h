#pragma once

// Compares read-back frames with golden PNGs under tests/data/golden. On a mismatch the
// actual image and a difference image (differing pixels red over a dimmed copy) are
// written under the build folder's "golden" folder for a person to look at. With
// VOSTEL_UPDATE_GOLDENS=1 in the environment the goldens are rewritten instead: use it
// only when a change of picture is meant, and look at every golden it writes.

#include <gtest/gtest.h>

#include <string>

#include "host/surface/Pixels.h"

namespace testsupport {

struct GoldenTolerance {
    // Largest difference allowed in any one channel of a pixel.
    int channel = 2;
    // How many pixels may differ by more than that.
    int pixels = 0;
};

// name is the golden's file name without ".png", e.g. "renderer/grey".
::testing::AssertionResult matchesGolden(const host::Pixels& actual, const std::string& name,
                                         const GoldenTolerance& tolerance = GoldenTolerance());

// A text kept as a golden file at `path` (generated shader texts, say); rewritten instead
// under VOSTEL_UPDATE_GOLDENS=1 like the images.
::testing::AssertionResult matchesGoldenText(const std::string& text, const std::string& path);

// The w x h rectangle whose top-left pixel is (x, y), top row first.
host::Pixels crop(const host::Pixels& pixels, int x, int y, int w, int h);

} // namespace testsupport
