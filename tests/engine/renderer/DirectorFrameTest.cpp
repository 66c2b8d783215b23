/*
 * Draws one whole frame through the director and checks the clear colour and a queued quad in its
 * pixels. The director holds a small node, drawScene visits it, and the node hands its command to
 * the renderer, which draws after the clear.
 */
#include "2d/Node.h"
#include "RendererTestSupport.h"
#include "renderer/QuadCommand.h"

namespace {

// Queues one white quad every time it is visited.
class QuadNode : public gx::Node {
public:
    QuadNode(GLuint texture, gx::GLProgramState* state) : _texture(texture), _state(state) {}
    void visit(gx::Renderer* renderer, const gx::Mat4&, std::uint32_t) override {
        const gx::Color4B white(255, 255, 255, 255);
        _quad.tl = {gx::Vec3(100, 300, 0), white, gx::Tex2F(0, 0)};
        _quad.bl = {gx::Vec3(100, 100, 0), white, gx::Tex2F(0, 1)};
        _quad.tr = {gx::Vec3(300, 300, 0), white, gx::Tex2F(1, 0)};
        _quad.br = {gx::Vec3(300, 100, 0), white, gx::Tex2F(1, 1)};
        _command.init(0, _texture, _state, gx::BlendFunc::ALPHA_PREMULTIPLIED, &_quad, 1, gx::Mat4(), 0);
        renderer->addCommand(&_command);
    }

private:
    GLuint _texture;
    gx::GLProgramState* _state;
    // The quad and its command are members because the renderer is given a pointer to the command
    // and draws it after visit has returned.
    gx::V3F_C4B_T2F_Quad _quad;
    gx::QuadCommand _command;
};

} // namespace

class DirectorFrameTest : public RendererGLTest {};

TEST_F(DirectorFrameTest, AFrameClearsToTheClearColourThenDrawsWhatWasQueued) {
    director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1.0f));
    auto* node = new QuadNode(whiteTexture, state);
    director->setNotificationNode(node);
    // The director's own reference keeps the node alive from here on.
    node->release();
    director->drawScene();

    const host::Pixels frame = readPixels();
    // Rows from the top: the quad spans y 100 to 300 from the bottom of 640.
    const std::uint8_t* outside = frame.at(50, 50);
    const std::uint8_t* inside = frame.at(200, 640 - 200);
    // 0.2 of 255 is 51, with one step allowed for rounding.
    EXPECT_NEAR(outside[0], 51, 1);
    EXPECT_EQ(outside[3], 255);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[2], 255);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}
