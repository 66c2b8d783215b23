/*
 * Checks the scroll bars of a scroll view: their length and place, their fading, their settings
 * and their built-in images. The fixture puts a view into the scene and finds the bar among the
 * view's protected children. Scrolling the view shows the bar, and the tests then move its clock
 * by calling update on it with chosen time steps. The image test stands apart and needs no view:
 * it decodes the built-in strings and compares pixels.
 */
#include <cstdlib>
#include <cstring>

#include "2d/Sprite.h"
#include "base/Base64.h"
#include "engine/ui/WidgetTestSupport.h"
#include "renderer/Image.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewBar.h"

using gx::Size;
using gx::Vec2;
using gx::ui::ScrollView;
using gx::ui::ScrollViewBar;
using Direction = gx::ui::ScrollView::ScrollDirection;

namespace {

// A 400 x 400 view over 1000 points of content, bottom-left corner at (280, 120).
class ScrollViewBarTest : public uitest::HostedSceneTest {
protected:
    // Each call adds another view and points the member at it; earlier views stay in the scene.
    // Bars fetched before the call still belong to the old view.
    ScrollView* makeView(Direction direction, const Size& inner = Size(400, 1000)) {
        view = ScrollView::create();
        view->setDirection(direction);
        view->setContentSize(Size(400, 400));
        view->setPosition(Vec2(280, 120));
        view->setInnerContainerSize(inner);
        scene->addChild(view);
        return view;
    }
    // Returns the first bar found, or null if the view has none. With both directions on, that is
    // just one of the two bars.
    ScrollViewBar* bar() const {
        for (gx::Node* child : view->getProtectedChildren()) {
            if (auto* found = dynamic_cast<ScrollViewBar*>(child))
                return found;
        }
        return nullptr;
    }
    // The body's lower and upper end in the view's space.
    Vec2 bodySpan() const {
        ScrollViewBar* shown = bar();
        // Relies on the body being the bar's third protected child. The bar must exist, as it is
        // not checked here. Adding the bar's y to the box is enough for an upright bar; a
        // horizontal one needs full coordinate conversion.
        const gx::Node* body = shown->getProtectedChildren().at(2);
        const gx::Rect box = body->getBoundingBox();
        return Vec2(shown->getPositionY() + box.getMinY(), shown->getPositionY() + box.getMaxY());
    }

    ScrollView* view = nullptr;
};

} // namespace

TEST_F(ScrollViewBarTest, LengthAndPlaceFollowTheVisiblePart) {
    makeView(Direction::VERTICAL);
    ScrollViewBar* vertical = bar();
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getDisplayedOpacity(), 0) << "hidden until the first scroll";
    EXPECT_NEAR(vertical->getPositionX(), 380, 1e-3);

    struct Row {
        const char* name;
        float innerY;
        float outAtTop;
        float from;
        float to;
    };
    // The bar runs from 20 to 380, 360 points. With 400 of 1000 points visible the body is 400 /
    // 1000 x 360 = 144 long, which leaves 216 to travel. The inner y goes from 400 - 1000 = -600
    // at the top to 0 at the bottom, so at -300 the body starts at 20 + 108 = 128. Pulling past
    // the top shortens the body from below, while its upper end stays at 380.
    const Row rows[] = {
        {"at the top of the content", -600, 0, 236, 380},
        {"at the bottom", 0, 0, 20, 164},
        {"half way", -300, 0, 128, 272},
        {"pulled 10 points out at the top", -610, 10, 260, 380},
    };
    for (const Row& row : rows) {
        view->setInnerContainerPosition(Vec2(0, row.innerY));
        // The distance pulled out is passed in by hand, as a negative inner position alone does
        // not say how far the content is past its edge.
        vertical->updateForScroll(Vec2(0, row.outAtTop));
        const Vec2 span = bodySpan();
        EXPECT_NEAR(span.x, row.from, 1e-2) << row.name;
        EXPECT_NEAR(span.y, row.to, 1e-2) << row.name;
    }
    // 400 / 1200 x 360 while 10 points out.
    EXPECT_NEAR(bodySpan().y - bodySpan().x, 120, 1e-2);

    // The horizontal bar lies 20 points above the bottom and runs along x.
    makeView(Direction::HORIZONTAL, Size(1000, 400));
    ScrollViewBar* horizontal = bar();
    ASSERT_NE(horizontal, nullptr);
    view->jumpToRight();
    const gx::Node* body = horizontal->getProtectedChildren().at(2);
    // The bar's body extends along the bar's own y even when it lies flat, so its length is the
    // box height. Both ends go through world space to include the bar's rotation: 144 points, from
    // 236 to 380.
    const float length = body->getBoundingBox().size.height;
    const Vec2 start = view->convertToNodeSpace(horizontal->convertToWorldSpace(Vec2()));
    const Vec2 end = view->convertToNodeSpace(horizontal->convertToWorldSpace(Vec2(0, length)));
    EXPECT_TRUE(uitest::near(start, Vec2(236, 20), 1e-2f));
    EXPECT_TRUE(uitest::near(end, Vec2(380, 20), 1e-2f));
}

TEST_F(ScrollViewBarTest, FadesAfterTheLastScrollUnlessAFingerIsDown) {
    makeView(Direction::VERTICAL);
    ScrollViewBar* shown = bar();
    view->jumpToBottom();
    EXPECT_EQ(shown->getDisplayedOpacity(), 102);
    // Linear from 102 to 0 over 0.2 s, starting at once.
    for (int expected : {76, 51, 25, 0}) {
        shown->update(0.05f);
        EXPECT_NEAR(shown->getDisplayedOpacity(), expected, 1);
    }

    // Held while the finger is down, then the fade starts again at the release.
    began(480, 300);
    moved(480, 280);
    EXPECT_EQ(shown->getDisplayedOpacity(), 102);
    // Longer than the whole fade, so the bar would be gone if the touch did not hold it.
    shown->update(0.5f);
    EXPECT_EQ(shown->getDisplayedOpacity(), 102);
    ended(480, 280);
    // Half of the 0.2 s fade after the release, hence half of 102.
    shown->update(0.1f);
    EXPECT_NEAR(shown->getDisplayedOpacity(), 51, 1);

    // A new opacity shows at the next scroll.
    shown->update(0.2f);
    view->setScrollBarOpacity(255);
    // The fade has finished, and a new opacity alone does not bring the bar back. The scroll to
    // the top does, at the new value.
    EXPECT_EQ(shown->getDisplayedOpacity(), 0);
    EXPECT_EQ(view->getScrollBarOpacity(), 255);
    view->jumpToTop();
    EXPECT_EQ(shown->getDisplayedOpacity(), 255);

    // Without auto-hide the bar stays shown at rest.
    shown->update(0.3f);
    // The bar has faded out again by now, so switching auto-hide off has to show it at once,
    // without a scroll.
    view->setScrollBarAutoHideEnabled(false);
    EXPECT_EQ(shown->getDisplayedOpacity(), 255);
    shown->update(1.0f);
    EXPECT_EQ(shown->getDisplayedOpacity(), 255);
}

TEST_F(ScrollViewBarTest, SettingsReachEachBar) {
    makeView(Direction::BOTH, Size(1000, 1000));
    EXPECT_NEAR(view->getScrollBarWidth(), 12, 1e-3);
    view->setScrollBarWidth(6);
    EXPECT_NEAR(view->getScrollBarWidth(), 6, 1e-3);
    view->setScrollBarPositionFromCorner(Vec2(10, 30));
    EXPECT_TRUE(uitest::near(view->getScrollBarPositionFromCornerForVertical(), Vec2(10, 30)));
    EXPECT_TRUE(uitest::near(view->getScrollBarPositionFromCornerForHorizontal(), Vec2(10, 30)));
    // The setter before this one places both bars; this one moves the horizontal bar alone.
    view->setScrollBarPositionFromCornerForHorizontal(Vec2(40, 8));
    EXPECT_TRUE(uitest::near(view->getScrollBarPositionFromCornerForHorizontal(), Vec2(40, 8)));
    EXPECT_EQ(view->getScrollBarColor().r, 52);
    view->setScrollBarColor(gx::Color3B(1, 2, 3));
    EXPECT_EQ(view->getScrollBarColor().b, 3);
    view->setScrollBarAutoHideTime(0.5f);
    EXPECT_FLOAT_EQ(view->getScrollBarAutoHideTime(), 0.5f);
    // A new direction makes new bars with the defaults.
    view->setDirection(Direction::VERTICAL);
    EXPECT_NEAR(view->getScrollBarWidth(), 12, 1e-3);
    // The view no longer has a horizontal bar, so its position reads as zero.
    EXPECT_TRUE(uitest::near(view->getScrollBarPositionFromCornerForHorizontal(), Vec2()));
}

// The images decode to the pixels of the alpha table: white, with the half disc's soft edge.
TEST(ScrollViewBarImages, DecodeToTheHalfDiscAndTheBody) {
    // One entry per pixel, in the order of the decoded rows. The halves are not exact mirrors: the
    // third row starts with 6, 207 and ends with 208, 7. The comparison is exact, so keep the
    // values as they are.
    const unsigned char halfCircleAlpha[6][12] = {
        {0, 0, 6, 110, 199, 243, 243, 199, 110, 6, 0, 0},
        {0, 27, 207, 255, 255, 255, 255, 255, 255, 207, 27, 0},
        {6, 207, 255, 255, 255, 255, 255, 255, 255, 255, 208, 7},
        {109, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 109},
        {199, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 199},
        {249, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 248},
    };
    struct Row {
        const char* text;
        int height;
    };
    for (const Row& row : {Row{ScrollViewBar::kHalfCircleImage, 6}, Row{ScrollViewBar::kBodyImage, 1}}) {
        unsigned char* bytes = nullptr;
        // The decoder allocates the buffer and the caller frees it. It can go right after the
        // image is initialised, because the pixels are read from the image's own data.
        const int length = gx::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(row.text),
                                                 static_cast<unsigned>(std::strlen(row.text)), &bytes);
        gx::Image* image = new gx::Image();
        ASSERT_TRUE(bytes && image->initWithImageData(bytes, length));
        std::free(bytes);
        ASSERT_EQ(image->getWidth(), 12);
        ASSERT_EQ(image->getHeight(), row.height);
        // An image without alpha has three bytes a pixel and counts as fully opaque below.
        const int channels = image->hasAlpha() ? 4 : 3;
        // Proves that rows carry no padding, which the loop needs because it steps one pointer
        // through the whole image.
        ASSERT_EQ(image->getDataLen(), 12 * row.height * channels);
        const unsigned char* pixel = image->getData();
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < 12; ++x, pixel += channels) {
                const int alpha = row.height == 6 ? halfCircleAlpha[y][x] : 255;
                // White, premultiplied when the decoder premultiplies.
                const int white = image->hasPremultipliedAlpha() ? alpha : 255;
                EXPECT_EQ(channels == 4 ? pixel[3] : 255, alpha) << x << ", " << y;
                EXPECT_EQ(pixel[0], white) << x << ", " << y;
                EXPECT_EQ(pixel[2], white) << x << ", " << y;
            }
        }
        // The image was made with new, not autoreleased, so the reference has to be given back
        // here.
        image->release();
    }
}
