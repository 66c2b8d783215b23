/*
 * Owns one GL texture, uploads pixels into it and draws it as a quad. The init variants all end in
 * initWithMipmaps, which checks byte counts, replaces an earlier texture and resets the size,
 * format and alpha fields; its callers then overwrite the fields that differ for them. The object
 * also holds references to a shader program and to an optional second texture for alpha. The
 * filter choice is remembered in _antialiasEnabled, so it carries over to a later upload. The GL
 * calls need a current context.
 */
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "2d/SpriteFrame.h"
#include "renderer/Configuration.h"
#include "director/Director.h"
#include "base/Log.h"
#include "math/Vec2.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace gx {

namespace {

PixelFormat g_defaultAlphaPixelFormat = PixelFormat::AUTO;

// The largest alignment (8, 4, 2 or 1) that the row length is a multiple of.
int unpackAlignmentFor(int pixelsWide, int bitsPerPixel) {
    // A 5-pixel row at 24 bits is 15 bytes and gives alignment 1; a 6-pixel row at 16 bits is 12
    // bytes and gives 4.
    const unsigned bytesPerRow = unsigned(pixelsWide) * unsigned(bitsPerPixel) / 8;
    if (bytesPerRow % 8 == 0)
        return 8;
    if (bytesPerRow % 4 == 0)
        return 4;
    if (bytesPerRow % 2 == 0)
        return 2;
    return 1;
}

// The bytes GL reads for one level of that size: whole rows (level 0's unpack alignment
// divides its row; other levels are read byte-aligned), or the PVRTC blocks, which cover at
// least 8 x 8 (4 bits) or 16 x 8 (2 bits) pixels.
std::uint64_t levelBytes(const PixelFormatInfo& info, int width, int height) {
    if (width <= 0 || height <= 0)
        return 0;
    // Computed in 64 bits because large sizes overflow 32: 16384 x 16384 at 32 bits per pixel is
    // 2^33 bits before the division.
    std::uint64_t w = std::uint64_t(width);
    std::uint64_t h = std::uint64_t(height);
    if (info.compressed) {
        // A 4 x 4 PVRTC level at 4 bits is counted as 8 x 8, so 64 * 4 / 8 = 32 bytes; at 2 bits
        // it is counted as 16 x 8, again 32 bytes.
        w = std::max<std::uint64_t>(w, info.bpp == 2 ? 16 : 8);
        h = std::max<std::uint64_t>(h, 8);
    }
    return w * h * std::uint64_t(info.bpp) / 8;
}

} // namespace

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    // The alpha texture and the program are shared by reference count, so they are released and
    // not deleted; only the GL name belongs to this object alone.
    if (_alphaTexture)
        _alphaTexture->release();
    if (_shaderProgram)
        _shaderProgram->release();
    if (_name)
        GL::deleteTexture(_name);
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    g_defaultAlphaPixelFormat = format;
}

PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return g_defaultAlphaPixelFormat;
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat,
                                int pixelsWide, int pixelsHigh) {
    // These checks all come before the old GL texture is deleted, so a call rejected by them
    // leaves the object as it was.
    const PixelFormatInfo* info = pixelFormatInfo(pixelFormat);
    if (mipmapsNum < 1 || !mipmaps || !info)
        return false;
    if (info->compressed) {
        Configuration* conf = Configuration::getInstance();
        if (!conf->supportsPVRTC() && !conf->supportsETC() && !conf->supportsS3TC() && !conf->supportsATITC())
            return false;
    }

    // Each level's size is checked against the bytes it brings before GL reads any of them;
    // a level without bytes leaves GL to allocate.
    for (int i = 0, width = pixelsWide, height = pixelsHigh; i < mipmapsNum; ++i) {
        // Zero or negative sizes need 0 bytes, yet a level with an address and a negative length
        // is still refused.
        const std::uint64_t needed = levelBytes(*info, width, height);
        if (mipmaps[i].address != nullptr && (mipmaps[i].len < 0 || std::uint64_t(mipmaps[i].len) < needed)) {
            log("Texture2D: level %d of %d x %d needs %llu bytes; it has %d", i, width, height,
                static_cast<unsigned long long>(needed), mipmaps[i].len);
            return false;
        }
        // Each side halves, rounding down, and stops at 1, as GL expects of a mipmap chain: 10 x
        // 4, 5 x 2, 2 x 1, 1 x 1. The upload loop below must step the same way, or the sizes
        // checked would not be the sizes read.
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }

    // GL pads each row to the unpack alignment, so the value must divide the packed row length or
    // GL would read past the data. Several levels have several row lengths, and 1 suits them all.
    const int alignment =
        (mipmapsNum == 1 && !info->compressed) ? unpackAlignmentFor(pixelsWide, info->bpp) : 1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // Calling an init method again replaces the texture, so the old name has to go before
    // glGenTextures overwrites it.
    if (_name)
        GL::deleteTexture(_name);
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    // A mipmap filter on a texture with a single level would leave it incomplete, and it would
    // sample as black. GL's initial minifying filter is a mipmap one, so a filter must be set even
    // in the plain case.
    if (mipmapsNum == 1)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    else
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // OpenGL ES 2.0 without extensions requires edge clamping for sizes that are not powers of
    // two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // An error left by earlier code is reported here so it is not taken for the upload's.
    if (GLenum error = glGetError())
        log("OpenGL error 0x%04X in %s %s %d\n", error, __FILE__, "initWithMipmaps", 673);

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        const MipmapInfo& level = mipmaps[i];
        if (info->compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, level.len,
                                   level.address);
        else
            glTexImage2D(GL_TEXTURE_2D, i, GLint(info->internalFormat), width, height, 0, info->format,
                         info->type, level.address);
        // On this path _name already refers to the new texture while the size and format fields
        // keep their earlier values, so the caller must act on the result.
        if (glGetError() != GL_NO_ERROR)
            return false;
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }

    // Defaults for a plain image. initWithData replaces the content size afterwards, and
    // initWithImage the alpha flag, so those assignments must follow this call.
    _contentSize = Size(float(pixelsWide), float(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    // Gives drawQuad a program to use; a program set earlier is replaced by each successful init.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
    return true;
}

// Null data allocates the texture without filling it. The content size is separate from the pixel
// size, for images that do not fill their texture.
bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& contentSize) {
    MipmapInfo level;
    // The cast is needed because MipmapInfo holds a non-const pointer; the upload only reads
    // through it.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLen);
    if (!initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh))
        return false;
    _contentSize = contentSize;
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, g_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image)
        return false;
    _filePath = image->getFilePath();
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (width > maxSize || height > maxSize) {
        log("Texture2D: %d x %d is above the GL's largest texture (%d)", width, height, maxSize);
        return false;
    }

    bool uploaded;
    // Images with several levels are uploaded in their own format, and the requested one is
    // ignored.
    if (image->getNumberOfMipmaps() > 1) {
        uploaded = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), image->getRenderFormat(),
                                   width, height);
    } else {
        MipmapInfo level;
        level.address = image->getData();
        level.len = static_cast<int>(image->getDataLen());
        PixelFormat uploadFormat = image->getRenderFormat();
        // Lives in the same block as the upload because level.address may point into it; GL has
        // copied the pixels by the time the upload returns.
        std::vector<unsigned char> converted;
        const size_t pixels = size_t(width) * size_t(height);
        // Converts only from RGBA8888, and only when a different format is asked for and all
        // pixels are present: 64 x 64 needs 64 * 64 * 4 = 16384 bytes. If a condition or the
        // conversion fails, the image goes up in its own format.
        if (format != PixelFormat::AUTO && format != uploadFormat && uploadFormat == PixelFormat::RGBA8888 &&
            image->getDataLen() >= ssize_t(pixels * 4) &&
            convertRGBA8888(image->getData(), pixels, format, converted)) {
            level.address = converted.data();
            level.len = static_cast<int>(converted.size());
            uploadFormat = format;
        }
        uploaded = initWithMipmaps(&level, 1, uploadFormat, width, height);
    }
    // A failed upload is a failure: the cache then hands out its placeholder instead.
    if (!uploaded) {
        log("Texture2D: the upload of \"%s\" failed", _filePath.c_str());
        return false;
    }

    // Must follow the upload, which resets the flag to false.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    _appendType = image->getAppendType();

    if (image->getFileType() == Image::Format::APPEND) {
        _hasPremultipliedAlpha = true;
        _contentSize = Size(float(_pixelsWide), float(_pixelsHigh));
        if (_appendType == 3) {
            // The texture may be initialized again, so an alpha texture from an earlier image is
            // dropped even if the new image brings none.
            if (_alphaTexture) {
                _alphaTexture->release();
                _alphaTexture = nullptr;
            }
            if (Image* alpha = image->getAlphaImage()) {
                // The reference from new passes to _alphaTexture on success. On failure it is
                // released here and the member stays null, yet the whole init still succeeds.
                auto* texture = new Texture2D();
                MipmapInfo level;
                level.address = alpha->getData();
                level.len = static_cast<int>(alpha->getDataLen());
                // The alpha image has a size of its own, which its bytes cover.
                if (texture->initWithMipmaps(&level, 1, alpha->getRenderFormat(), alpha->getWidth(),
                                             alpha->getHeight()))
                    _alphaTexture = texture;
                else
                    texture->release();
            }
        }
    } else if (image->getFileType() == Image::Format::PTX) {
        _maxS = 1.0f;
        _maxT = 1.0f;
        _hasPremultipliedAlpha = true;
        const Size real = image->getPTXRealSize();
        // From here the pixel and content sizes describe the real size, with fractions cut off,
        // while _actualTextureRect keeps the uploaded one. drawAtPoint therefore draws the whole
        // texture at the real size.
        _pixelsWide = static_cast<int>(real.width);
        _pixelsHigh = static_cast<int>(real.height);
        _contentSize = Size(float(_pixelsWide), float(_pixelsHigh));
        _actualTextureRect = Rect(0.0f, 0.0f, float(width), float(height));
    }
    return true;
}

// Replaces part of level 0 only; smaller levels keep their old pixels until they are rebuilt. The
// data must be in the texture's own format and the rectangle must lie inside the texture. True
// means the call was issued, as GL errors are not read back.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (!_name)
        return false;
    const PixelFormatInfo* info = pixelFormatInfo(_pixelFormat);
    if (!info)
        return false;
    GL::bindTexture2D(_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

Size Texture2D::getContentSize() const {
    // The stored size is in pixels and is divided by the content scale: 512 pixels at scale 2 give
    // 256.
    const float scale = Director::currentContentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program) {
    // Retaining before releasing keeps the program alive when the same one is set again. Null is
    // accepted and makes drawQuad do nothing.
    if (program)
        program->retain();
    if (_shaderProgram)
        _shaderProgram->release();
    _shaderProgram = program;
}

void Texture2D::drawQuad(const float vertices[8], const float coordinates[8]) {
    if (!_shaderProgram)
        return;
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::bindTexture2D(_name);
    // Client-side arrays: a buffer left bound would turn the pointers into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    // As a strip, the four corners must come as bottom left, bottom right, top left, top right,
    // the order both callers build.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Uses the pixel size, not the scaled content size: 100 x 50 pixels at (10, 20) span to (110, 70).
void Texture2D::drawAtPoint(const Vec2& point) {
    const float width = float(_pixelsWide) * _maxS;
    const float height = float(_pixelsHigh) * _maxT;
    // The lower corners take _maxT and the upper ones 0, because the first uploaded row lies at t
    // = 0 and should appear at the top.
    const float coordinates[8] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    const float vertices[8] = {point.x, point.y,          point.x + width, point.y,
                               point.x, point.y + height, point.x + width, point.y + height};
    drawQuad(vertices, coordinates);
}

// Stretches the texture to the rectangle, so the pixel size plays no part.
void Texture2D::drawInRect(const Rect& rect) {
    const float coordinates[8] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    const float vertices[8] = {rect.origin.x,
                               rect.origin.y,
                               rect.origin.x + rect.size.width,
                               rect.origin.y,
                               rect.origin.x,
                               rect.origin.y + rect.size.height,
                               rect.origin.x + rect.size.width,
                               rect.origin.y + rect.size.height};
    drawQuad(vertices, coordinates);
}

// In OpenGL ES 2.0 without extensions both sides must be powers of two. The minifying filter is
// not changed here, so the new levels are sampled only once a mipmap filter is set.
void Texture2D::generateMipmap() {
    GL::bindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    _hasMipmaps = true;
}

// Does not update _antialiasEnabled. If that flag is already true, a later
// setAntiAliasTexParameters returns early and these filters stay.
void Texture2D::setTexParameters(const TexParams& texParams) {
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParams.wrapT));
}

void Texture2D::setAntiAliasTexParameters() {
    if (_antialiasEnabled)
        return;
    // Recorded even without a GL texture, so that the next initWithMipmaps picks the matching
    // filters.
    _antialiasEnabled = true;
    if (!_name)
        return;
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled)
        return;
    _antialiasEnabled = false;
    if (!_name)
        return;
    GL::bindTexture2D(_name);
    // A texture with mipmaps keeps using them: the nearest level is chosen, then the nearest texel
    // in it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::releaseGLTexture() {
    if (_name)
        GL::deleteTexture(_name);
    // Zero keeps the destructor from deleting the name twice and makes updateWithData return
    // false. Sizes and format are kept.
    _name = 0;
}

unsigned Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    const PixelFormatInfo* info = pixelFormatInfo(format);
    // An unknown format gives 0, so callers must not divide by the result unchecked.
    return info ? unsigned(info->bpp) : 0;
}

const char* Texture2D::getStringForFormat() const {
    switch (_pixelFormat) {
    case PixelFormat::RGBA8888:
        return "RGBA8888";
    case PixelFormat::RGB888:
        return "RGB888";
    case PixelFormat::RGB565:
        return "RGB565";
    case PixelFormat::A8:
        return "A8";
    case PixelFormat::I8:
        return "I8";
    case PixelFormat::AI88:
        return "AI88";
    case PixelFormat::RGBA4444:
        return "RGBA4444";
    case PixelFormat::RGB5A1:
        return "RGB5A1";
    case PixelFormat::PVRTC4:
        return "PVRTC4";
    case PixelFormat::PVRTC4A:
        return "PVRTC4A";
    case PixelFormat::PVRTC2:
        return "PVRTC2";
    case PixelFormat::PVRTC2A:
        return "PVRTC2A";
    case PixelFormat::ETC:
        return "ETC";
    case PixelFormat::S3TC_DXT1:
        return "S3TC_DXT1";
    case PixelFormat::S3TC_DXT3:
        return "S3TC_DXT3";
    case PixelFormat::S3TC_DXT5:
        return "S3TC_DXT5";
    case PixelFormat::ATC_RGB:
        return "ATC_RGB";
    case PixelFormat::ATC_EXPLICIT_ALPHA:
        return "ATC_EXPLICIT_ALPHA";
    case PixelFormat::ATC_INTERPOLATED_ALPHA:
        return "ATC_INTERPOLATED_ALPHA";
    // Formats not listed give null, AUTO among them, so check the result before printing it.
    default:
        return nullptr;
    }
}

std::string Texture2D::getDescription() const {
    char text[160];
    // snprintf cuts the text to the buffer and always terminates it.
    std::snprintf(text, sizeof(text),
                  "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
                  long(_pixelsWide), long(_pixelsHigh), double(_maxS), double(_maxT));
    return text;
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture) {
    // Null is ignored, so this method cannot remove an alpha texture that is already set.
    if (!alphaTexture)
        return;
    alphaTexture->retain();
    if (_alphaTexture)
        _alphaTexture->release();
    _alphaTexture = alphaTexture;
    _hasPremultipliedAlpha = true;
}

unsigned Texture2D::getAlphaTextureName() const {
    // 0 is GL's name for no texture.
    return _alphaTexture ? _alphaTexture->getName() : 0;
}

// A null frame sets the insets for the whole texture; otherwise the frame gets its own entry, and
// adding it again replaces the old one. The _ID is stored as well, so a lookup can tell a
// different frame that has come to use the same address.
void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!_ninePatchInfo)
        _ninePatchInfo = std::make_unique<NinePatchInfo>();
    if (!spriteFrame)
        _ninePatchInfo->capInsetSize = capInsets;
    else
        _ninePatchInfo->capInsetMap[spriteFrame] = FrameCapInsets{spriteFrame->_ID, capInsets};
}

Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    if (!_ninePatchInfo)
        return Rect();
    if (spriteFrame) {
        auto found = _ninePatchInfo->capInsetMap.find(spriteFrame);
        // An entry with another _ID counts as missing, and the insets of the whole texture are
        // returned instead.
        if (found != _ninePatchInfo->capInsetMap.end() && found->second.frameId == spriteFrame->_ID)
            return found->second.capInsets;
    }
    return _ninePatchInfo->capInsetSize;
}

// Removes only the frame's own entry; later lookups for it fall back to the insets of the whole
// texture.
void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame) {
    if (_ninePatchInfo)
        _ninePatchInfo->capInsetMap.erase(spriteFrame);
}

} // namespace gx
