/*
 * Builds a GL cube map in two stages: all six files are decoded and checked first, and only then
 * is a GL texture created, filled and swapped in for the old one. create and init store the paths
 * and run reloadTexture, which serves the first build and later rebuilds alike. A failure in the
 * first stage leaves the current GL name untouched.
 */
#include "renderer/TextureCube.h"

#include <GLES2/gl2.h>

#include "io/FileUtils.h"
#include "base/Log.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "io/MissingFile.h"

namespace gx {

// Six empty paths keep the indexing in reloadTexture within range even before init has run.
TextureCube::TextureCube() : _imgPath(6) {}

TextureCube::~TextureCube() {
    _imgPath.clear();
}

TextureCube* TextureCube::create(const std::string& positiveX, const std::string& negativeX,
                                 const std::string& positiveY, const std::string& negativeY,
                                 const std::string& positiveZ, const std::string& negativeZ) {
    auto* texture = new TextureCube();
    if (!texture->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool TextureCube::init(const std::string& positiveX, const std::string& negativeX,
                       const std::string& positiveY, const std::string& negativeY,
                       const std::string& positiveZ, const std::string& negativeZ) {
    // The order matters: the index of a path becomes the offset of its GL face target in
    // reloadTexture.
    _imgPath = {positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ};
    return reloadTexture();
}

bool TextureCube::reloadTexture() {
    // Every face must be there and in a byte layout GL reads as RGBA or RGB: a face of
    // another format would make the upload read past its pixels.
    Image* images[6] = {};
    // The loop ends at the first bad face, so later entries of images stay null and later files
    // are not read.
    bool ok = true;
    for (int i = 0; i < 6 && ok; ++i) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(_imgPath[size_t(i)]);
        images[i] = new Image();
        if (fullPath.empty())
            MissingFile::note(_imgPath[size_t(i)], "image", "TextureCube");
        ok = !fullPath.empty() && images[i]->initWithImageFile(fullPath);
        if (ok) {
            const PixelFormat decoded = images[i]->getRenderFormat();
            ok = decoded == PixelFormat::RGBA8888 || decoded == PixelFormat::RGB888;
        }
        if (!ok)
            log("TextureCube: face %d (\"%s\") is missing or not RGBA8888 or RGB888", i,
                _imgPath[size_t(i)].c_str());
    }

    if (ok) {
        GLuint name = 0;
        glGenTextures(1, &name);
        GL::bindTextureN(0, name, GL_TEXTURE_CUBE_MAP);
        // Rows are tightly packed. An RGB row 5 pixels wide has 15 bytes, and under GL's default
        // alignment of 4 the upload would step 16 and skew the face.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int i = 0; i < 6; ++i) {
            Image* image = images[i];
            const GLenum format = image->getRenderFormat() == PixelFormat::RGBA8888 ? GL_RGBA : GL_RGB;
            // The face targets are consecutive, so i = 3 is negative y. OpenGL ES 2 wants the
            // internal format equal to the format, hence the same value twice. It samples a cube
            // map only if all faces are square and alike in size and format, so the six files must
            // match.
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(i), 0, GLint(format), image->getWidth(),
                         image->getHeight(), 0, format, GL_UNSIGNED_BYTE, image->getData());
        }
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Only level 0 is uploaded, and GL's default minification filter needs mipmaps, so without
        // this line the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The old cube map (a reload) goes only once the new one is complete.
        if (getName())
            GL::deleteTexture(getName());
        // The new name starts with the linear and clamp settings above, so parameters given
        // earlier through setTexParameters must be set again after a reload.
        setName(name);
        GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    }
    // Runs on success and failure alike; GL has copied the pixels by now.
    for (Image* image : images) {
        if (image)
            image->release();
    }
    return ok;
}

void TextureCube::setTexParameters(const TexParams& texParams) {
    if (getName() == 0)
        return;
    GL::bindTextureN(0, getName(), GL_TEXTURE_CUBE_MAP);
    // A mipmap filter here would make the cube map incomplete, as reloadTexture fills level 0
    // only.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GLint(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GLint(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GLint(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GLint(texParams.wrapT));
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

} // namespace gx
