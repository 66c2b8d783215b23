/*
 * Measures frame rate, draw counts and memory use, and draws them as six text labels at the lower
 * left of the visible area. Director calls step while a frame is being built and recordDrawStats
 * once it is rendered, so the counts on screen are those of an earlier frame. A pending rebuild is
 * served at the start of step: createLabels paints the built-in glyphs into one texture and makes
 * the labels from it, all six or none. The last values shown are shared by the whole process, and
 * a label's text changes only when its value differs from them.
 */
#include "director/DirectorStats.h"

#include "2d/Label.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "math/Mat4.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"

#include <lua.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <unistd.h>
#include <vector>

namespace gx {

// The texture cache keeps the glyph texture under this key, and createLabels removes it by the
// same key before a rebuild.
const char* const DirectorStats::GLYPH_TEXTURE_KEY = "/gx_fps_images";

namespace {

// Cells of 12 x 32 pixels from the space up to 'z'; a space first, so the padding of the
// counters keeps its width.
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr char kFirstChar = ' ';
// The range holds 91 cells, which makes the texture 1092 x 32 pixels. A character outside it has
// no cell.
constexpr char kLastChar = 'z';

// 5 x 7 glyphs of the characters the statistics use, drawn two pixels a dot.
struct Glyph {
    char character;
    // Seven strings of five characters, top row first; '#' is a lit dot and anything else stays
    // transparent.
    const char* rows[7];
};

// A character without an entry keeps an empty cell, which is how the space works. A new letter in
// one of the label formats needs its glyph added here.
const Glyph kGlyphs[] = {
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
};

// Last values shown, kept for the life of the process.
std::uint64_t s_drawCalls = 0;
// Compared with the new values in step, so that an unchanged number costs no new label text.
std::uint64_t s_vertices = 0;
float s_textMemory = 0.0f;
float s_scriptMemory = 0.0f;
float s_totalMemory = 0.0f;

// Memory held by the Lua state in units of 1024 x 1024 bytes, or 0 without an engine.
float scriptMemory() {
    if (!LuaEngine::hasInstance())
        return 0.0f;
    lua_State* state = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    const int kilobytes = lua_gc(state, LUA_GCCOUNT, 0);
    // LUA_GCCOUNT gives whole kilobytes and LUA_GCCOUNTB the remaining bytes, so both are needed:
    // 2560 and 512 come out as about 2.5005.
    const int bytes = lua_gc(state, LUA_GCCOUNTB, 0);
    return float(kilobytes * 1024 + bytes) / 1024.0f / 1024.0f;
}

// Resident size of the process; 2^63 when it cannot be read.
double totalMemory() {
    // The first two numbers are the total and the resident size, counted in pages. 25600 resident
    // pages of 4096 bytes give 100.
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 9.223372036854776e18;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0 / 1024.0;
}

void setText(Label* label, const char* format, double value) {
    char text[64];
    // The format must take exactly one double. Even the 2^63 of an unreadable size needs only 32
    // characters after "Total mem:" is counted in, and snprintf cuts anything longer than the
    // buffer.
    std::snprintf(text, sizeof(text), format, value);
    label->setString(text);
}

void setCount(Label* label, const char* format, std::uint64_t value) {
    char text[64];
    // The cast makes the argument match the %lu in the formats, whatever type std::uint64_t is on
    // the platform.
    std::snprintf(text, sizeof(text), format, static_cast<unsigned long>(value));
    label->setString(text);
}

} // namespace

DirectorStats::DirectorStats() = default;

DirectorStats::~DirectorStats() = default;

// Order of the indices: frame rate, draw calls, vertices, texture memory, script memory, total
// memory. Null for other indices and while the labels are released.
Label* DirectorStats::getLabel(int index) const {
    const RefPtr<Label>* labels[] = {&_fps,        &_drawCalls,    &_vertices,
                                     &_textMemory, &_scriptMemory, &_totalMemory};
    return index >= 0 && index < 6 ? labels[index]->get() : nullptr;
}

// Drops all six together, because createLabels looks at _fps alone to tell whether labels exist.
void DirectorStats::releaseLabels() {
    _fps.reset();
    _drawCalls.reset();
    _vertices.reset();
    _textMemory.reset();
    _scriptMemory.reset();
    _totalMemory.reset();
}

Texture2D* DirectorStats::glyphTexture() {
    const int cells = kLastChar - kFirstChar + 1;
    const int width = cells * kCellWidth;
    // Four bytes a pixel, all zero, so whatever no glyph covers is transparent.
    std::vector<unsigned char> pixels(size_t(width * kCellHeight * 4), 0);
    for (const Glyph& glyph : kGlyphs) {
        // Ten pixels of glyph in a cell of twelve leave one free on each side. '0' is cell 16, so
        // it starts at 16 * 12 + 1 = 193 and ends at 202.
        const int left = (glyph.character - kFirstChar) * kCellWidth + 1;
        const int top = 9;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column) {
                if (glyph.rows[row][column] != '#')
                    continue;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int x = left + column * 2 + dx;
                        const int y = top + row * 2 + dy;
                        unsigned char* p = &pixels[size_t((y * width + x) * 4)];
                        // Opaque white, the same with or without premultiplied alpha.
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
            }
    }
    auto* image = new (std::nothrow) Image();
    Texture2D* texture = nullptr;
    // On failure the texture stays null and createLabels makes no labels.
    if (image->initWithRawData(pixels.data(), ssize_t(pixels.size()), width, kCellHeight, 8))
        texture = Director::getInstance()->getTextureCache()->addImage(image, GLYPH_TEXTURE_KEY);
    // Gives up the reference that came with new, whether or not the texture was made.
    image->release();
    return texture;
}

void DirectorStats::createLabels() {
    Director* director = Director::getInstance();
    TextureCache* cache = director->getTextureCache();
    if (_fps) {
        // The old labels let go of the glyph texture before its key is freed for the new one.
        releaseLabels();
        cache->removeTextureForKey(GLYPH_TEXTURE_KEY);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // The default format is a static setting that applies to other textures too. It is switched
    // for this one texture and put back before the null check, so a failure cannot leave it
    // changed.
    const PixelFormat format = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Texture2D* texture = glyphTexture();
    Texture2D::setDefaultAlphaPixelFormat(format);
    if (!texture)
        return;

    const float factor = director->getContentScaleFactor();
    // At a factor of 1 a 12 x 32 cell is scaled by 0.75; at 2 by 0.375.
    const float scale = 0.75f / factor;
    const struct {
        RefPtr<Label>* label;
        const char* text;
    } labels[] = {{&_fps, "00.0"},          {&_drawCalls, "000"},       {&_vertices, "00000"},
                  {&_textMemory, "000.00"}, {&_scriptMemory, "000.00"}, {&_totalMemory, "000.00"}};
    for (const auto& entry : labels) {
        Label* label = Label::createWithCharMap(texture, kCellWidth, kCellHeight, kFirstChar);
        if (!label) {
            // Labels made in earlier rounds go as well, keeping the rule of all or none.
            releaseLabels();
            return;
        }
        label->setString(entry.text);
        label->setScale(scale);
        // A zero anchor makes the positions below those of each label's lower left corner.
        label->setAnchorPoint(Vec2());
        entry.label->reset(label);
    }
    // Cut to a whole number: 22 at a factor of 1, 11 at 2, and 14 at 1.5.
    const float spacing = float(int(22 / factor));
    const Vec2 origin = director->getOpenGLView() ? director->getVisibleOrigin() : Vec2();
    // The rows count upwards from the total memory at the origin to the vertices on top, 110 above
    // it at a factor of 1.
    _vertices->setPosition(origin + Vec2(0, 5 * spacing));
    _drawCalls->setPosition(origin + Vec2(0, 4 * spacing));
    _fps->setPosition(origin + Vec2(0, 3 * spacing));
    _textMemory->setPosition(origin + Vec2(0, 2 * spacing));
    _scriptMemory->setPosition(origin + Vec2(0, spacing));
    _totalMemory->setPosition(origin);
}

// Only copies the counts; called after the render, when they are complete, and read by the next
// step.
void DirectorStats::recordDrawStats(const Renderer& renderer) {
    _frameDrawCalls = std::uint64_t(renderer.getDrawnBatches());
    _frameVertices = std::uint64_t(renderer.getDrawnVertices());
}

void DirectorStats::step(bool show, float deltaTime, float secondsPerFrame) {
    if (_needsRebuild) {
        createLabels();
        // Cleared even if no labels could be made, so a failure is not retried each frame but
        // waits for the flag to be set again.
        _needsRebuild = false;
    }
    ++_frames;
    _accumulated += deltaTime;
    // The rate is an average over a little more than half a second. At 0.04 s a frame, 12 frames
    // reach 0.48 and the 13th reaches 0.52, giving 13 / 0.52 = 25.
    const bool halfSecond = _accumulated > 0.5f;
    if (halfSecond) {
        _frameRate = float(_frames) / _accumulated;
        _frames = 0;
        _accumulated = 0.0f;
    }
    // Comes after the counting, so the average keeps up during steps that show nothing. It also
    // guards the label pointers used below.
    if (!show || !hasLabels())
        return;
    if (halfSecond) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.1f / %.3f", double(_frameRate), double(secondsPerFrame));
        _fps->setString(text);
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // The Director has no texture cache once a reset has dropped it.
    const float textMemory = cache ? cache->getTotalTextureMemory() : 0.0f;
    // Narrowed to float before the comparison below: a double would seldom equal the float
    // remembered from it, and the label would be set again nearly every time.
    const float total = float(totalMemory());
    const float script = scriptMemory();
    if (_frameDrawCalls != s_drawCalls) {
        setCount(_drawCalls.get(), "GL calls:%6lu", _frameDrawCalls);
        s_drawCalls = _frameDrawCalls;
    }
    if (_frameVertices != s_vertices) {
        setCount(_vertices.get(), "GL verts:%6lu", _frameVertices);
        s_vertices = _frameVertices;
    }
    if (textMemory != s_textMemory) {
        setText(_textMemory.get(), "Text mem:%.2f", double(textMemory));
        s_textMemory = textMemory;
    }
    if (script != s_scriptMemory) {
        setText(_scriptMemory.get(), "Lua mem:%.2f", double(script));
        s_scriptMemory = script;
    }
    if (total != s_totalMemory) {
        setText(_totalMemory.get(), "Total mem:%.2f", double(total));
        s_totalMemory = total;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    // The labels belong to no scene, so they are visited by hand with an identity parent. The
    // visit only queues their drawing; the Director renders the queue afterwards.
    for (Label* label : {_vertices.get(), _drawCalls.get(), _fps.get(), _textMemory.get(),
                         _scriptMemory.get(), _totalMemory.get()})
        label->visit(renderer, Mat4::IDENTITY, 0);
}

} // namespace gx
