/*
 * Checks menu items that build their own label from a font or a character map. The default font
 * name and size are static and shared by later items, so the tests change them through static
 * setters and the fixture puts them back. The other checks compare an item's content size with
 * that of its label after the font or text changes.
 */
#include "2d/Label.h"
#include "2d/LabelAtlas.h"
#include "2d/MenuItemAtlasFont.h"
#include "2d/MenuItemFont.h"
#include "engine/2d/LabelTestSupport.h"

using gx::MenuItemAtlasFont;
using gx::MenuItemFont;

class MenuItemFontTest : public LabelGLTest {
protected:
    // Without this reset, a test that changes the defaults would leak them into the next one. The
    // values match what the first test expects of a fresh item.
    void TearDown() override {
        MenuItemFont::setFontSize(32);
        MenuItemFont::setFontName("Marker Felt");
        LabelGLTest::TearDown();
    }
};

TEST_F(MenuItemFontTest, ItemsTakeTheDefaultsCurrentWhenMade) {
    MenuItemFont* before = MenuItemFont::create("Play");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getFontSizeObj(), 32);
    EXPECT_EQ(before->getFontNameObj(), "Marker Felt");
    MenuItemFont::setFontSize(20);
    MenuItemFont::setFontName("DejaVu Sans");
    MenuItemFont* after = MenuItemFont::create("Play");
    EXPECT_EQ(after->getFontSizeObj(), 20);
    EXPECT_EQ(after->getFontNameObj(), "DejaVu Sans");
    // The earlier item copied its size when made, so changing the default does not reach it.
    EXPECT_EQ(before->getFontSizeObj(), 32);

    auto* label = dynamic_cast<gx::Label*>(after->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getSystemFontSize(), 20);
    EXPECT_EQ(after->getString(), "Play");
    EXPECT_TRUE(after->getContentSize().equals(label->getContentSize()));
    EXPECT_LT(after->getContentSize().height, before->getContentSize().height);
}

TEST_F(MenuItemFontTest, ItemSizeFollowsItsFontAndText) {
    MenuItemFont* item = MenuItemFont::create("Go");
    const gx::Size small = item->getContentSize();
    ASSERT_GT(small.width, 0);
    item->setFontSizeObj(64);
    EXPECT_GT(item->getContentSize().height, small.height * 1.5f);
    EXPECT_TRUE(item->getContentSize().equals(item->getLabel()->getContentSize()));
    // Measured again after the font change, so the growth checked next comes from the longer text
    // alone.
    const gx::Size big = item->getContentSize();
    item->setString("Go further");
    EXPECT_GT(item->getContentSize().width, big.width * 2);
    EXPECT_EQ(item->getString(), "Go further");
}

TEST_F(MenuItemFontTest, AtlasFontItemShowsACharacterMap) {
    int activations = 0;
    MenuItemAtlasFont* item =
        MenuItemAtlasFont::create("ABCA", "cells.png", 16, 24, 'A', [&](gx::Ref*) { ++activations; });
    ASSERT_NE(item, nullptr);
    ASSERT_NE(dynamic_cast<gx::LabelAtlas*>(item->getLabel()), nullptr);
    // The size is the character count times the cell width, by one cell height: 4 * 16 = 64 wide
    // and 24 high, then 2 * 16 = 32 for "AB".
    EXPECT_TRUE(item->getContentSize().equals(gx::Size(64, 24)));
    item->setString("AB");
    EXPECT_TRUE(item->getContentSize().equals(gx::Size(32, 24)));
    item->activate();
    EXPECT_EQ(activations, 1);
}
