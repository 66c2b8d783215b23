#pragma once

#include <cstdint>

#include "base/RefPtr.h"

namespace gx {

class Label;
class Renderer;
class Texture2D;

// The statistics lines the Director draws in the lower-left corner after the scene:
// frame rate and frame time, the last frame's draw calls and vertices, and texture,
// script and process memory in megabytes. Character-map labels over a glyph image made
// in code, so they need no font file. Main thread only.
class DirectorStats {
public:
    static const char* const GLYPH_TEXTURE_KEY;

    DirectorStats();
    ~DirectorStats();

    // The labels are rebuilt on the next step (new view, new content scale factor).
    void requestRebuild() { _needsRebuild = true; }
    void releaseLabels();
    // One statistics step of a frame: counts the frame and, when show is set and the
    // labels exist, updates and queues them.
    void step(bool show, float deltaTime, float secondsPerFrame);
    // The figures of the frame the renderer just drew, shown on the next step.
    void recordDrawStats(const Renderer& renderer);
    bool hasLabels() const { return _fps.get() != nullptr; }
    float getFrameRate() const { return _frameRate; }
    Label* getLabel(int index) const;

private:
    DirectorStats(const DirectorStats&) = delete;
    DirectorStats& operator=(const DirectorStats&) = delete;

    void createLabels();
    static Texture2D* glyphTexture();

    unsigned _frames = 0;
    float _accumulated = 0.0f;
    float _frameRate = 0.0f;
    bool _needsRebuild = true;
    std::uint64_t _frameDrawCalls = 0;
    std::uint64_t _frameVertices = 0;
    // In drawing order: vertices, draw calls, FPS, text memory, script memory, total memory.
    RefPtr<Label> _vertices, _drawCalls, _fps, _textMemory, _scriptMemory, _totalMemory;
};

} // namespace gx
