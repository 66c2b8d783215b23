#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "base/BindingAnnotations.h"
#include "base/Data.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "renderer/Image.h"
#include "renderer/PixelFormat.h"

namespace gx {

class GLProgram;
class SpriteFrame;
struct FontDefinition;
struct Vec2;
enum class TextHAlignment;
enum class TextVAlignment;

// Converts pixels of RGBA8888 to the target format (16-bit results little-endian); false,
// with out untouched, for a target without a conversion (the data stays RGBA8888).
bool convertRGBA8888(const unsigned char* in, size_t pixels, PixelFormat target,
                     std::vector<unsigned char>& out);

// A GL 2D texture with what drawing it needs: pixel format, size in pixels and points,
// the texture coordinates in use, premultiplication, mip levels, the program that draws
// it directly and nine-patch cap insets. Made from a decoded Image, raw pixels or a text.
// An ETC1 colour texture may carry its alpha in a second texture. Main thread only
// (Texture2D.cpp: creation, parameters, drawing; Texture2DText.cpp: texts and the
// RGBA8888 conversions).
class Texture2D : public Ref {
public:
    using PixelFormat = gx::PixelFormat;

    // GL filters and wraps, in the order setTexParameters applies them.
    struct TexParams {
        unsigned minFilter;
        unsigned magFilter;
        unsigned wrapS;
        unsigned wrapT;
    };

    // Renders a text into premultiplied RGBA8888 (the platform's system-font text);
    // empty data when nothing can be rendered. align is the device alignment code.
    using TextRenderer = Data (*)(const char* text, const FontDefinition& definition, int align, int& width,
                                  int& height, bool& hasPremultipliedAlpha);

    Texture2D();
    ~Texture2D() override;

    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // The format texts and RGBA8888 images are converted to; automatic keeps RGBA8888.
    // Class-wide.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Installed by the layer that owns the platform text (the Director); initWithString
    // fails without one.
    static void setTextRenderer(TextRenderer renderer);

    // Replaces any GL texture this one had. False for no levels, a format outside the
    // pixel-format table, compressed data the GL cannot take, or a failed upload.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // One level; the content size (pixels) may be smaller than the texture, as for a
    // power-of-two texture holding a picture of another size.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // Uploads the image in the requested format when it is one that RGBA8888 converts to
    // and the image is one level of RGBA8888; otherwise in its decoded format. The one-
    // argument form requests the class-wide default.
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    GX_SCRIPT_SAFE("draws the text into the texture again; its users show the new image, and a font atlas "
                   "puts its page back at its next upload")
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    bool initWithString(const char* text, const std::string& fontName, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment, bool enableWrap, int overflow);

    // Replaces a rectangle of level 0 with data in the texture's own format.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Draw straight with GL (no render queue): the whole texture at a point or into a rect.
    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

    void generateMipmap();
    // Virtual: a cube texture sets them on its own target.
    virtual void setTexParameters(const TexParams& texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void releaseGLTexture();

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    unsigned getName() const { return _name; }
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // In points: the pixel size divided by the Director's content scale factor.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);
    const std::string& getPath() const { return _filePath; }

    // 0 for automatic and none; formats outside the table answer 0 too.
    static unsigned getBitsPerPixelForFormat(PixelFormat format);
    unsigned getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }
    // The format's name; null for automatic, BGRA8888, none and unknown values.
    const char* getStringForFormat() const;

    virtual std::string getDescription() const;

    // Takes a reference to the alpha texture, releasing the one held before; null is
    // ignored. The colours then count as premultiplied.
    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    unsigned getAlphaTextureName() const;

    // The stored texture's real size where the logical size is smaller (PTX images).
    void setActualTextureRect(const Rect& rect) { _actualTextureRect = rect; }
    const Rect& getActualTextureRect() const { return _actualTextureRect; }
    // The type byte of the append container the image came from.
    void setAppendType(int type) { _appendType = type; }
    int getAppendType() const { return _appendType; }
    // Marks the texture handed out for a missing image.
    void setIsDefaultTexture(bool isDefault) { _isDefaultTexture = isDefault; }
    bool isDefaultTexture() const { return _isDefaultTexture; }

    // Nine-patch cap insets: a null frame stands for the whole texture.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    // The frame's insets, else the whole-texture ones; zero without nine-patch info.
    Rect getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;
    void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }

protected:
    // For the cube texture, which makes its GL name itself.
    void setName(unsigned name) { _name = name; }

private:
    // A frame's insets carry its id: a frame made later at a gone one's address is not taken
    // for it.
    struct FrameCapInsets {
        std::uint64_t frameId;
        Rect capInsets;
    };
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<const SpriteFrame*, FrameCapInsets> capInsetMap;
    };

    void drawQuad(const float vertices[8], const float coordinates[8]);

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    unsigned _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
    Rect _actualTextureRect;
    int _appendType = 0;
    bool _isDefaultTexture = false;
};

} // namespace gx
