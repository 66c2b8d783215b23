#pragma once

#include <GLES2/gl2.h>

#include "GLTestSupport.h"
#include "platform/GLView.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/VertexTypes.h"

// A GL view without a surface: the Director draws into the shared test context.
class SurfacelessView : public gx::GLView {
public:
    SurfacelessView() { setFrameSize(960, 640); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// The Director with a 960 x 640 view and the 2D projection (origin bottom-left, one unit
// a pixel), its renderer ready, the sprite program state and two small textures.
class RendererGLTest : public EngineGLTest {
protected:
    void SetUp() override {
        EngineGLTest::SetUp();
        if (HasFatalFailure())
            return;
        auto* view = new SurfacelessView();
        view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(view);
        view->release();
        director->setProjection(gx::Director::Projection::_2D);
        renderer = director->getRenderer();
        state = gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        ASSERT_NE(state, nullptr);
        // Red, green / blue, white.
        const GLubyte checker[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        const GLubyte white[4] = {255, 255, 255, 255};
        checkerTexture = makeTexture(checker, 2);
        whiteTexture = makeTexture(white, 1);
    }

    void TearDown() override {
        glDeleteTextures(1, &checkerTexture);
        glDeleteTextures(1, &whiteTexture);
        EngineGLTest::TearDown();
    }

    static GLuint makeTexture(const GLubyte* texels, int side) {
        GLuint name = 0;
        glGenTextures(1, &name);
        gx::GL::bindTexture2D(name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return name;
    }

    // A w x h quad with its bottom-left corner at (x, y), the whole texture, one colour.
    static gx::V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, gx::Color4B color) {
        gx::V3F_C4B_T2F_Quad q;
        q.tl = {gx::Vec3(x, y + h, 0), color, gx::Tex2F(0, 0)};
        q.bl = {gx::Vec3(x, y, 0), color, gx::Tex2F(0, 1)};
        q.tr = {gx::Vec3(x + w, y + h, 0), color, gx::Tex2F(1, 0)};
        q.br = {gx::Vec3(x + w, y, 0), color, gx::Tex2F(1, 1)};
        return q;
    }

    gx::Renderer* renderer = nullptr;
    gx::GLProgramState* state = nullptr;
    GLuint checkerTexture = 0;
    GLuint whiteTexture = 0;
};
