/*
 * Checks vertex and index buffers, the streams that tie them to shader attributes, and the
 * primitive that draws from both. The size refusals run as plain tests, while the others use a
 * surface fixture, so their buffers are real GL objects whose size, errors and bindings can be
 * queried. The last test takes the whole path: vertices and indices are uploaded, streams are
 * attached to a VertexData, a Primitive joins that to the indices, and the drawn pixels are read
 * back.
 */
#include <cstdint>
#include <vector>

#include "GLTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

using gx::IndexBuffer;
using gx::VertexBuffer;

namespace {

// A program that draws its a_color at a_position.
gx::GLProgram* colorProgram() {
    return gx::GLProgram::createWithByteArrays(
        "attribute vec4 a_position; attribute vec4 a_color; varying vec4 v_color;\n"
        "void main() { gl_Position = a_position; v_color = a_color; }\n",
        "varying vec4 v_color; void main() { gl_FragColor = v_color; }\n");
}

} // namespace

TEST(BufferSizes, EmptyOrNegativeCapacityMakesNoBuffer) {
    // Refused before any GL call, so no context is needed.
    EXPECT_EQ(VertexBuffer::create(24, 0), nullptr);
    EXPECT_EQ(VertexBuffer::create(0, 10), nullptr);
    EXPECT_EQ(VertexBuffer::create(-4, 10), nullptr);
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 0), nullptr);
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, -1), nullptr);
    // The missing vertex data is what gets refused here; a null index buffer alone is accepted, as
    // the strip in the last test shows.
    EXPECT_EQ(gx::Primitive::create(nullptr, nullptr, 4), nullptr);
}

using Buffers = GLSurfaceTest;

TEST_F(Buffers, UpdatesClampToTheCapacity) {
    VertexBuffer* buffer = VertexBuffer::create(4, 100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getSizePerVertex(), 4);
    EXPECT_EQ(buffer->getVertexNumber(), 100);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->getVBO());
    // The store has its full size from creation, before any update: 4 bytes a vertex times 100
    // vertices is 400.
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 400);

    std::vector<std::uint32_t> data(10, 7);
    // Null data and a count of zero are reported as failures, unlike a range that merely runs over
    // the end.
    EXPECT_FALSE(buffer->updateVertices(nullptr, 10, 0));
    EXPECT_FALSE(buffer->updateVertices(data.data(), 0, 0));
    // Past the end only the five vertices that fit are written; at or past it nothing is.
    EXPECT_TRUE(buffer->updateVertices(data.data(), 10, 95));
    // A negative start is accepted, not refused. GL raises an error for a negative offset, so the
    // glGetError check below shows that -3 never reached it.
    EXPECT_TRUE(buffer->updateVertices(data.data(), 10, -3));
    EXPECT_FALSE(buffer->updateVertices(data.data(), 10, 100));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    IndexBuffer* indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 6);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->getSizePerIndex(), 4);
    // Ten indices from 2 would end at 12, past the capacity of 6, so they have to be cut to the
    // four that fit. A start of 6 is already the end and is refused.
    EXPECT_TRUE(indices->updateIndices(data.data(), 10, 2));
    EXPECT_FALSE(indices->updateIndices(data.data(), 1, 6));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 3)->getSizePerIndex(), 2);
}

TEST_F(Buffers, SettingASemanticAgainReplacesItsStream) {
    gx::VertexData* data = gx::VertexData::create();
    VertexBuffer* first = VertexBuffer::create(8, 4);
    VertexBuffer* second = VertexBuffer::create(8, 4);
    // Keeps the buffer alive past its replacement so that its count can still be read. The count
    // is 1 from create, 2 here, 3 once the stream holds it, and 2 again when second takes its
    // place.
    first->retain();
    gx::VertexStreamAttribute color;
    color.semantic = gx::GLProgram::VERTEX_ATTRIB_COLOR;
    EXPECT_FALSE(data->setStream(nullptr, color));
    ASSERT_TRUE(data->setStream(first, color));
    EXPECT_EQ(first->getReferenceCount(), 3u);
    ASSERT_TRUE(data->setStream(second, color));
    EXPECT_EQ(data->getStreamCount(), 1u);
    EXPECT_EQ(data->getStreamBuffer(color.semantic), second);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "the replaced buffer is released";
    first->release();
}

// Two streams in one buffer; the left half in red, the right half in green. Starting at
// index 6 of 32-bit indices (a byte offset of 24) draws only the green half.
TEST_F(Buffers, PrimitiveDrawsIndexedQuadFromItsStreams) {
    gx::GLProgram* program = colorProgram();
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getProgram(), 0u);

    // Twelve bytes with no padding: the two floats take 0 to 7 and the colour bytes start at 8,
    // which is the offset the colour stream passes.
    struct Vertex {
        float x, y;
        std::uint8_t rgba[4];
    };
    // The middle edge at x = 0 appears twice, once in each colour, so the halves meet sharply
    // instead of blending from red to green.
    const Vertex vertices[] = {
        {-1.0f, -1.0f, {255, 0, 0, 255}}, {0.0f, -1.0f, {255, 0, 0, 255}}, {-1.0f, 1.0f, {255, 0, 0, 255}},
        {0.0f, 1.0f, {255, 0, 0, 255}},   {0.0f, -1.0f, {0, 255, 0, 255}}, {1.0f, -1.0f, {0, 255, 0, 255}},
        {0.0f, 1.0f, {0, 255, 0, 255}},   {1.0f, 1.0f, {0, 255, 0, 255}},
    };
    VertexBuffer* buffer = VertexBuffer::create(sizeof(Vertex), 8);
    ASSERT_TRUE(buffer->updateVertices(vertices, 8, 0));
    // The first six indices make the two red triangles from vertices 0 to 3, the last six the two
    // green ones from vertices 4 to 7.
    const std::uint32_t indices[] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    IndexBuffer* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 12);
    ASSERT_TRUE(indexBuffer->updateIndices(indices, 12, 0));

    gx::VertexData* data = gx::VertexData::create();
    gx::VertexStreamAttribute position;
    position.semantic = gx::GLProgram::VERTEX_ATTRIB_POSITION;
    position.type = GL_FLOAT;
    position.size = 2;
    gx::VertexStreamAttribute color;
    color.semantic = gx::GLProgram::VERTEX_ATTRIB_COLOR;
    color.type = GL_UNSIGNED_BYTE;
    color.size = 4;
    // Bytes are mapped to the range 0 to 1, so 255 arrives in the shader as 1.0.
    color.normalize = true;
    color.offset = offsetof(Vertex, rgba);
    data->setStream(buffer, position);
    data->setStream(buffer, color);

    gx::Primitive* primitive = gx::Primitive::create(data, indexBuffer, GL_TRIANGLES);
    ASSERT_NE(primitive, nullptr);
    primitive->setStart(6);
    primitive->setCount(6);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    program->use();
    // The source replaces what is there, so the result does not depend on blend state left by
    // earlier drawing.
    gx::GL::blendFunc(GL_ONE, GL_ZERO);
    primitive->draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Starts at a value that cannot pass for "unbound", in case the query writes nothing.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    GLint enabled = 0;
    glGetVertexAttribiv(gx::GLProgram::VERTEX_ATTRIB_COLOR, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    // The draw leaves its attribute arrays enabled, as just checked, so they are switched off here
    // by hand.
    gx::GL::enableVertexAttribs(0);

    host::Pixels pixels;
    ASSERT_TRUE(surface->readPixels(pixels));
    EXPECT_TRUE(pixelIs(pixels, 48, 24, 0, 255, 0));
    // The left half stays at the black clear colour; red here would mean that the start index was
    // ignored.
    EXPECT_TRUE(pixelIs(pixels, 16, 24, 0, 0, 0));

    // Without indices, start and count are in vertices.
    gx::Primitive* strip = gx::Primitive::create(data, nullptr, GL_TRIANGLE_STRIP);
    // Vertices 4 to 7 as a strip give the triangles 4, 5, 6 and 5, 6, 7, which cover the same
    // green half.
    strip->setStart(4);
    strip->setCount(4);
    glClear(GL_COLOR_BUFFER_BIT);
    strip->draw();
    gx::GL::enableVertexAttribs(0);
    ASSERT_TRUE(surface->readPixels(pixels));
    EXPECT_TRUE(pixelIs(pixels, 48, 24, 0, 255, 0));
    EXPECT_TRUE(pixelIs(pixels, 16, 24, 0, 0, 0));
}
