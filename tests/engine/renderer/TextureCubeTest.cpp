/*
 * Builds a cube texture from six image files of mixed formats, then changes its parameters,
 * reloads it and checks that broken sets of faces yield null. After creation and after the
 * parameter change, the GL binding is read back to show that the cube left no state behind.
 */
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "renderer/TextureCube.h"
#include "support/TempFolder.h"

namespace {

// Selects unit 0 and leaves it active. The initial -1 differs from the expected 0, so a query that
// writes nothing cannot pass as "unbound".
GLint boundCubeMap() {
    glActiveTexture(GL_TEXTURE0);
    GLint name = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &name);
    return name;
}

} // namespace

TEST_F(TextureGLTest, CubeTexturesTakeSixRgbOrRgbaFaces) {
    testsupport::TempFolder folder;
    std::vector<std::string> faces;
    for (int i = 0; i < 6; ++i) {
        // Faces 0, 2 and 4 are RGB JPEGs (4 x 4 x 3 = 48 bytes), the others RGBA PNGs, so one cube
        // has to accept both layouts.
        const std::string name = folder / ("face" + std::to_string(i) + (i % 2 ? ".png" : ".jpg"));
        if (i % 2)
            textest::writeFile(name, imgtest::encodePng(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                        textest::solid(4, 4, 10, 20, 30, 255)));
        else
            textest::writeFile(name, imgtest::encodeJpeg(4, 4, 3, imgtest::Bytes(48, 128)));
        faces.push_back(name);
    }
    gx::TextureCube* cube =
        gx::TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(cube->getName(), 0u);
    EXPECT_EQ(cube->getPixelsWide(), 0);
    EXPECT_EQ(boundCubeMap(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    cube->setTexParameters({GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    EXPECT_EQ(boundCubeMap(), 0) << "no cube map left bound on unit 0";
    EXPECT_TRUE(cube->reloadTexture());
    EXPECT_NE(cube->getName(), 0u);

    // A face that cannot be loaded, or decodes to another layout, fails the cube.
    textest::writeFile(folder / "grey.png",
                       imgtest::encodePng(4, 4, PNG_COLOR_TYPE_GRAY, 8, imgtest::Bytes(16, 9)));
    EXPECT_EQ(gx::TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], folder / "none.png"),
              nullptr);
    EXPECT_EQ(gx::TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], folder / "grey.png"),
              nullptr);
}
