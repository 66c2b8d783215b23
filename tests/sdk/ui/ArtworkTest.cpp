/*
 * Draws the SDK's generated artwork and the two kinds of navigation bar, and compares the
 * renderings with stored golden images. The contact sheet draws the files into a temporary folder,
 * lists them by name and lays them out in rows on the game window. The bar test installs the same
 * artwork where the SDK looks images up by name, and clears the image cache before and after,
 * because that cache outlives a single test. Both render at scale 2, so positions are in points
 * while crops are in pixels.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sdk/SdkTestSupport.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/PyxBaseVC.h"
#include "sdk/ui/PyxNavigationController.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"
#include "support/ViewKitDriver.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/Window.h"

namespace {

using host::Rect;

std::vector<std::string> artworkNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            const std::string tail = "@2x.png";
            if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
                names.push_back(name.substr(0, name.size() - tail.size()));
        }
        ::closedir(dir);
    }
    // readdir promises no order, and the golden sheet needs the same layout on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// Every image sdkassets draws, at scale 2, with its name under it.
TEST(SdkArtwork, ContactSheet) {
    testsupport::TempFolder folder("vostel-sdk-art");
    ASSERT_TRUE(sdktest::drawSdkArtwork(folder.path()));
    const std::vector<std::string> names = artworkNames(folder.path());
    ASSERT_GE(names.size(), 30u);
    testsupport::ViewKitDriver driver({960, 720}, 2.0);
    host::Window& sheet = driver.kit().gameWindow();
    sheet.setBackgroundColor(host::Color::rgb(214, 220, 228));
    double x = 10, y = 10, rowHeight = 0;
    for (const std::string& name : names) {
        std::string reason;
        auto image = host::Image::fromFile(folder.path() + "/" + name + "@2x.png", 2.0, &reason);
        ASSERT_TRUE(image) << name << ": " << reason;
        // Both files must describe one image: a 40 pixel wide @2x file and a 20 pixel wide plain
        // file are each 20 points wide.
        auto plain = host::Image::fromFile(folder.path() + "/" + name + ".png", 1.0, &reason);
        ASSERT_TRUE(plain) << name << ": " << reason;
        EXPECT_EQ(plain->size().width, image->size().width) << name;
        const host::Size size = image->size();
        // Narrow images still get 110 points, to leave room for the name. Seven such cells fit in
        // a row: the seventh starts at 730 and ends at 840, and an eighth would end at 960, past
        // the limit of 950.
        const double cell = std::max(size.width, 110.0);
        if (x + cell > 950) {
            x = 10;
            y += rowHeight + 8;
            rowHeight = 0;
        }
        auto view = std::make_shared<host::ImageView>(Rect(x, y, size.width, size.height));
        view->setImage(image);
        sheet.addSubview(view);
        auto label = std::make_shared<host::Label>(Rect(x, y + size.height + 2, cell, 12));
        label->setFont(host::Font::system(9));
        label->setTextColor(host::Color::rgb(60, 60, 60));
        label->setText(name);
        sheet.addSubview(label);
        x += cell + 10;
        // The tallest cell decides where the next row starts. The 16 points cover the gap of 2,
        // the label of 12 and 2 to spare.
        rowHeight = std::max(rowHeight, size.height + 16);
    }
    // A sheet that outgrows the window would lose its last row from the rendering, so it fails
    // here first.
    ASSERT_LE(y + rowHeight, 720);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/artwork-sheet", {8, 60}));
}

// The page's bar: the bold title in its tag-10001 title view with the pay icon, and the
// back item; and the navigation controller's own back button over its light grey shadow.
TEST(SdkArtwork, PageBars) {
    ASSERT_TRUE(sdktest::installSdkArtwork());
    sdk::ImagePyxColor::clearImageCache();
    testsupport::ViewKitDriver driver({375, 667}, 2.0);
    auto window = std::make_shared<host::Window>(Rect(0, 0, 375, 667));
    window->setOpaque(true);
    window->makeKeyAndVisible();
    auto nav = std::make_shared<sdk::PyxNavigationController>();
    auto page = std::make_shared<sdk::PyxBaseVC>();
    nav->pushViewController(page, false);
    window->setRootViewController(nav);
    driver.advance(0.5);
    // Set once the page is settled on the bar, because the title view is put into the navigation
    // bar itself, where the tag finds it.
    page->SetBarTitleViewWithTitle("充值中心", sdk::ImagePyxColor::sdkImageNamed("vyk_pay_titleIcon"));
    driver.advance(0.1);
    ASSERT_NE(nav->navigationBar().viewWithTag(sdk::PyxBaseVC::kTitleViewTag), nullptr);
    // 750 x 120 pixels at scale 2 are the top 375 x 60 points of the screen.
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(driver.render(), 0, 0, 750, 120),
                                           "sdk/base-page-bar", {8, 40}));

    // A plain controller without a back item of its own, so the button in this picture is the one
    // the navigation controller supplies.
    auto second = std::make_shared<host::ViewController>();
    second->navigationItem().setTitle("账号安全");
    nav->pushViewController(second, false);
    driver.advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(driver.render(), 0, 0, 750, 120),
                                           "sdk/navigation-bar-shadow", {8, 40}));
    sdk::ImagePyxColor::clearImageCache();
}

} // namespace
