/*
 * Draws one indexed quad through the renderer's command queue and checks it twice, by draw
 * statistics and by pixels. Buffers feed the vertex data, which the primitive joins with the
 * indices; the command adds texture, program state and blending, and the queue must be rendered
 * before the statistics or frame are read.
 */
#include <GLES2/gl2.h>

#include <cstdint>

#include "RendererTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"
#include "support/GoldenImage.h"

using gx::GLProgram;

// A 64 x 64 quad of the 2 x 2 checker (red, green over blue, white) at (16, 16), from
// one buffer of V3F_C4B_T2F vertices in three streams and a 16-bit index buffer.
TEST_F(RendererGLTest, APrimitiveCommandDrawsAnIndexedQuad) {
    const gx::V3F_C4B_T2F_Quad q = quad(16, 16, 64, 64, gx::Color4B(255, 255, 255, 255));
    gx::VertexBuffer* vertices = gx::VertexBuffer::create(sizeof(gx::V3F_C4B_T2F), 4);
    ASSERT_TRUE(vertices->updateVertices(&q, 4, 0));
    // Two triangles, 0-1-2 and 3-2-1, share the edge between vertices 1 and 2 and wind the same
    // way.
    const std::uint16_t indexes[6] = {0, 1, 2, 3, 2, 1};
    gx::IndexBuffer* indices = gx::IndexBuffer::create(gx::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    ASSERT_TRUE(indices->updateIndices(indexes, 6, 0));

    gx::VertexData* data = gx::VertexData::create();
    const struct {
        int semantic, size;
        unsigned type;
        bool normalize;
        // Byte offset within a vertex: three position floats fill bytes 0 to 11, four colour bytes
        // 12 to 15, so texture coordinates start at 16.
        int offset;
    } streams[] = {{GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, false, 0},
                   {GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, true, 12},
                   {GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, false, 16}};
    for (const auto& s : streams) {
        gx::VertexStreamAttribute attribute;
        attribute.semantic = s.semantic;
        attribute.size = s.size;
        attribute.type = s.type;
        attribute.normalize = s.normalize;
        attribute.offset = s.offset;
        ASSERT_TRUE(data->setStream(vertices, attribute));
    }
    gx::Primitive* primitive = gx::Primitive::create(data, indices, GL_TRIANGLES);
    primitive->setCount(6);

    gx::GLProgramState* textured =
        gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    ASSERT_NE(textured, nullptr);
    gx::PrimitiveCommand command;
    command.init(0, checkerTexture, textured, gx::BlendFunc::ALPHA_NON_PREMULTIPLIED, primitive, gx::Mat4(),
                 0);
    renderer->clear();
    renderer->clearDrawStats();
    // The queue is given the address of a local, so render() has to run while command is in scope.
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Counts indices, not the 4 stored vertices.
    EXPECT_EQ(renderer->getDrawnVertices(), 6);

    const host::Pixels frame = readPixels();
    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::crop(frame, 0, 640 - 96, 96, 96), "renderer/primitive-quad"));
}
