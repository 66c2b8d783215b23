/*
 * Draws one window holding a sample of each supported look and compares the result with a stored
 * picture. Small helpers build views, test images, labels and buttons with shared defaults, and
 * the test overrides what a sample needs before adding it to the window. Nothing is compared until
 * the end, when a single render covers all rows. Positions are fixed by hand so that samples do
 * not overlap, and a deliberate change to how one of them looks changes the golden too.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/ui/AttributedText.h"
#include "host/ui/BezierPath.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/ShapeLayer.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

std::shared_ptr<View> box(Rect frame, Color color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

// A 30 x 30 frame: a dark 10-point rim with lighter corners round a pale middle, so a
// nine-sliced draw shows square corners, stretched edges and a stretched middle.
std::shared_ptr<Image> framePicture() {
    Pixels p;
    p.width = p.height = 30;
    p.rgba.resize(30 * 30 * 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The rim is pixels 0 to 9 and 20 to 29 on either axis. Pixel (5, 5) is in both rims
            // and becomes a corner of 200, 60, 40; (15, 5) is in one and becomes an edge of 40,
            // 40, 40; (15, 15) is in neither and becomes 240, 240, 200.
            bool rimX = x < 10 || x >= 20, rimY = y < 10 || y >= 20;
            std::uint8_t* px = p.rgba.data() + (y * 30 + x) * 4;
            std::uint8_t r = rimX && rimY ? 200 : rimX || rimY ? 40 : 240;
            std::uint8_t g = rimX && rimY ? 60 : rimX || rimY ? 40 : 240;
            px[0] = r;
            px[1] = g;
            px[2] = rimX || rimY ? 40 : 200;
            px[3] = 255;
        }
    return Image::fromPixels(p);
}

// A ring in alpha only: a template image shows it in the tint.
std::shared_ptr<Image> ringPicture() {
    Pixels p;
    p.width = p.height = 40;
    p.rgba.resize(40 * 40 * 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Measures from the pixel's centre to the middle of the picture, which keeps the ring
            // symmetrical. Pixel (34, 20) lies about 14.5 away and is opaque; (20, 20) lies about
            // 0.7 away and is clear.
            double d = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
            std::uint8_t* px = p.rgba.data() + (y * 40 + x) * 4;
            // Red is set even where alpha is 0, so a draw that used the picture's own colour
            // instead of the tint would show up as red.
            px[0] = 255;
            px[3] = d > 10 && d < 18 ? 255 : 0;
        }
    return Image::fromPixels(p)->withRenderingMode(Image::RenderingMode::Template);
}

// Callers that need styled runs pass an empty text and set an attributed text afterwards. The
// white background makes the label's full frame visible in the picture.
std::shared_ptr<Label> label(Rect frame, const std::string& text, Font font = Font::system(16)) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(Color::rgb(30, 30, 30));
    l->setBackgroundColor(Color::white());
    return l;
}

// Gives each of the four states its own background, and the selected state its own title too, so a
// state drawn wrongly cannot pass for another. The calls without a state set the normal look.
std::shared_ptr<Button> button(Rect frame, const std::string& title) {
    auto b = std::make_shared<Button>(frame);
    b->setTitle(title);
    b->setTitle("已选中", kControlStateSelected);
    b->setBackgroundImage(Image::filled(Color::rgb(255, 120, 0)));
    b->setBackgroundImage(Image::filled(Color::rgb(200, 80, 0)), kControlStateHighlighted);
    b->setBackgroundImage(Image::filled(Color::rgb(180, 180, 180)), kControlStateDisabled);
    b->setBackgroundImage(Image::filled(Color::rgb(0, 140, 90)), kControlStateSelected);
    b->layer().setCornerRadius(6);
    // The background is an image, so it has to be clipped for the layer's corner radius to show on
    // it.
    b->setClipsToBounds(true);
    return b;
}

TEST(ViewKitGallery, DrawsEveryKindOfViewAsTheGoldenShows) {
    testsupport::ViewKitDriver driver;
    Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(Color::rgb(138, 148, 166));

    // Row 1: rounded, bordered, shadowed (the helpers' light grey and a dark one), masked.
    auto rounded = box(Rect(20, 20, 140, 90), Color::white());
    rounded->layer().setCornerRadius(16);
    screen.addSubview(rounded);
    auto bordered = box(Rect(180, 20, 140, 90), Color::rgb(255, 250, 230));
    bordered->layer().setBorderWidth(3);
    bordered->layer().setBorderColor(Color::rgb(220, 40, 40));
    bordered->layer().setCornerRadius(10);
    screen.addSubview(bordered);
    auto lightShadow = box(Rect(340, 20, 140, 90), Color::white());
    lightShadow->layer().setCornerRadius(5);
    lightShadow->layer().setShadowColor(Color::rgb(230, 230, 230));
    lightShadow->layer().setShadowRadius(3);
    lightShadow->layer().setShadowOffset({0, 0});
    lightShadow->layer().setShadowOpacity(0.9);
    screen.addSubview(lightShadow);
    auto darkShadow = box(Rect(500, 20, 140, 90), Color::white());
    darkShadow->layer().setCornerRadius(12);
    darkShadow->layer().setShadowColor(Color::black());
    darkShadow->layer().setShadowRadius(8);
    darkShadow->layer().setShadowOffset({0, 4});
    darkShadow->layer().setShadowOpacity(0.6);
    screen.addSubview(darkShadow);
    auto masked = box(Rect(660, 20, 140, 90), Color::rgb(60, 120, 220));
    auto mask = std::make_shared<ShapeLayer>();
    // The mask is placed in the view's own coordinates, hence bounds and not the frame, whose
    // origin of 660, 20 would push the mask off the view.
    mask->setFrame(masked->bounds());
    // Rounds two opposite corners and leaves the others square, so a mask that is flipped or
    // ignored can be told apart.
    mask->setPath(BezierPath::roundedRect(masked->bounds(), 24, kCornerTopLeft | kCornerBottomRight));
    masked->layer().setMask(mask);
    screen.addSubview(masked);
    auto ring = std::make_shared<ShapeLayer>();
    ring->setFrame(Rect(820, 20, 90, 90));
    ring->setPath(BezierPath::oval(Rect(10, 10, 70, 70)));
    ring->setFillColor(Color::clear());
    ring->setStrokeColor(Color::rgb(255, 220, 0));
    ring->setLineWidth(8);
    // Stops the stroke at 70 percent of the path, which leaves a gap in the ring.
    ring->setStrokeEnd(0.7);
    // This is a bare layer with no view behind it, so it goes straight into the window's layer
    // tree.
    screen.layer().addSublayer(ring);

    // Row 2: gradients in the four directions.
    std::vector<Color> colors{Color::rgb(255, 60, 60), Color::rgb(255, 220, 0), Color::rgb(40, 90, 255)};
    for (int direction = 0; direction < 4; ++direction) {
        auto g = std::make_shared<ImageView>(Rect(20 + direction * 160, 140, 140, 80));
        // The image is made at the size of its view, so the gradient is shown without stretching.
        g->setImage(Image::gradient(colors, direction, {140, 80}));
        screen.addSubview(g);
    }

    // Row 3: a nine-sliced frame stretched wide, a tinted template ring.
    auto sliced = std::make_shared<ImageView>(Rect(20, 250, 300, 70));
    // The insets equal the 10-point rim of the picture. Drawn at 300 x 70, the corners keep their
    // 10 x 10 size while the middle grows from 10 x 10 to 280 x 50.
    sliced->setImage(framePicture()->resizable({10, 10, 10, 10}));
    screen.addSubview(sliced);
    auto tinted = std::make_shared<ImageView>(Rect(340, 250, 70, 70));
    tinted->setImage(ringPicture());
    tinted->setTintColor(Color::rgb(0, 200, 120));
    // Centring keeps the 40-point ring at its own size, with 15 points free on each side of the
    // 70-point view.
    tinted->setContentMode(ContentMode::Center);
    screen.addSubview(tinted);
    auto turned = std::make_shared<ImageView>(Rect(430, 250, 70, 70));
    turned->setImage(Image::gradient(colors, 0, {70, 40})->turned(1));
    turned->setContentMode(ContentMode::ScaleAspectFit);
    screen.addSubview(turned);

    // Row 4: labels.
    screen.addSubview(label(Rect(20, 340, 220, 30), "The quick brown fox"));
    screen.addSubview(label(Rect(260, 340, 220, 30), "登录账号，欢迎回来"));
    screen.addSubview(label(Rect(500, 340, 200, 30), "加粗 Bold", Font::boldSystem(18)));
    auto struck = label(Rect(720, 340, 220, 30), "");
    AttributedText price("原价 ¥68.00 现价 ¥48.00");
    // Start and length count characters, not UTF-8 bytes. The old price begins after two Chinese
    // characters and a space, at 3, and the new one at 13; both are 6 long. Editing the string
    // means moving these ranges.
    price.setStrikethrough(3, 6);
    price.setColor(3, 6, Color::rgb(150, 150, 150));
    price.setFont(13, 6, Font::system(18, FontWeight::Semibold));
    price.setColor(13, 6, Color::rgb(230, 50, 30));
    struck->setAttributedText(price);
    screen.addSubview(struck);
    auto spaced = label(Rect(20, 390, 300, 110), "");
    AttributedText comment("行距为五的评论文字，会在三百点的宽度处换行，一直写到第三行为止。Wrapping text.");
    comment.setLineSpacing(5);
    spaced->setAttributedText(comment);
    // Zero lifts the line limit, so the comment can wrap as far as its text needs.
    spaced->setNumberOfLines(0);
    spaced->setFont(Font::system(15));
    screen.addSubview(spaced);
    auto limited = label(
        Rect(340, 390, 300, 50),
        "Two lines at most: this long sentence goes on and on, past the end of its second line, and is cut.");
    // The sentence is too long for two lines at this width, which forces the cut that this sample
    // is there to show.
    limited->setNumberOfLines(2);
    limited->setFont(Font::system(14));
    screen.addSubview(limited);
    auto centred = label(Rect(660, 390, 280, 50), "居中 Centred");
    centred->setTextAlignment(TextAlign::Center);
    screen.addSubview(centred);

    // Row 5: a button in each of its four states.
    auto normal = button(Rect(20, 540, 200, 44), "登录");
    auto highlighted = button(Rect(240, 540, 200, 44), "登录");
    // The states are set directly, without touches, so the picture does not depend on touch
    // handling.
    highlighted->setHighlighted(true);
    auto disabled = button(Rect(460, 540, 200, 44), "登录");
    disabled->setEnabled(false);
    auto selected = button(Rect(680, 540, 200, 44), "登录");
    selected->setSelected(true);
    for (auto& b : {normal, highlighted, disabled, selected})
        screen.addSubview(b);

    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "ui/gallery", {8, 40}));
}

} // namespace
