/*
 * Exercises textures from raw bytes to pixels on the screen. Helpers encode small pictures in
 * memory, decode them to an Image and upload that to a Texture2D; the tests then read back GL
 * state, sizes, formats, alpha companions and reference counts, and the last one compares a drawn
 * strip with a golden picture. Objects made with new start with one reference, which the test
 * gives back with release(). Some state is shared by all textures, such as the default pixel
 * format and GL's unpack alignment and binding, so the order of calls matters where a test reads
 * or changes it.
 */
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "2d/SpriteFrame.h"
#include "math/Vec2.h"
#include "platform/Device.h"
#include "renderer/FontDefinition.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

using gx::PixelFormat;
using gx::Texture2D;

namespace {

// The caller owns the one reference. EXPECT is used because ASSERT needs a function that returns
// void, so a failed decode is reported and the image is still returned.
gx::Image* decoded(const imgtest::Bytes& bytes) {
    auto* image = new gx::Image();
    EXPECT_TRUE(image->initWithImageData(bytes.data(), ssize_t(bytes.size())));
    return image;
}

Texture2D* textureOf(const imgtest::Bytes& bytes) {
    gx::Image* image = decoded(bytes);
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithImage(image));
    // The texture outlives the image it was made from, so later checks cannot lean on the decoded
    // pixels. The caller releases the texture.
    image->release();
    return texture;
}

// The alignment is global GL state, so this reads what the latest upload left behind and has to be
// called before another one.
GLint unpackAlignment() {
    GLint value = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    return value;
}

// Asks the texture bound on the active unit, not a given object. It is right only straight after a
// call that leaves the tested texture bound.
GLint boundMinFilter() {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    return value;
}

} // namespace

TEST_F(TextureGLTest, UploadsUseTheLargestAlignmentTheRowAllows) {
    struct Case {
        PixelFormat format;
        int width;
        GLint alignment;
    };
    // The alignment is the largest of 8, 4, 2 and 1 that divides the bytes of a row. Two RGBA8888
    // pixels take 2 * 4 = 8 bytes and allow 8; three RGB888 pixels take 9 and allow only 1. With
    // too large a value GL would expect padding after each row and read the picture skewed.
    const Case cases[] = {
        {PixelFormat::RGB888, 3, 1},   // 9 bytes a row
        {PixelFormat::RGBA8888, 2, 8}, // 8 bytes
        {PixelFormat::RGB565, 2, 4},   // 4 bytes
        {PixelFormat::A8, 2, 2},       // 2 bytes
    };
    // 64 bytes cover the largest row of the table: 3 x 2 pixels of RGB888 need 18.
    std::vector<unsigned char> pixels(64, 0);
    for (const Case& c : cases) {
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(pixels.data(), ssize_t(pixels.size()), c.format, c.width, 2,
                                          gx::Size(float(c.width), 2.0f)));
        EXPECT_EQ(unpackAlignment(), c.alignment) << int(c.format);
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_EQ(texture->getMaxS(), 1.0f);
        // Raw data says nothing about its alpha, so it is not taken as premultiplied.
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        texture->release();
    }
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithData(pixels.data(), 4, PixelFormat::ETC, 2, 2, gx::Size()))
        << "a format outside the table";
    // A chain without a single level is refused too.
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 0, PixelFormat::RGBA8888, 2, 2));
    texture->release();
}

TEST_F(TextureGLTest, FilterParametersFollowTheAntialiasFlagAndMipmaps) {
    const imgtest::Bytes png = imgtest::encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, textest::quadrants());
    Texture2D* texture = textureOf(png);
    // The mipmaps have to exist before the filters are set: they are what makes both calls choose
    // a minifying filter that reads mipmap levels.
    texture->generateMipmap();
    EXPECT_TRUE(texture->hasMipmaps());
    texture->setAliasTexParameters();
    EXPECT_EQ(boundMinFilter(), GL_NEAREST_MIPMAP_NEAREST);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(boundMinFilter(), GL_LINEAR_MIPMAP_NEAREST);
    // Only the GL texture goes here. The object itself lives on with the name 0 until release().
    texture->releaseGLTexture();
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}

TEST_F(TextureGLTest, SystemImagesGiveTheirRealSizesAndAlpha) {
    // PTX: stored 8 x 4, real 6 x 3.
    Texture2D* ptx = textureOf(textest::ptx(6, 3, 8, 4, textest::solid(8, 4, 10, 20, 30, 255)));
    // The sizes reported are the real 6 x 3, while the actual texture rect covers the stored 8 x
    // 4, padding included.
    EXPECT_EQ(ptx->getPixelsWide(), 6);
    EXPECT_EQ(ptx->getPixelsHigh(), 3);
    EXPECT_EQ(ptx->getContentSizeInPixels().width, 6.0f);
    EXPECT_TRUE(ptx->getActualTextureRect().equals(gx::Rect(0, 0, 8, 4)));
    EXPECT_TRUE(ptx->hasPremultipliedAlpha());
    ptx->release();

    // Append containers: type 3 carries an alpha texture, type 0 only premultiplies.
    imgtest::Bytes pair = {3};
    // The container is one type byte followed by whole PKM files, the colour first and the alpha
    // after it.
    const imgtest::Bytes colour = textest::solidPkm(4, 4, 15, 0, 0), alpha = textest::solidPkm(4, 4, 8, 8, 8);
    pair.insert(pair.end(), colour.begin(), colour.end());
    pair.insert(pair.end(), alpha.begin(), alpha.end());
    Texture2D* withAlpha = textureOf(pair);
    ASSERT_NE(withAlpha->getAlphaTexture(), nullptr);
    EXPECT_NE(withAlpha->getAlphaTextureName(), 0u);
    EXPECT_EQ(withAlpha->getAppendType(), 3);
    EXPECT_TRUE(withAlpha->hasPremultipliedAlpha());

    // The same colour picture under type 0 has nothing after it, so there is no alpha texture, yet
    // its colours still count as premultiplied.
    imgtest::Bytes single = {0};
    single.insert(single.end(), colour.begin(), colour.end());
    Texture2D* plain = textureOf(single);
    EXPECT_EQ(plain->getAlphaTexture(), nullptr);
    EXPECT_TRUE(plain->hasPremultipliedAlpha());

    // Replacing an alpha texture lets go of the old one.
    Texture2D* old = withAlpha->getAlphaTexture();
    // This extra reference keeps the old alpha texture alive after it is replaced, so that its
    // count can still be read.
    old->retain();
    withAlpha->setAlphaTexture(plain);
    // The 1 left is the test's own reference, so the owner has dropped its one. The new alpha
    // texture has 2: the test's and the owner's.
    EXPECT_EQ(old->getReferenceCount(), 1u);
    EXPECT_EQ(plain->getReferenceCount(), 2u);
    old->release();
    withAlpha->setAlphaTexture(nullptr);
    EXPECT_EQ(withAlpha->getAlphaTexture(), plain) << "null is ignored";
    // Destroying the owner must give back its hold on the alpha texture as well, which brings the
    // count from 2 to 1.
    withAlpha->release();
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    plain->release();
}

TEST_F(TextureGLTest, FormatNamesSizesAndDescription) {
    struct Case {
        PixelFormat format;
        const char* name;
        unsigned bpp;
    };
    const Case cases[] = {
        {PixelFormat::RGBA8888, "RGBA8888", 32}, {PixelFormat::RGB888, "RGB888", 24},
        {PixelFormat::RGB565, "RGB565", 16},     {PixelFormat::A8, "A8", 8},
        {PixelFormat::AI88, "AI88", 16},         {PixelFormat::RGBA4444, "RGBA4444", 16},
    };
    // Each row uploads 16 bytes, exactly what 2 x 2 pixels need in the widest format here: 4 * 32
    // bits.
    std::vector<unsigned char> pixels(64, 0);
    for (const Case& c : cases) {
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(pixels.data(), 16, c.format, 2, 2, gx::Size()) ||
                    c.format == PixelFormat::BGRA8888);
        if (texture->getName() != 0) {
            EXPECT_EQ(texture->getBitsPerPixelForFormat(), c.bpp);
            if (c.name)
                EXPECT_STREQ(texture->getStringForFormat(), c.name);
            else
                EXPECT_EQ(texture->getStringForFormat(), nullptr);
        }
        texture->release();
    }
    // The static form needs no texture. AUTO is not a storage format and counts 0 bits, and a
    // compressed format can take less than a byte per pixel.
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PixelFormat::AUTO), 0u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PixelFormat::PVRTC2), 2u);

    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, gx::Size()));
    // GL picks the texture name, so the expected text is put together from the live one. The
    // coordinates are printed with two decimals.
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = " + std::to_string(texture->getName()) +
                                             " | Dimensions = 2 x 2 | Coordinates = (1.00, 1.00)>");
    texture->setIsDefaultTexture(true);
    EXPECT_TRUE(texture->isDefaultTexture());
    texture->setIsDefaultTexture(false);
    EXPECT_FALSE(texture->isDefaultTexture());
    texture->release();
}

TEST_F(TextureGLTest, NinePatchInsetsPerFrameFallBackToTheWholeTexture) {
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->isContain9PatchInfo());
    auto* frame = new gx::SpriteFrame();
    // A null frame stores the insets of the texture as a whole, the ones a frame without its own
    // entry gets.
    texture->addSpriteFrameCapInset(nullptr, gx::Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frame, gx::Rect(5, 6, 7, 8));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frame).equals(gx::Rect(5, 6, 7, 8)));
    // After the removal the lookup falls back from (5, 6, 7, 8) to the whole texture's (1, 2, 3,
    // 4).
    texture->removeSpriteFrameCapInset(frame);
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frame).equals(gx::Rect(1, 2, 3, 4)));

    frame->release();

    // A frame gone with its insets still kept, and a new one made at its address: the new one
    // has the texture's own insets, not the gone one's.
    alignas(gx::SpriteFrame) unsigned char storage[sizeof(gx::SpriteFrame)];
    // Building the frame in local storage is what makes the address certain to repeat; with plain
    // new the allocator might hand out another one.
    auto* gone = new (storage) gx::SpriteFrame();
    texture->addSpriteFrameCapInset(gone, gx::Rect(5, 6, 7, 8));
    // The destructor is called directly because the storage is not on the heap and must stay for
    // the next frame. The insets are left in place on purpose, so a lookup by address alone would
    // find them.
    gone->~SpriteFrame();
    auto* reused = new (storage) gx::SpriteFrame();
    EXPECT_TRUE(texture->getSpriteFrameCapInset(reused).equals(gx::Rect(1, 2, 3, 4)));
    reused->~SpriteFrame();
    texture->release();
}

TEST(TextureConversion, RGBA8888ToEachTarget) {
    // The four channels differ, so a swapped pair shows up in the result.
    const unsigned char in[4] = {200, 100, 50, 129};
    struct Case {
        PixelFormat target;
        std::vector<unsigned char> out;
    };
    // Grey is a weighted sum in thousandths, and adding 500 rounds to nearest: 59800 + 58700 +
    // 5700 + 500 = 124700, which gives 124.
    const unsigned i8 = (200 * 299 + 100 * 587 + 50 * 114 + 500) / 1000;
    // Packed formats drop the low bits without rounding. Here red 200 becomes 25, green 100
    // becomes 25 and blue 50 becomes 6, together 0xCB26.
    const unsigned rgb565 = ((200 >> 3) << 11) | ((100 >> 2) << 5) | (50 >> 3);
    // Four bits are kept per channel. Blue already sits in the right place, so it is masked
    // instead of shifted; the result is 0xC638.
    const unsigned rgba4444 = ((200 >> 4) << 12) | ((100 >> 4) << 8) | (50 & 0xF0) | (129 >> 4);
    // Alpha keeps only its top bit, so 129 counts as opaque and 127 would not. The result is
    // 0xCB0D.
    const unsigned rgb5a1 = ((200 >> 3) << 11) | ((100 >> 3) << 6) | ((50 >> 3) << 1) | (129 >> 7);
    // The expected bytes of a 16-bit pixel are low byte first: 0xCB26 is compared as 0x26, 0xCB.
    auto le = [](unsigned v) {
        return std::vector<unsigned char>{(unsigned char)(v & 0xFF), (unsigned char)(v >> 8)};
    };
    const Case cases[] = {
        {PixelFormat::RGB888, {200, 100, 50}},  {PixelFormat::A8, {129}},
        {PixelFormat::I8, {(unsigned char)i8}}, {PixelFormat::AI88, {(unsigned char)i8, 129}},
        {PixelFormat::RGB565, le(rgb565)},      {PixelFormat::RGBA4444, le(rgba4444)},
        {PixelFormat::RGB5A1, le(rgb5a1)},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> out;
        ASSERT_TRUE(gx::convertRGBA8888(in, 1, c.target, out)) << int(c.target);
        EXPECT_EQ(out, c.out) << int(c.target);
    }
    // A refused target must leave the output vector as it was, which the 7 already in it shows.
    std::vector<unsigned char> untouched = {7};
    EXPECT_FALSE(gx::convertRGBA8888(in, 1, PixelFormat::BGRA8888, untouched));
    EXPECT_EQ(untouched, std::vector<unsigned char>{7});
}

// Texts and one-level RGBA8888 images follow the class-wide format (or the one asked for);
// images in other formats keep theirs.
TEST_F(TextureGLTest, TextsAndRGBA8888ImagesConvertToTheRequestedFormat) {
    // The text renderer has to be set before initWithString(), which gets its pixels from it.
    Texture2D::setTextRenderer(&gx::Device::getTextureDataForText);
    // This setting is shared by the whole class, so it reaches each texture made until it is set
    // back below.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    gx::FontDefinition definition;
    definition._fontSize = 16;
    auto* text = new Texture2D();
    // The result is kept and asserted later. An ASSERT here could leave the test before the
    // default format is put back, and the tests after it would then run with RGBA4444.
    const bool rendered = text->initWithString("Hi", definition);
    const imgtest::Bytes png = imgtest::encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, textest::quadrants());
    Texture2D* image = textureOf(png);
    Texture2D* opaque =
        textureOf(imgtest::encodePng(8, 8, PNG_COLOR_TYPE_RGB, 8, imgtest::Bytes(8 * 8 * 3, 90)));
    // Set back as soon as the three textures exist and before the first ASSERT in this body.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(text->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_GT(text->getPixelsWide(), 0);
    EXPECT_TRUE(text->hasPremultipliedAlpha());
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(opaque->getPixelFormat(), PixelFormat::RGB888) << "no conversion starts from RGB888";
    // An empty string has nothing to render and is refused, also on a texture that already holds a
    // text.
    EXPECT_FALSE(text->initWithString("", definition));
    definition._vertAlignment = static_cast<gx::TextVAlignment>(7);
    EXPECT_FALSE(text->initWithString("Hi", definition)) << "an unknown vertical alignment";
    text->release();
    image->release();
    opaque->release();

    // A format given with the call decides over the class-wide one, which is RGBA8888 again at
    // this point. A target without a conversion does not fail: the picture keeps RGBA8888.
    struct Case {
        PixelFormat asked, made;
    } cases[] = {
        {PixelFormat::RGB565, PixelFormat::RGB565},
        {PixelFormat::A8, PixelFormat::A8},
        {PixelFormat::AUTO, PixelFormat::RGBA8888},
        {PixelFormat::BGRA8888, PixelFormat::RGBA8888}, // no conversion to it
    };
    // A single image feeds all four rows, so a conversion must not change the pixels of the image
    // it reads; otherwise the second row would start from RGB565.
    gx::Image* decodedPng = decoded(png);
    for (const Case& c : cases) {
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(decodedPng, c.asked)) << int(c.asked);
        EXPECT_EQ(texture->getPixelFormat(), c.made) << int(c.asked);
        EXPECT_EQ(texture->getPixelsWide(), 8);
        texture->release();
    }
    decodedPng->release();
}

// A power-of-two texture holding a smaller picture keeps the picture's size as content.
TEST_F(TextureGLTest, DataKeepsTheContentSizeItWasGiven) {
    std::vector<unsigned char> pixels(8 * 4 * 4, 0);
    auto* texture = new Texture2D();
    // The content size (5, 3) is passed apart from the stored 8 x 4 and has to come back
    // unchanged.
    ASSERT_TRUE(texture->initWithData(pixels.data(), ssize_t(pixels.size()), PixelFormat::RGBA8888, 8, 4,
                                      gx::Size(5, 3)));
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_EQ(texture->getPixelsHigh(), 4);
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(gx::Size(5, 3)));
    // This runs on the texture that is already filled, so a refusal must come before the stored
    // sizes are overwritten.
    EXPECT_FALSE(texture->initWithData(pixels.data(), 4, PixelFormat::ETC, 2, 2, gx::Size(1, 1)));
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(gx::Size(5, 3))) << "a failure changes nothing";
    texture->release();
}

// An upload is refused when its bytes do not cover the size it names, before GL reads them;
// bytes that do, and no bytes at all (GL allocates), upload.
TEST_F(TextureGLTest, AnUploadNeedsTheBytesOfItsSize) {
    struct Case {
        PixelFormat format;
        int width, height;
        std::size_t bytes;
        bool uploads;
    };
    // Rows come in pairs around the exact limit: 8 x 8 in RGBA8888 needs 256 bytes, so 256 upload
    // and 255 do not. RGB888 at 3 x 3 needs 27, which shows that rows are counted without padding.
    // The 64 x 64 row offers 32 bytes where 8192 are needed.
    const Case cases[] = {
        {PixelFormat::RGBA8888, 8, 8, 8 * 8 * 4, true},
        {PixelFormat::RGBA8888, 8, 8, 8 * 8 * 4 - 1, false},
        {PixelFormat::RGB565, 64, 64, 4 * 4 * 2, false},
        {PixelFormat::RGB888, 3, 3, 27, true},
        {PixelFormat::RGB888, 3, 3, 26, false},
        {PixelFormat::A8, 5, 1, 5, true},
        {PixelFormat::A8, 5, 1, 4, false},
        {PixelFormat::RGBA4444, 2, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.format)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height) + " from " + std::to_string(c.bytes));
        // The extra byte keeps the vector from being empty, so even the row with 0 bytes passes a
        // real pointer. A pointer with length 0 is refused, unlike the null pointer further down,
        // which asks GL for an empty texture.
        std::vector<unsigned char> pixels(c.bytes + 1, 0x5A);
        auto* texture = new Texture2D();
        EXPECT_EQ(texture->initWithData(pixels.data(), ssize_t(c.bytes), c.format, c.width, c.height,
                                        gx::Size(float(c.width), float(c.height))),
                  c.uploads);
        texture->release();
    }
    auto* allocated = new Texture2D();
    EXPECT_TRUE(allocated->initWithData(nullptr, 0, PixelFormat::RGBA8888, 16, 16, gx::Size(16, 16)));
    allocated->release();
    // Every level of a mipmap chain is checked at its own size.
    std::vector<unsigned char> levels(8 * 8 * 4 + 4 * 4 * 4, 0);
    gx::MipmapInfo chain[2];
    chain[0].address = levels.data();
    chain[0].len = 8 * 8 * 4;
    chain[1].address = levels.data() + chain[0].len;
    // The second level is 4 x 4 and needs 64 bytes, so 63 is one short. The first level is
    // complete, which means that checking it alone would let the chain through.
    chain[1].len = 4 * 4 * 4 - 1;
    auto* mipmapped = new Texture2D();
    EXPECT_FALSE(mipmapped->initWithMipmaps(chain, 2, PixelFormat::RGBA8888, 8, 8));
    // The same texture object takes the corrected chain, so a refusal does not spoil it for a
    // later try.
    chain[1].len = 4 * 4 * 4;
    EXPECT_TRUE(mipmapped->initWithMipmaps(chain, 2, PixelFormat::RGBA8888, 8, 8));
    mipmapped->release();
}

// PNG, PTX and append images drawn straight with GL, then an ETC1 image whose alpha
// comes from its "@alpha" companion on unit 1.
TEST_F(TextureGLTest, ImagesDrawAtPointsAndInRects) {
    // The two files differ only by the "@alpha" ending, and this is how loading the first one
    // finds the second.
    testsupport::TempFolder folder;
    textest::writeFile(folder / "colour.pkm", textest::solidPkm(8, 8, 15, 0, 0));
    textest::writeFile(folder / "colour.pkm@alpha", textest::solidPkm(8, 8, 8, 8, 8));

    Texture2D* png = textureOf(imgtest::encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, textest::quadrants()));
    Texture2D* ptx = textureOf(textest::ptx(8, 8, 8, 8, textest::quadrants()));
    imgtest::Bytes pixels4444;
    for (int i = 0; i < 4; ++i) // green, opaque
        pixels4444.insert(pixels4444.end(), {0x0F, 0x0F});
    Texture2D* append = textureOf(textest::append4444(2, 2, pixels4444));
    // Nearest filtering keeps hard edges when 8 x 8 pictures are enlarged to 32 x 32, so the
    // golden strip does not depend on how a driver interpolates.
    for (Texture2D* t : {png, ptx, append})
        t->setAliasTexParameters();

    png->drawAtPoint(gx::Vec2(0, 0)); // 8 x 8 at its own size
    png->drawInRect(gx::Rect(16, 0, 32, 32));
    ptx->drawInRect(gx::Rect(56, 0, 32, 32));
    append->drawInRect(gx::Rect(96, 0, 32, 32));

    // Loaded through the texture cache, which is why this texture is missing from the release loop
    // at the end.
    gx::Texture2D* etc = director->getTextureCache()->addImage(folder / "colour.pkm");
    ASSERT_NE(etc->getAlphaTexture(), nullptr);
    // The name asked for is the plain program. Because the texture has an alpha companion, the
    // state comes back with the program that samples both textures.
    gx::GLProgramState* state =
        gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", etc);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getGLProgram(),
              gx::GLProgramCache::getInstance()->getGLProgram("#ShaderETC1ASPositionTextureColor"));
    // The corners are in triangle strip order: bottom left, bottom right, top left, top right. The
    // v coordinate is 1 at the bottom, since the first row of the picture is its top.
    const float positions[8] = {136, 0, 168, 0, 136, 32, 168, 32};
    const float coordinates[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    const unsigned char colours[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                       255, 255, 255, 255, 255, 255, 255, 255};
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0, positions);
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, 0, coordinates);
    // Normalising turns the byte 255 into 1.0, so white leaves the texture colours as they are.
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, true, 0, colours);
    state->apply(gx::Mat4());
    // Both textures are bound last, so nothing between this call and the draw can change the
    // units.
    gx::GL::bindTexture2DWithAlpha(etc);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    const host::Pixels frame = readPixels();
    // Drawing counts y from the bottom and the read pixels count rows from the top, so the lowest
    // 32 lines start at row 640 - 32 = 608. The width 176 takes in the last quad, which ends at x
    // = 168.
    const host::Pixels strip = testsupport::crop(frame, 0, 640 - 32, 176, 32);
    EXPECT_TRUE(testsupport::matchesGolden(strip, "renderer/textures-drawn"));
    // The point (150, 16) lies well inside the ETC1 quad, which spans 136 to 168. ETC1 itself
    // stores no alpha, so without the companion this pixel would come out opaque.
    const std::uint8_t* etcPixel = strip.at(150, 16);
    EXPECT_NEAR(etcPixel[0], 255, 2);
    EXPECT_NEAR(etcPixel[3], 138, 2) << "alpha from the companion's red channel";
    for (Texture2D* t : {png, ptx, append})
        t->release();
}
