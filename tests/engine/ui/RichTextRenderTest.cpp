/*
 * Lays out rich texts with a real image and a real font in a GL scene and inspects the nodes that
 * come out. Both tests fix the width, leave the height at 0 and push their elements first;
 * formatText then turns these into child nodes, which are read back through getProtectedChildren.
 */
#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "engine/2d/LabelTestSupport.h"
#include "engine/2d/SpriteTestSupport.h"
#include "ui/RichElementImage.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

using gx::ui::RichText;

using RichTextRenderTest = SceneGLTest;

TEST_F(RichTextRenderTest, ImagesAreSizedByTheirElement) {
    RichText* richText = RichText::create();
    richText->ignoreContentAdaptWithSize(false);
    richText->setContentSize(gx::Size(300, 0));
    auto* wide = gx::ui::RichElementImage::create(0, gx::Color3B(255, 255, 255), 255, "sheet.png");
    wide->setWidth(100);
    richText->pushBackElement(wide);
    richText->formatText();
    ASSERT_EQ(richText->getProtectedChildren().size(), 1);
    gx::Node* sprite = richText->getProtectedChildren().at(0);
    EXPECT_EQ(sprite->getContentSize().width, 100);
    EXPECT_EQ(sprite->getContentSize().height, 64);
    // Width 100 at scale 1 means the element's width became the node's content size instead of
    // stretching it. The height was not set, so it stays at 64, and the rich text grows from 0 to
    // that row height.
    EXPECT_EQ(sprite->getScaleX(), 1);
    EXPECT_EQ(richText->getContentSize().height, 64);
}

// Real labels: every row fits the width, and the rows joined with the dropped spaces give
// the text back.
TEST_F(RichTextRenderTest, DejaVuTextWrapsPerWord) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog again and again";
    RichText* richText = RichText::create();
    richText->ignoreContentAdaptWithSize(false);
    richText->setContentSize(gx::Size(150, 0));
    richText->pushBackElement(gx::ui::RichElementText::create(0, gx::Color3B(255, 255, 255), 255, sentence,
                                                              labeltest::kDejaVu, 20));
    richText->formatText();
    const auto& pieces = richText->getProtectedChildren();
    ASSERT_GT(pieces.size(), 2);
    std::string joined;
    // Starts above any row, so the first piece passes the falling-y check.
    float previousY = 1e9f;
    for (gx::Node* node : pieces) {
        auto* label = dynamic_cast<gx::Label*>(node);
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->getContentSize().width, 150) << label->getString();
        EXPECT_LT(node->getPosition().y, previousY) << "one piece a row";
        previousY = node->getPosition().y;
        EXPECT_NE(label->getString().front(), ' ');
        // A row may keep the space at its break or lose it. One is put back only where the joined
        // text does not already end in a space, so no break yields two.
        joined += (joined.empty() || joined.back() == ' ' ? "" : " ") + label->getString();
    }
    EXPECT_EQ(joined, sentence);
    EXPECT_EQ(richText->getContentSize().width, 150);
}
