#include <utility>

#include "GLTestSupport.h"

namespace {

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint attribEnabled(GLuint index) {
    GLint enabled = -1;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled;
}

GLint textureOnUnit(GLenum unit) {
    GLint active = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(unit);
    GLint bound = integer(GL_TEXTURE_BINDING_2D);
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

// A program that links, so glUseProgram accepts it.
GLuint linkedProgram() {
    const char* vs = "attribute vec4 p; void main() { gl_Position = p; }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    for (auto [type, source] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

} // namespace

using GLStateCache = GLSurfaceTest;

TEST_F(GLStateCache, UseProgramSkipsTheCurrentOneUntilDeletedOrInvalidated) {
    GLuint first = linkedProgram();
    gx::GL::useProgram(first);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(first));

    // Changed behind the cache's back: the cache still believes it current and skips.
    glUseProgram(0);
    gx::GL::useProgram(first);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);

    gx::GL::invalidateStateCache();
    gx::GL::useProgram(first);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(first));

    // A deleted name may come back for a new program: that one must be made current.
    glUseProgram(0);
    gx::GL::deleteProgram(first);
    GLuint second = linkedProgram();
    gx::GL::useProgram(second);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(second));
    gx::GL::useProgram(0);
    gx::GL::deleteProgram(second);
}

TEST_F(GLStateCache, BlendFuncTurnsBlendingOffForOneZeroAndSkipsRepeats) {
    glEnable(GL_BLEND);
    gx::GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    gx::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

    glBlendFunc(GL_ONE, GL_ONE);
    gx::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE) << "a repeated pair issues nothing";

    gx::GL::invalidateStateCache();
    gx::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
}

TEST_F(GLStateCache, TextureBindsActivateUnitsOnlyWhenNeeded) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    gx::GL::bindTexture2DN(0, texture);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    gx::GL::bindTexture2DN(1, texture);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(textureOnUnit(GL_TEXTURE1), static_cast<GLint>(texture));

    // Unit 0 already holds it: no call at all, so unit 1 stays active.
    gx::GL::bindTexture2D(texture);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);

    // The active unit survives invalidation: a bind on unit 1 needs no glActiveTexture,
    // and one on unit 2 does.
    gx::GL::invalidateStateCache();
    gx::GL::bindTexture2DN(2, texture);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(textureOnUnit(GL_TEXTURE2), static_cast<GLint>(texture));
    gx::GL::deleteTexture(texture);
}

TEST_F(GLStateCache, DeleteTextureForgetsItOnEveryUnit) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    gx::GL::bindTexture2DN(0, texture);
    gx::GL::bindTexture2DN(3, texture);
    gx::GL::deleteTexture(texture);

    // The name binds again (ES 2.0 makes a new object of it); the cache must issue both binds.
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE3}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    gx::GL::bindTexture2DN(3, texture);
    EXPECT_EQ(textureOnUnit(GL_TEXTURE3), static_cast<GLint>(texture));
    gx::GL::bindTexture2DN(0, texture);
    EXPECT_EQ(textureOnUnit(GL_TEXTURE0), static_cast<GLint>(texture));
    gx::GL::deleteTexture(texture);
}

TEST_F(GLStateCache, EnableVertexAttribsTouchesOnlyChangedBits) {
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(attribEnabled(0), GL_TRUE);

    // Attribute 0 is not touched by the change from 1 to 7.
    glDisableVertexAttribArray(0);
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(attribEnabled(0), GL_FALSE);
    EXPECT_EQ(attribEnabled(1), GL_TRUE);
    EXPECT_EQ(attribEnabled(2), GL_TRUE);
    EXPECT_EQ(attribEnabled(3), GL_FALSE);

    glEnableVertexAttribArray(0);
    gx::GL::enableVertexAttribs(0);
    for (GLuint i = 0; i < 3; ++i)
        EXPECT_EQ(attribEnabled(i), GL_FALSE) << i;

    // After invalidation the cache takes every attribute for disabled.
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION);
    gx::GL::invalidateStateCache();
    gx::GL::enableVertexAttribs(0);
    EXPECT_EQ(attribEnabled(0), GL_TRUE);
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION);
    gx::GL::enableVertexAttribs(0);
    EXPECT_EQ(attribEnabled(0), GL_FALSE);
}
