/*
 * Checks the small helpers the SDK's pages are built from: colour parsing, frame setters, label
 * height, button insets, bar items and image lookup. The colour, frame and inset tests work on
 * values and views in memory, several of them from tables whose rows carry the expected result.
 * The bar item and image tests write real PNG files under the main bundle first, because the code
 * under test finds images by name. The image lookup test also clears the cache and removes its
 * bundle at the end, so that its files do not affect later lookups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "sdk/SdkTestSupport.h"

#include "sdk/ui/BarButtonItemExtension.h"
#include "sdk/ui/ButtonPyxImageTitleSpacing.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/ui/ViewLabelHeight.h"

#include "host/storage/Bundle.h"
#include "host/surface/PngImage.h"
#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/ShapeLayer.h"
#include "host/ui/TextLayout.h"

namespace {

using host::Color;
using sdk::ColorXTExtention;

// The tolerance absorbs the difference between channels computed in single and in double
// precision. The text names the table row that failed.
void expectColor(const Color& actual, const Color& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-6) << what;
}

TEST(ColorXTExtention, HexStrings) {
    // 0xf0 is 240, the value that each spelling in the first four rows must give.
    const Color grey = Color::rgb(240, 240, 240);
    const struct {
        const char* text;
        Color expected;
    } cases[] = {
        {"#f0f0f0", grey},
        {"F0F0F0", grey},
        {"0xf0f0f0", grey},
        {"0XF0F0F0", grey},
        {"  #1a2b3c\n", Color::rgb(26, 43, 60)},
        {"\t1A2B3C \r\n", Color::rgb(26, 43, 60)},
        {"#fff", Color::clear()},
        {"#12345", Color::clear()},
        {"#ff00ff80", Color::clear()},
        {"ff00ff80", Color::clear()},
        {"", Color::clear()},
        // A pair that is not hexadecimal reads as 0; a pair cut short keeps its first digit.
        {"#GG8000", Color::rgb(0, 128, 0)},
        {"#80G000", Color::rgb(128, 0, 0)},
        {"0x#123456", Color::rgb(0x12, 0x34, 0x56)},
    };
    // The rows cover three rules. Surrounding blanks and a prefix are dropped, even 0x followed by
    // #. Anything that then is not six digits long gives the clear colour instead of an error. A
    // bad pair spoils only its own channel: #GG8000 keeps its green of 128.
    for (const auto& c : cases)
        expectColor(ColorXTExtention::colorWithHexString(c.text), c.expected, c.text);
}

TEST(ColorXTExtention, HexValues) {
    // An alpha byte of 0 counts as opaque, so a plain 0xRRGGBB value can be passed without an
    // alpha. A fully transparent colour therefore cannot be written this way.
    expectColor(ColorXTExtention::fromHexValue(0x00ff0000u), Color{1, 0, 0, 1}, "alpha byte 0 is opaque");
    expectColor(ColorXTExtention::fromHexValue(0x80ff0000u), Color{1, 0, 0, 128.0 / 255.0}, "alpha byte 128");
    // An alpha given as an argument wins over the top byte: 0xff is ignored and 0.5 is used.
    expectColor(ColorXTExtention::fromHexValue(0xff123456u, 0.5), Color::rgb(0x12, 0x34, 0x56, 0.5),
                "high bits ignored");
    // Each hex digit is a channel out of 15: f is 1, 8 is 8/15 and 0 is 0.
    expectColor(ColorXTExtention::fromShortHexValue(0xf80), Color{1, 8.0 / 15.0, 0, 1}, "short");
    // Single-precision channels, as the colours are made.
    EXPECT_EQ(ColorXTExtention::fromHexValue(0x1a0000u, 1.0).r, double(26.0f / 255.0f));
}

TEST(ViewExtension, FrameSettersKeepTheRest) {
    using V = sdk::ViewExtension;
    host::View view(host::Rect(10, 20, 30, 40));
    // Setting an edge moves the view and keeps its size: x = 100 - 30 = 70, and below y = 100 - 40
    // = 60.
    V::setRight(view, 100);
    EXPECT_EQ(view.frame().x, 70);
    EXPECT_EQ(view.frame().width, 30);
    V::setBottom(view, 100);
    EXPECT_EQ(view.frame().y, 60);
    EXPECT_EQ(view.frame().height, 40);
    // Setting the width keeps the left edge, so the right edge moves to 70 + 50 = 120.
    V::setWidth(view, 50);
    EXPECT_EQ(V::right(view), 120);
    // Centring on 0 puts x at -50 / 2 = -25. Likewise the vertical centre puts y at -20 and the
    // bottom at 20.
    V::setCenterX(view, 0);
    EXPECT_EQ(view.frame().x, -25);
    EXPECT_EQ(view.frame().y, 60);
    V::setCenterY(view, 0);
    EXPECT_EQ(V::bottom(view), 20);
    V::setOrigin(view, {1, 2});
    V::setSize(view, {3, 4});
    EXPECT_EQ(view.frame().x, 1);
    EXPECT_EQ(view.frame().y, 2);
    EXPECT_EQ(V::width(view), 3);
    EXPECT_EQ(V::height(view), 4);
}

TEST(ViewExtension, CornerMaskFollowsTheBoundsOfTheCall) {
    host::View view(host::Rect(0, 0, 80, 40));
    sdk::ViewExtension::setCornerRadius(view, 10, host::kCornerTopLeft | host::kCornerTopRight);
    ASSERT_TRUE(view.layer().mask());
    EXPECT_EQ(view.layer().mask()->frame().width, 80);
    // The mask is sized once, when the corners are set, and does not follow the view. Code that
    // resizes the view must set the corners again.
    view.setFrame(host::Rect(0, 0, 200, 40));
    EXPECT_EQ(view.layer().mask()->frame().width, 80);
    sdk::ViewExtension::setShadow(view);
    // A layer that clips to its bounds would cut off its own shadow, so setShadow turns the
    // clipping off. It also sets a corner radius of its own, 5.
    EXPECT_FALSE(view.layer().masksToBounds());
    EXPECT_EQ(view.layer().shadowOpacity(), 0.9);
    EXPECT_EQ(view.layer().cornerRadius(), 5);
}

TEST(ViewLabelHeight, GrowsWithTheLinesAtTheWidth) {
    const host::Font font = host::Font::system(14);
    const std::string text = "充值成功后请返回游戏查看到账情况，如有疑问请联系客服";
    const double wide = sdk::ViewLabelHeight::getLabelHeightByWidth(1000, text, font);
    const double narrow = sdk::ViewLabelHeight::getLabelHeightByWidth(100, text, font);
    EXPECT_EQ(wide, std::ceil(host::TextLayout::lineHeight(font)));
    // The height is rounded up once for the whole text, which can come out below the same number
    // of rounded lines: with lines of 16.4, one rounds to 17 but three round to 50, not 51. Hence
    // the 1 point of slack.
    EXPECT_GE(narrow, 3 * wide - 1);
}

// A 20 x 10 image and a title: the insets of each style and of another value.
TEST(ButtonPyxImageTitleSpacing, InsetTable) {
    host::Pixels pixels;
    pixels.width = 20;
    pixels.height = 10;
    pixels.rgba.assign(20 * 10 * 4, 255);
    host::Button button(host::Rect(0, 0, 120, 80));
    button.setImage(host::Image::fromPixels(pixels));
    button.setTitle("标题");
    const host::Size title = button.titleLabel().intrinsicContentSize();
    // h is half of the spacing of 6 passed below, because image and title each move by half.
    // Opposite insets of equal size and opposite sign shift a part without resizing it. In style 0
    // the image goes above the title, in 1 to its left, in 2 below it and in 3 to its right.
    const double lw = title.width, lh = title.height, iw = 20, ih = 10, h = 3;
    const struct {
        int style;
        host::EdgeInsets image;
        host::EdgeInsets label;
    } cases[] = {
        {0, {-lh - h, 0, 0, -lw}, {0, -iw, -ih - h, 0}},
        {1, {0, -h, 0, h}, {0, h, 0, -h}},
        {2, {0, 0, -lh - h, -lw}, {-ih - h, -iw, 0, 0}},
        {3, {0, lw + h, 0, -lw - h}, {0, -iw - h, 0, iw + h}},
        {4, {}, {}},
        {-1, {}, {}},
    };
    for (const auto& c : cases) {
        // The same button serves all rows, so the unknown styles 4 and -1 come after insets that
        // were not zero. Their empty rows show that an unknown style resets the insets and does
        // not leave the old ones.
        sdk::ButtonPyxImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, c.style, 6);
        const host::EdgeInsets image = button.imageEdgeInsets(), label = button.titleEdgeInsets();
        SCOPED_TRACE(c.style);
        EXPECT_EQ(image.top, c.image.top);
        EXPECT_EQ(image.left, c.image.left);
        EXPECT_EQ(image.bottom, c.image.bottom);
        EXPECT_EQ(image.right, c.image.right);
        EXPECT_EQ(label.top, c.label.top);
        EXPECT_EQ(label.left, c.label.left);
        EXPECT_EQ(label.bottom, c.label.bottom);
        EXPECT_EQ(label.right, c.label.right);
    }
}

// Writes a plain w x h PNG of one colour under the main bundle.
void writeBundleImage(const std::string& relative, int w, int h) {
    host::Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(std::size_t(w * h * 4), 200);
    // A fatal failure here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(host::PngImage::write(host::Bundle::mainPath() + "/" + relative, p));
}

TEST(BarButtonItemExtension, ZeroWidthTakesTheImageSize) {
    sdktest::sandbox();
    writeBundleImage("bar_item.png", 24, 18);
    int taps = 0;
    auto sized =
        sdk::BarButtonItemExtension::itemWithTarget([&] { ++taps; }, "bar_item", "bar_item_high", {40, 30});
    EXPECT_EQ(sized->customView()->frame().width, 40);
    EXPECT_EQ(sized->customView()->frame().height, 30);
    // A width of 0 gives up the whole size: the height of 44 is dropped too, and the item takes
    // the image's 24 x 18.
    auto natural = sdk::BarButtonItemExtension::itemWithTarget([&] { ++taps; }, "bar_item", "", {0, 44});
    EXPECT_EQ(natural->customView()->frame().width, 24);
    EXPECT_EQ(natural->customView()->frame().height, 18);
    // The custom view is a control, and sending it the event does what a tap would. Only this item
    // is touched, so the shared counter ends at 1.
    static_cast<host::Control&>(*natural->customView()).sendActions(host::kControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST(ImagePyxColor, SdkImagesComeFromTheBundleOrTheMainBundle) {
    sdktest::sandbox();
    const std::string sdkBundle = host::Bundle::mainPath() + "/PyxSDK.bundle";
    std::remove((host::Bundle::mainPath() + "/only_main.png").c_str());
    writeBundleImage("only_main.png", 4, 4);
    sdk::ImagePyxColor::clearImageCache();
    // Without the SDK bundle the bare name is looked up.
    std::system(("rm -rf " + sdkBundle).c_str());
    ASSERT_TRUE(sdk::ImagePyxColor::sdkImageNamed("only_main"));
    std::system(("mkdir -p " + sdkBundle).c_str());
    writeBundleImage("PyxSDK.bundle/icon@2x.png", 8, 6);
    writeBundleImage("PyxSDK.bundle/flat.png", 5, 5);
    // The name is given without scale or extension. The @2x file is found, and its 8 pixels become
    // 4 points at scale 2.
    const auto icon = sdk::ImagePyxColor::sdkImageNamed("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size().width, 4);
    ASSERT_TRUE(sdk::ImagePyxColor::sdkImageNamed("flat.png"));
    // Found a moment ago and still in the main bundle, but once the SDK bundle exists the main
    // bundle is not searched any more. The cache was not cleared in between, so the earlier result
    // must not be handed out either.
    EXPECT_FALSE(sdk::ImagePyxColor::sdkImageNamed("only_main"));
    EXPECT_FALSE(sdk::ImagePyxColor::sdkImageNamed("missing"));
    EXPECT_FALSE(sdk::ImagePyxColor::sdkImageNamed(""));
    std::system(("rm -rf " + sdkBundle).c_str());
    sdk::ImagePyxColor::clearImageCache();
}

} // namespace
