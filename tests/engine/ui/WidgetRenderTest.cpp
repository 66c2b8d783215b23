#include "2d/Sprite.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/GoldenImage.h"
#include "ui/Widget.h"

using gx::Vec2;
using gx::ui::Widget;

namespace {

// A 128 x 64 widget with the sheet in its left half, at twice its size.
Widget* widgetWithSprite(gx::Scene* scene, float x, float y) {
    Widget* widget = Widget::create();
    widget->setContentSize(gx::Size(128, 64));
    widget->setPosition(Vec2(x, y));
    widget->setScale(2);
    gx::Sprite* sprite = gx::Sprite::create("sheet.png");
    sprite->getTexture()->setAliasTexParameters();
    sprite->setPosition(Vec2(32, 32));
    widget->addChild(sprite);
    scene->addChild(widget);
    return widget;
}

} // namespace

using WidgetRenderTest = SceneGLTest;

// Left to right: as made, flipped in x (the sheet mirrored into the right half), flipped
// in y (upside down, still on the left), and both. The sheet's white marks sit in each
// cell's top-left corner, so the picture shows every flip.
TEST_F(WidgetRenderTest, WidgetFlipsMirrorTheirChildren) {
    widgetWithSprite(scene, 160, 320);
    widgetWithSprite(scene, 420, 320)->setFlippedX(true);
    widgetWithSprite(scene, 680, 320)->setFlippedY(true);
    Widget* both = widgetWithSprite(scene, 160, 120);
    both->setFlippedX(true);
    both->setFlippedY(true);
    director->drawScene();
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(frame, 0, 200, 960, 400), "ui/widget_flips"));
}
