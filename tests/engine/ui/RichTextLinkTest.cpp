/*
 * Taps on a link inside a rich text and checks where its address goes: to the handler given with
 * the markup or, when there is none, to the app's opener. Text with a fixed advance makes the
 * link's place predictable, so the tests can aim at scene points.
 */
#include <string>
#include <vector>

#include "engine/ui/RichTextTestSupport.h"
#include "engine/ui/WidgetTestSupport.h"

using richtexttest::FixedAdvanceRichText;
using uitest::HostedSceneTest;

namespace {

// "link" (40 wide) then " more" on one 12-point row of a 200-wide rich text whose
// bottom-left corner sits at (380, 314).
FixedAdvanceRichText* linkText(gx::Scene* scene, const gx::ui::RichText::OpenUrlHandler& handler) {
    FixedAdvanceRichText* richText = FixedAdvanceRichText::create();
    EXPECT_TRUE(
        richText->initWithXML("<a href=\"http://example.org/a\">link</a> more", gx::ValueMap(), handler));
    richText->ignoreContentAdaptWithSize(false);
    richText->setContentSize(gx::Size(200, 0));
    richText->formatText();
    richText->setPosition(480, 320);
    scene->addChild(richText);
    return richText;
}

} // namespace

TEST_F(HostedSceneTest, ATapOnALinkCallsTheHandlerOncePerTouch) {
    std::vector<std::string> opened;
    FixedAdvanceRichText* richText =
        linkText(scene, [&opened](const std::string& url) { opened.push_back(url); });
    ASSERT_EQ(richText->rows(), "link@0,0 |  more@40,0");
    // The link covers x 380 to 420 and y 314 to 326; the tap at (419, 325) further down is just
    // inside its far corner.
    tap(390, 315);
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.org/a"});
    tap(450, 315);
    tap(390, 330);
    EXPECT_EQ(opened.size(), 1u) << "taps beside the link open nothing";
    tap(419, 325);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(app->openedURLs().empty());

    // Formatting again makes new pieces: still one call per tap.
    richText->setHorizontalAlignment(1);
    richText->formatText();
    // The row is 40 + 50 = 90 wide and now centred, so the link starts at 380 + (200 - 90) / 2 =
    // 435 and 455 is its middle.
    tap(455, 315);
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(HostedSceneTest, WithoutAHandlerOnlyWebLinksReachTheOpener) {
    FixedAdvanceRichText* richText = linkText(scene, nullptr);
    tap(390, 315);
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{"http://example.org/a"});
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "sms:123", ""})
        richText->openUrl(url);
    richText->openUrl("https://example.org/b");
    // Only the https address was added; the other schemes and the empty string were dropped.
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"http://example.org/a", "https://example.org/b"}));
}
