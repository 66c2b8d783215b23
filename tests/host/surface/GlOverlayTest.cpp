/*
 * Presents a game's GL frame with and without a kit window on top, and checks the pixels, the GL
 * state and who receives the touches. GameFrame draws and leaves GL set up in an unusual way, then
 * compares a snapshot of that state from before and after present. The test takes four such
 * frames: before the kit exists, with its window shown, with changed text, and with the window
 * hidden. The kit is joined to the shared surface by setOverlaySource and must be detached before
 * it is destroyed.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "host/surface/Surface.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/Window.h"
#include "support/GLContext.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

// A game frame: a clear colour and one GL quad, drawn with the state a game leaves behind.
class GameFrame {
public:
    // Creates GL objects, so a context has to be current already.
    GameFrame() {
        const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
        const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(0.9, 0.3, 0.1, 0.8); }";
        _program = glCreateProgram();
        for (auto [type, source] :
             {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(_program, shader);
            // Deleting an attached shader just marks it; GL frees it together with the program, so
            // no shader names need keeping.
            glDeleteShader(shader);
        }
        glBindAttribLocation(_program, 0, "p");
        glLinkProgram(_program);
        // Strip order: lower left, lower right, upper left, upper right. In a 960 by 640 viewport
        // the quad spans x 96 to 528, so its right edge runs behind the kit window, which covers x
        // 300 to 660.
        const GLfloat quad[] = {-0.8f, -0.7f, 0.1f, -0.7f, -0.8f, 0.6f, 0.1f, 0.6f};
        glGenBuffers(1, &_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glGenTextures(1, &_texture);
    }
    ~GameFrame() {
        glDeleteProgram(_program);
        glDeleteBuffers(1, &_buffer);
        glDeleteTextures(1, &_texture);
    }

    void draw() {
        testsupport::GLContext::instance().makeCurrent();
        glClearColor(0.1f, 0.4f, 0.3f, 1.0f);
        // Depth testing stays on from the previous frame. Clearing depth to 1.0 lets the quad, at
        // depth 0.5, pass again, so repeated frames come out the same.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(_program);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        // With a buffer bound, the null pointer means offset 0 into that buffer.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // State a game keeps between frames, which the overlay must leave alone.
        glActiveTexture(GL_TEXTURE3);
        // A texture on unit 3 instead of unit 0, so code that assumes the default unit would
        // disturb something the snapshot records.
        glBindTexture(GL_TEXTURE_2D, _texture);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 960, 640);
        glEnable(GL_DEPTH_TEST);
        // Differs from GL's default of 4, so a texture upload that sets its own alignment and does
        // not restore it is noticed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glViewport(0, 0, 960, 640);
    }

    // Draws, presents and reads the frame back; checks the GL state came through.
    Pixels present() {
        draw();
        // Taken after draw, so the comparison covers what present itself changes.
        std::vector<GLint> before = state();
        Surface* surface = testsupport::GLContext::instance().surface();
        surface->present();
        EXPECT_EQ(state(), before) << "GL state changed by present";
        Pixels pixels;
        EXPECT_TRUE(surface->readPixels(pixels));
        return pixels;
    }

private:
    // Flattens the state into 29 integers in a fixed order, so two snapshots can be compared as
    // vectors and a mismatch points to one entry.
    static std::vector<GLint> state() {
        std::vector<GLint> s;
        for (GLenum name :
             {GL_CURRENT_PROGRAM, GL_ARRAY_BUFFER_BINDING, GL_ACTIVE_TEXTURE, GL_TEXTURE_BINDING_2D,
              GL_FRAMEBUFFER_BINDING, GL_UNPACK_ALIGNMENT, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB,
              GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB}) {
            GLint v = 0;
            glGetIntegerv(name, &v);
            s.push_back(v);
        }
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        s.insert(s.end(), viewport, viewport + 4);
        for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE})
            s.push_back(glIsEnabled(cap));
        // Attribute 0 is the one the game uses; attribute 1 is one it leaves untouched, which must
        // stay that way.
        for (GLuint index : {0u, 1u}) {
            for (GLenum name : {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_VERTEX_ATTRIB_ARRAY_SIZE,
                                GL_VERTEX_ATTRIB_ARRAY_STRIDE, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING}) {
                GLint v = 0;
                glGetVertexAttribiv(index, name, &v);
                s.push_back(v);
            }
        }
        // Texture bindings are kept per unit, so unit 0 has to be made active to be queried. The
        // unit active before is then restored from s[2], the third name in the list above;
        // reordering that list breaks this.
        glActiveTexture(GL_TEXTURE0);
        GLint unitZero = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitZero);
        s.push_back(unitZero);
        glActiveTexture(static_cast<GLenum>(s[2]));
        return s;
    }

    GLuint _program = 0;
    GLuint _buffer = 0;
    GLuint _texture = 0;
};

class GameSink : public TouchSink {
public:
    void handleTouches(TouchPhase, const TouchPoint*, std::size_t count) override {
        // Adds up points, not calls, so a report with two fingers counts twice.
        reports += static_cast<int>(count);
    }
    int reports = 0;
};

class GlOverlay : public testsupport::GLTest {};

TEST_F(GlOverlay, KitWindowDrawsOverTheGameTakesItsFingersAndLeavesNoTrace) {
    Surface* surface = testsupport::GLContext::instance().surface();
    GameFrame game;
    Pixels never = game.present(); // a run that never showed the kit

    GameSink sink;
    testsupport::ViewKitDriver driver({960, 640}, 1.0, &sink);
    surface->setOverlaySource(&driver.kit());
    auto window = std::make_shared<Window>(Rect(300, 160, 360, 300));
    auto card = std::make_shared<View>(window->bounds());
    card->setBackgroundColor(Color::white());
    card->layer().setCornerRadius(14);
    card->layer().setShadowColor(Color::black());
    card->layer().setShadowOpacity(0.5);
    card->layer().setShadowRadius(10);
    card->layer().setShadowOffset({0, 4});
    window->addSubview(card);
    auto title = std::make_shared<Label>(Rect(20, 30, 320, 40));
    title->setText("欢迎来到游戏");
    title->setFont(Font::boldSystem(24));
    title->setTextAlignment(TextAlign::Center);
    title->setTextColor(Color::rgb(40, 40, 40));
    card->addSubview(title);
    auto button = std::make_shared<Button>(Rect(80, 200, 200, 50));
    button->setTitle("进入游戏");
    button->setBackgroundImage(Image::filled(Color::rgb(255, 120, 0)));
    // Half the button's height of 50, which rounds its ends into half circles.
    button->layer().setCornerRadius(25);
    button->setClipsToBounds(true);
    int entered = 0;
    button->addTarget(kControlEventTouchUpInside, [&](Control&) { ++entered; });
    card->addSubview(button);
    window->makeKeyAndVisible();

    Pixels shown = game.present();
    EXPECT_TRUE(testsupport::matchesGolden(shown, "ui/overlay_frame", {8, 40}));

    driver.tap(*button);
    // The button takes the tap, and the sink standing for the game must hear nothing of it.
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(sink.reports, 0);
    driver.tapAt({100, 100}); // beside the card
    // The window starts at x 300 and y 160, so this tap misses it. Finger down and finger up reach
    // the game as two reports.
    EXPECT_EQ(sink.reports, 2);

    // Only changed rows are uploaded: a change in one place shows without the rest going wrong.
    title->setText("欢迎回来");
    Pixels changed = game.present();
    EXPECT_FALSE(changed.rgba == shown.rgba);

    window->setHidden(true);
    Pixels hidden = game.present();
    // Byte equality with the first frame works because the game draws the same picture each time;
    // even a faint leftover of the overlay would fail it.
    EXPECT_TRUE(hidden.rgba == never.rgba) << "a hidden kit must leave the frame as it was";
    // The surface is shared and outlives this test, while the kit goes away with driver, so the
    // link has to be cut here.
    surface->setOverlaySource(nullptr);
}

} // namespace
