/*
 * Keeps quads in a CPU array and mirrors them in a GL vertex buffer, with an index buffer beside
 * it, so that a run of them is drawn by one indexed call. Initialising or resizing builds both
 * arrays and uploads them whole. Later edits change only the CPU array and widen a single pending
 * range, which a draw uploads when the dirty flag is set. Edits that widen the range without
 * setting the flag wait for one that does. initWithTexture or resizeCapacity must have succeeded
 * before the first draw, because they create the buffers.
 */
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include <GLES2/gl2.h>

#include "base/Log.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadIndices.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace gx {

namespace {

constexpr std::int64_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Two triangles a quad make six indices, 12 bytes.
constexpr std::int64_t kIndexBytesPerQuad = 6 * sizeof(unsigned short);

// Callers rule out negative values first; one would wrap to a huge size here.
std::size_t size(std::int64_t count) {
    return static_cast<std::size_t>(count);
}

} // namespace

TextureAtlas::~TextureAtlas() {
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0)
        glDeleteBuffers(2, _buffersVBO);
}

bool TextureAtlas::initWithTexture(Texture2D* texture, std::int64_t capacity) {
    // Checked before anything is changed, so a refused capacity leaves the atlas as it was.
    if (capacity < 0 || capacity > MAX_CAPACITY) {
        log("TextureAtlas: a capacity of %lld quads is past the %lld that 16-bit indices reach",
            static_cast<long long>(capacity), static_cast<long long>(MAX_CAPACITY));
        return false;
    }
    _totalQuads = 0;
    _capacity = capacity;
    _texture.reset(texture);
    // The old arrays go before the new ones are requested, so both sets are never held at once; a
    // failure below cannot bring the old quads back.
    freeArrays();
    _quads.reset(new (std::nothrow) V3F_C4B_T2F_Quad[size(capacity)]());
    _indices.reset(new (std::nothrow) unsigned short[size(capacity * 6)]());
    // The nothrow form answers null instead of throwing. A capacity of 0 is valid and skips this
    // test.
    if (capacity > 0 && (!_quads || !_indices)) {
        freeArrays();
        _capacity = 0;
        _texture.reset();
        return false;
    }
    // The indices must be filled before mapBuffers, which uploads them.
    setupIndices();
    // Both names are made together, so testing the first is enough, and a second initialisation
    // reuses them.
    if (_buffersVBO[0] == 0)
        glGenBuffers(2, _buffersVBO);
    mapBuffers();
    // The buffer now holds every quad: only later edits need an upload.
    _changedBegin = _changedEnd = 0;
    _dirty = true;
    return true;
}

void TextureAtlas::freeArrays() {
    _quads.reset();
    _indices.reset();
}

void TextureAtlas::setupIndices() {
    fillQuadIndices(_indices.get(), _capacity);
}

// Gives both buffers new storage for the full capacity, unused quads included, which is why
// callers may then empty the pending range. The indices depend on the capacity alone, hence the
// static hint.
void TextureAtlas::mapBuffers() {
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * kQuadBytes), _quads.get(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * kIndexBytesPerQuad),
                 _indices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::touch(std::int64_t begin, std::int64_t end) {
    if (begin >= end)
        return;
    // An empty range is replaced, not merged: after a reset to [0, 0), merging a change to quad 8
    // would give [0, 9) instead of [8, 9). Two real ranges become one that spans the gap, so [2,
    // 3) and [8, 9) give [2, 9).
    if (_changedBegin >= _changedEnd) {
        _changedBegin = begin;
        _changedEnd = end;
        return;
    }
    _changedBegin = std::min(_changedBegin, begin);
    _changedEnd = std::max(_changedEnd, end);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, std::int64_t index) {
    if (index < 0 || index >= _capacity) {
        log("TextureAtlas::updateQuad: index %lld is outside the %lld quads", static_cast<long long>(index),
            static_cast<long long>(_capacity));
        return;
    }
    // Writing past the quads in use raises the count: index 5 with 3 in use makes it 6, and slots
    // 3 and 4 are then drawn with whatever they hold.
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads[size(index)] = quad;
    markDirty(index, index + 1);
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, std::int64_t index) {
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > _totalQuads || _totalQuads >= _capacity) {
        log("TextureAtlas::insertQuad: index %lld, %lld of %lld quads used", static_cast<long long>(index),
            static_cast<long long>(_totalQuads), static_cast<long long>(_capacity));
        return;
    }
    ++_totalQuads;
    // The count is already raised, hence the - 1. Inserting at 2 among 5 quads gives 6 - 1 - 2 =
    // 3, so quads 2 to 4 move to 3 to 5. The two ranges overlap, which needs memmove.
    const std::int64_t after = _totalQuads - 1 - index;
    if (after > 0)
        std::memmove(&_quads[size(index + 1)], &_quads[size(index)], size(after * kQuadBytes));
    _quads[size(index)] = quad;
    markDirty(index, _totalQuads);
}

void TextureAtlas::removeQuadAtIndex(std::int64_t index) {
    removeQuadsAtIndex(index, 1);
}

void TextureAtlas::removeQuadsAtIndex(std::int64_t index, std::int64_t amount) {
    if (index < 0 || amount < 0 || index + amount > _totalQuads) {
        log("TextureAtlas::removeQuadsAtIndex: %lld quads from %lld are outside the %lld used",
            static_cast<long long>(amount), static_cast<long long>(index),
            static_cast<long long>(_totalQuads));
        return;
    }
    // Removing 3 quads at 2 from 10 leaves 10 - 5 = 5 behind them, which move down to 2; the count
    // becomes 7 and [2, 7) is marked. Removing the last quads marks an empty range and uploads
    // nothing for it.
    const std::int64_t after = _totalQuads - (index + amount);
    if (after > 0)
        std::memmove(&_quads[size(index)], &_quads[size(index + amount)], size(after * kQuadBytes));
    _totalQuads -= amount;
    markDirty(index, _totalQuads);
}

void TextureAtlas::moveQuadsFromIndex(std::int64_t oldIndex, std::int64_t amount, std::int64_t newIndex) {
    if (oldIndex == newIndex || amount <= 0)
        return;
    // newIndex is where the run starts once the move is done. With A B C D E, moving 2 quads from
    // 1 to 2 sets B C aside, shifts D down to 1 and puts B C back at 2: A D B C E. Both the old
    // and the new place of the run must lie inside the array.
    std::unique_ptr<V3F_C4B_T2F_Quad[]> run(new V3F_C4B_T2F_Quad[size(amount)]);
    std::memcpy(run.get(), &_quads[size(oldIndex)], size(amount * kQuadBytes));
    if (newIndex > oldIndex)
        std::memmove(&_quads[size(oldIndex)], &_quads[size(oldIndex + amount)],
                     size((newIndex - oldIndex) * kQuadBytes));
    else
        std::memmove(&_quads[size(newIndex + amount)], &_quads[size(newIndex)],
                     size((oldIndex - newIndex) * kQuadBytes));
    std::memcpy(&_quads[size(newIndex)], run.get(), size(amount * kQuadBytes));
    markDirty(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + amount);
}

void TextureAtlas::moveQuadsFromIndex(std::int64_t index, std::int64_t newIndex) {
    const std::int64_t amount = _totalQuads - index;
    if (amount <= 0 || index == newIndex)
        return;
    // With 8 quads in use, moving from 3 to 5 shifts five quads into 5 to 9, so the capacity must
    // be at least 10. The range noted below may therefore reach past the count.
    std::memmove(&_quads[size(newIndex)], &_quads[size(index)], size(amount * kQuadBytes));
    touch(newIndex, newIndex + amount);
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(std::int64_t index, std::int64_t amount) {
    if (amount <= 0)
        return;
    // In a zeroed quad all corners coincide, so its triangles cover no pixels if it is drawn.
    std::memset(static_cast<void*>(&_quads[size(index)]), 0, size(amount * kQuadBytes));
    touch(index, index + amount);
}

bool TextureAtlas::resizeCapacity(std::int64_t newCapacity) {
    if (newCapacity == _capacity)
        return true;
    if (newCapacity < 0 || newCapacity > MAX_CAPACITY) {
        log("TextureAtlas: a capacity of %lld quads is past the %lld that 16-bit indices reach",
            static_cast<long long>(newCapacity), static_cast<long long>(MAX_CAPACITY));
        return false;
    }
    const std::int64_t oldCapacity = _capacity;
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    std::unique_ptr<V3F_C4B_T2F_Quad[]> quads(new (std::nothrow) V3F_C4B_T2F_Quad[size(newCapacity)]());
    std::unique_ptr<unsigned short[]> indices(new (std::nothrow) unsigned short[size(newCapacity * 6)]());
    if (newCapacity > 0 && (!quads || !indices)) {
        // The old quads are dropped too, but unlike in initWithTexture the texture is kept.
        freeArrays();
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    // Copies by capacity, not by count, so quads written beyond the count survive as well. Going
    // from 10 to 4 keeps 4; going from 4 to 10 copies 4 and leaves the rest value-initialised.
    const std::int64_t kept = std::min(oldCapacity, newCapacity);
    if (kept > 0)
        std::memcpy(quads.get(), _quads.get(), size(kept * kQuadBytes));
    _quads = std::move(quads);
    _indices = std::move(indices);

    setupIndices();
    // An atlas that is resized without having been initialised has no buffers yet.
    if (_buffersVBO[0] == 0)
        glGenBuffers(2, _buffersVBO);
    mapBuffers();
    // The buffer now holds every quad: only later edits need an upload.
    _changedBegin = _changedEnd = 0;
    _dirty = true;
    return true;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    // The mark is set before the caller writes, so the writes must come before the next draw;
    // later ones need another call. Initialising or resizing the atlas frees the array behind the
    // pointer.
    markDirty(0, _capacity);
    return _quads.get();
}

void TextureAtlas::drawNumberOfQuads(std::int64_t count, std::int64_t start) {
    // Pending changes stay pending for a later draw.
    if (count == 0)
        return;
    if (_texture)
        GL::bindTexture2DWithAlpha(_texture.get());
    else
        GL::bindTexture2D(0);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    if (_dirty) {
        // Only what changed and is in use; the rest stays pending until it is in use.
        const std::int64_t end = std::min(_changedEnd, _totalQuads);
        if (end > _changedBegin)
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(_changedBegin * kQuadBytes),
                            static_cast<GLsizeiptr>((end - _changedBegin) * kQuadBytes),
                            &_quads[size(_changedBegin)]);
        // With [2, 10) pending and 6 quads in use, 2 to 5 go up now and [6, 10) remains. Raising
        // the count alone does not set the flag again; a marking edit must.
        _changedBegin = std::max(_changedBegin, _totalQuads);
        _dirty = false;
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // With a vertex buffer bound, the last argument is a byte offset into it, so the binding above
    // must still hold here. Colour bytes are normalised, 255 becoming 1.0.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    // The start is given in bytes: 3 quads from quad 10 on are 18 indices from byte 120.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start * kIndexBytesPerQuad)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (Renderer* renderer = Renderer::current()) {
        renderer->addDrawnBatches(1);
        // Counts six indices a quad, not its four corners.
        renderer->addDrawnVertices(count * 6);
    }
}

std::string TextureAtlas::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return text;
}

} // namespace gx
