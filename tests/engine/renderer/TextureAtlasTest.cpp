/*
 * Tests a texture atlas at two levels: the order of its quads after edits, and how many bytes each
 * draw sends to GL. Quads carry a letter in one coordinate so that an atlas reads as a word, and a
 * call counter around glBufferSubData turns uploads into numbers. The fixture supplies a small
 * texture, a program and an atlas that is already drawn once, so that later uploads come from the
 * edit under test alone. The last test queues the atlas between two quad commands and compares the
 * picture with a golden one.
 */
#include <functional>
#include <string>

#include "RendererTestSupport.h"
#include "base/RefPtr.h"
#include "math/Mat4.h"
#include "renderer/BatchCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

using gx::BlendFunc;
using gx::Color4B;
using gx::Mat4;
using gx::TextureAtlas;
using testsupport::GLCallCounter;

namespace {

// Four vertices of 24 bytes each: 12 for the position, 4 for the colour and 8 for the texture
// coordinates.
constexpr long long kQuadBytes = 96;

// A quad that carries its letter in tl.x, so that the order of quads reads as a word.
gx::V3F_C4B_T2F_Quad letter(char c) {
    gx::V3F_C4B_T2F_Quad q;
    q.tl.vertices.x = static_cast<float>(c);
    return q;
}

// An empty quad reads as a zero character. Going through getQuads() has a price: the atlas cannot
// tell what is written through the pointer, so the next draw may upload all quads in use.
std::string word(TextureAtlas& atlas) {
    std::string text;
    const gx::V3F_C4B_T2F_Quad* quads = atlas.getQuads();
    for (std::int64_t i = 0; i < atlas.getTotalQuads(); ++i)
        text += static_cast<char>(quads[i].tl.vertices.x);
    return text;
}

} // namespace

class TextureAtlasTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // Four RGBA texels in red, green, blue and white, so a flipped or shifted texture
        // coordinate shows in the picture.
        const GLubyte texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        // adopt() takes over the reference that new gives instead of adding a second one, which
        // would never be released.
        texture = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
        ASSERT_TRUE(
            texture->initWithData(texels, sizeof(texels), gx::PixelFormat::RGBA8888, 2, 2, gx::Size(2, 2)));
        texture->setAliasTexParameters();
        program = gx::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
        ASSERT_NE(program, nullptr);
    }

    void TearDown() override {
        // The texture has to go before the base class tears down, while GL is still there to
        // delete it.
        texture.reset();
        RendererGLTest::TearDown();
    }

    // An atlas holding "ABCDE" with every change uploaded.
    gx::RefPtr<TextureAtlas> makeAtlas(std::int64_t capacity) {
        auto atlas = gx::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
        EXPECT_TRUE(atlas->initWithTexture(texture.get(), capacity));
        for (char c : std::string("ABCDE"))
            atlas->updateQuad(letter(c), c - 'A');
        // Drawing once clears the changed range, so a test that starts from this atlas sees only
        // its own edits.
        draw(*atlas);
        return atlas;
    }

    void draw(TextureAtlas& atlas) {
        // drawQuads() relies on the program in use, so the program and its built-in uniforms come
        // first.
        program->use();
        program->setUniformsForBuiltins(Mat4());
        atlas.drawQuads();
    }

    gx::RefPtr<gx::Texture2D> texture;
    // Owned by the program cache, so it is kept as a raw pointer and not released.
    gx::GLProgram* program = nullptr;
};

TEST_F(TextureAtlasTest, EditsKeepTheOrderOfTheOtherQuads) {
    // With three arguments, a move takes the old index, the amount and the index where the run
    // ends up: (0, 2, 3) puts AB at 3 and gives CDEAB. With two, it copies the whole tail and
    // keeps the count: (3, 1) writes DE over BC and gives ADEDE, and (1, 2) pushes E out of the
    // five in use. These copies and the fill do not mark the atlas dirty. Words with empty quads
    // need an explicit length, since a plain literal would end at the first zero.
    const struct {
        const char* edit;
        std::function<void(TextureAtlas&)> apply;
        std::string quads;
        bool dirty; // whether the next draw uploads
    } cases[] = {
        {"move 1 from 3 to 1", [](TextureAtlas& a) { a.moveQuadsFromIndex(3, 1, 1); }, "ADBCE", true},
        {"move 2 from 0 to 3", [](TextureAtlas& a) { a.moveQuadsFromIndex(0, 2, 3); }, "CDEAB", true},
        {"move 2 from 3 to 0", [](TextureAtlas& a) { a.moveQuadsFromIndex(3, 2, 0); }, "DEABC", true},
        {"move onto itself", [](TextureAtlas& a) { a.moveQuadsFromIndex(2, 2, 2); }, "ABCDE", false},
        {"move the tail from 3 to 1", [](TextureAtlas& a) { a.moveQuadsFromIndex(3, 1); }, "ADEDE", false},
        {"move the tail from 1 to 2", [](TextureAtlas& a) { a.moveQuadsFromIndex(1, 2); }, "ABBCD", false},
        {"remove at 1", [](TextureAtlas& a) { a.removeQuadAtIndex(1); }, "ACDE", true},
        {"remove the last", [](TextureAtlas& a) { a.removeQuadAtIndex(4); }, "ABCD", true},
        {"remove 2 at 1", [](TextureAtlas& a) { a.removeQuadsAtIndex(1, 2); }, "ADE", true},
        {"insert at 2", [](TextureAtlas& a) { a.insertQuad(letter('X'), 2); }, "ABXCDE", true},
        {"insert at the end", [](TextureAtlas& a) { a.insertQuad(letter('X'), 5); }, "ABCDEX", true},
        {"update past the end", [](TextureAtlas& a) { a.updateQuad(letter('X'), 6); },
         std::string("ABCDE\0X", 7), true},
        {"remove all", [](TextureAtlas& a) { a.removeAllQuads(); }, "", false},
        {"fill 2 at 1 with empty quads", [](TextureAtlas& a) { a.fillWithEmptyQuadsFromIndex(1, 2); },
         std::string("A\0\0DE", 5), false},
    };
    for (const auto& c : cases) {
        gx::RefPtr<TextureAtlas> atlas = makeAtlas(8);
        c.apply(*atlas);
        // Checked before word(), because word() calls getQuads(), which hands out write access and
        // could itself count as a change.
        EXPECT_EQ(atlas->isDirty(), c.dirty) << c.edit;
        EXPECT_EQ(word(*atlas), c.quads) << c.edit;
    }
}

// Each draw uploads what changed since the last one and is in use, no more.
TEST_F(TextureAtlasTest, ADrawUploadsOnlyTheChangedQuadsInUse) {
    // Changes are kept as one range from the first to the last changed quad. Updating 1 and 3
    // therefore sends 1 to 3, three quads, and inserting at 4 sends the new quad and the shifted
    // E. Removing at 2 sends only the two quads that moved down. Writing through getQuads() sends
    // all five, as the place written is unknown.
    const struct {
        const char* edit;
        std::function<void(TextureAtlas&)> apply;
        long long uploadedQuads; // -1: no upload call
    } cases[] = {
        {"nothing", [](TextureAtlas&) {}, -1},
        {"update one", [](TextureAtlas& a) { a.updateQuad(letter('X'), 3); }, 1},
        {"update two apart",
         [](TextureAtlas& a) { a.updateQuad(letter('X'), 1), a.updateQuad(letter('Y'), 3); }, 3},
        {"move 1 from 3 to 1", [](TextureAtlas& a) { a.moveQuadsFromIndex(3, 1, 1); }, 3},
        {"remove at 2", [](TextureAtlas& a) { a.removeQuadAtIndex(2); }, 2},
        {"remove the last", [](TextureAtlas& a) { a.removeQuadAtIndex(4); }, 0},
        {"insert at 4", [](TextureAtlas& a) { a.insertQuad(letter('X'), 4); }, 2},
        // Unmarked edits travel with the next marked one.
        {"fill then update",
         [](TextureAtlas& a) { a.fillWithEmptyQuadsFromIndex(0, 1), a.updateQuad(letter('X'), 2); }, 3},
        {"write in place", [](TextureAtlas& a) { a.getQuads()[0] = letter('X'); }, 5},
        // Written past the end: held back until in use.
        {"update past the end, then shrink the count",
         [](TextureAtlas& a) { a.updateQuad(letter('X'), 6), a.setTotalQuads(5); }, 0},
    };
    for (const auto& c : cases) {
        gx::RefPtr<TextureAtlas> atlas = makeAtlas(8);
        c.apply(*atlas);
        // Reset after the edit, so the upload of makeAtlas() is not counted.
        GLCallCounter::reset();
        draw(*atlas);
        // One range means one call at most; the rows with -1 and 0 both expect no call and no
        // bytes.
        EXPECT_EQ(GLCallCounter::count("glBufferSubData"), c.uploadedQuads > 0 ? 1 : 0) << c.edit;
        EXPECT_EQ(GLCallCounter::bytes("glBufferSubData"), std::max(c.uploadedQuads, 0LL) * kQuadBytes)
            << c.edit;
        EXPECT_FALSE(atlas->isDirty()) << c.edit;

        // A second draw without an edit shows that the first one really emptied the range.
        GLCallCounter::reset();
        draw(*atlas);
        EXPECT_EQ(GLCallCounter::count("glBufferSubData"), 0) << c.edit << ": drawn again unchanged";
    }

    // The quad held back goes up once the count reaches it.
    gx::RefPtr<TextureAtlas> atlas = makeAtlas(8);
    // Writing at 6 raises the count to 7, and setting it to 5 takes the quad out of use while its
    // change is still waiting.
    atlas->updateQuad(letter('X'), 6);
    atlas->setTotalQuads(5);
    draw(*atlas);
    atlas->setTotalQuads(7);
    atlas->updateQuad(letter('Y'), 0);
    GLCallCounter::reset();
    draw(*atlas);
    // The new change at 0 and the waiting one at 6 join into a single range of seven quads.
    EXPECT_EQ(GLCallCounter::bytes("glBufferSubData"), 7 * kQuadBytes);
}

TEST_F(TextureAtlasTest, AFreshAtlasUploadsOnlyWhatWasWrittenAtItsFirstDraw) {
    auto atlas = gx::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(texture.get(), 4));
    // Writing at 2 in an empty atlas makes the count 3, with two empty quads in front.
    atlas->updateQuad(letter('A'), 2);
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_TRUE(atlas->isDirty());
    GLCallCounter::reset();
    draw(*atlas);
    EXPECT_EQ(GLCallCounter::bytes("glBufferSubData"), kQuadBytes)
        << "the empty ones went up with the buffer";
    EXPECT_FALSE(atlas->isDirty());
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 3>");

    // The index pattern: two triangles per quad over its own four vertices.
    const unsigned short second[6] = {4, 5, 6, 7, 6, 5};
    // The second quad starts at index 6 and its vertices at 4, so its indices are those of the
    // first, each plus 4. The two triangles share the vertices 5 and 6.
    EXPECT_TRUE(std::equal(second, second + 6, atlas->getIndices() + 6));
}

TEST_F(TextureAtlasTest, ResizingKeepsTheQuadsThatFit) {
    auto atlas = gx::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(texture.get(), 10));
    for (char c : std::string("ABCDEFGH"))
        atlas->updateQuad(letter(c), c - 'A');

    GLCallCounter::reset();
    // Asking for the capacity it already has must succeed without touching GL.
    EXPECT_TRUE(atlas->resizeCapacity(10));
    EXPECT_EQ(GLCallCounter::total(), 0) << GLCallCounter::describe();

    // Shrinking below the eight quads in use cuts the count along with the capacity, so F, G and H
    // are lost.
    EXPECT_TRUE(atlas->resizeCapacity(5));
    EXPECT_EQ(atlas->getCapacity(), 5);
    EXPECT_EQ(word(*atlas), "ABCDE");

    // Growing adds room but no quads: the word stays the same until the count is raised by hand.
    EXPECT_TRUE(atlas->resizeCapacity(9));
    EXPECT_EQ(word(*atlas), "ABCDE");
    atlas->setTotalQuads(9);
    EXPECT_EQ(word(*atlas), std::string("ABCDE\0\0\0\0", 9)) << "grown room starts empty";
    // The indices have to be extended with the capacity as well. Quad 8 begins at vertex 32, and
    // its fourth index is 32 + 3 = 35.
    EXPECT_EQ(atlas->getIndices()[8 * 6 + 3], 35);

    // 16-bit indices stop at quad 16383: growth past it is refused and changes nothing.
    EXPECT_FALSE(atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_EQ(atlas->getCapacity(), 9);
    EXPECT_EQ(atlas->getTotalQuads(), 9);
    EXPECT_TRUE(atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY));
    // This is the fourth index of the last quad, the highest vertex in the buffer, and it lands
    // exactly on the largest 16-bit value.
    EXPECT_EQ(atlas->getIndices()[TextureAtlas::MAX_CAPACITY * 6 - 3], 65535);
    auto tooBig = gx::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
    EXPECT_FALSE(tooBig->initWithTexture(texture.get(), TextureAtlas::MAX_CAPACITY + 1));
}

TEST_F(TextureAtlasTest, DrawingARunCountsOneBatch) {
    gx::RefPtr<TextureAtlas> atlas = makeAtlas(8);
    renderer->clearDrawStats();
    GLCallCounter::reset();
    // The first argument is the number of quads and the second is where to start, so this run is
    // empty and must not reach GL at all.
    atlas->drawNumberOfQuads(0, 5);
    EXPECT_EQ(GLCallCounter::total(), 0) << GLCallCounter::describe();

    // Two quads from index 3 on. Vertices are counted per index, six for a quad, so the statistics
    // show 2 * 6 = 12.
    atlas->drawNumberOfQuads(2, 3);
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 1);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
}

// A batch command draws its atlas at its place in the queue: over the quad queued before
// it, under the one queued after. Between the two frames one quad is recoloured and one
// moved; the second frame shows both although only part of the atlas was uploaded.
TEST_F(TextureAtlasTest, BatchCommandDrawsTheGoldenPicture) {
    auto atlas = gx::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(texture.get(), 8));
    const Color4B colours[4] = {Color4B(255, 255, 255, 255), Color4B(255, 255, 0, 255),
                                Color4B(0, 255, 255, 255), Color4B(255, 128, 255, 255)};
    // The quads stand side by side at x = 10, 60, 110 and 160, each 40 wide. The batch later
    // shifts them by (20, 10), so the third one covers 130 to 170.
    for (int i = 0; i < 4; ++i)
        atlas->updateQuad(quad(static_cast<float>(10 + i * 50), 20, 40, 40, colours[i]), i);

    // The grey bar crosses the whole row and the orange one stands at x 120 to 150, partly over
    // the third quad. Drawing in the wrong order would therefore change the picture.
    gx::V3F_C4B_T2F_Quad below = quad(0, 40, 320, 30, Color4B(90, 90, 90, 255));
    gx::V3F_C4B_T2F_Quad above = quad(120, 0, 30, 100, Color4B(255, 120, 0, 255));
    gx::QuadCommand belowCommand, aboveCommand;
    gx::BatchCommand batch;
    Mat4 shift;
    Mat4::createTranslation(20, 10, 0, &shift);

    // The queue is given pointers, so the commands and their quads are declared outside and stay
    // alive through render().
    auto frame = [&] {
        belowCommand.init(0, whiteTexture, state, BlendFunc::DISABLE, &below, 1, Mat4(), 0);
        batch.init(0, program, BlendFunc::ALPHA_PREMULTIPLIED, atlas.get(), shift, 0);
        aboveCommand.init(0, whiteTexture, state, BlendFunc::DISABLE, &above, 1, Mat4(), 0);
        renderer->clear();
        renderer->clearDrawStats();
        renderer->addCommand(&belowCommand);
        renderer->addCommand(&batch);
        renderer->addCommand(&aboveCommand);
        renderer->render();
    };
    frame();
    // The two quad commands share texture, state and blending, but the atlas lies between them in
    // the queue, so they cannot be merged into one draw.
    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    EXPECT_EQ(batch.getTextureID(), texture->getName());

    // Quad 1 keeps its place and changes only its colour, while quad 3 moves to (210, 70). The
    // range 1 to 3 includes the untouched quad 2, hence the three quads expected below.
    atlas->updateQuad(quad(60, 20, 40, 40, Color4B(255, 0, 0, 255)), 1);
    atlas->updateQuad(quad(210, 70, 40, 40, colours[3]), 3);
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::bytes("glBufferSubData"), 3 * kQuadBytes);

    const host::Pixels pixels = readPixels();
    // The crop takes the lowest 120 lines, which hold the moved quad: with the shift its top edge
    // is at 70 + 40 + 10 = 120.
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(pixels, 0, 640 - 120, 320, 120),
                                           "renderer/batch-command", {2, 0}));
}
