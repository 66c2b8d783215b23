#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "math/Vec3.h"

namespace gx {
class EventListenerCustom;
class GLProgramState;
class Texture2D;
} // namespace gx

struct SkinFlowLayer;

// Up to two scrolling, rotating, coloured texture layers over a skinned model, read from a
// flow file (JSON). Parsed layer lists are shared process-wide by file name, ready flags
// included. Missing files that the game file list holds are requested and waited for. The
// effect sets colours and textures on each registered program state once, and the two
// texture-coordinate rows of each layer after the flow clock moved. A plain member of its
// node, main thread only.
class SkinFlowEffect {
public:
    using Callback = std::function<void()>;

    SkinFlowEffect();
    ~SkinFlowEffect();
    SkinFlowEffect(const SkinFlowEffect&) = delete;
    SkinFlowEffect& operator=(const SkinFlowEffect&) = delete;

    // The callback runs once the effect reached its final state for this name: at once, or
    // after the files waited for arrived. The current name again does nothing.
    void load(const std::string& name, const Callback& callback);
    const std::string& getName() const { return _name; }

    // The new clock in seconds.
    float addTime(float dt);
    void flushUVUniforms();
    void updateUVUniforms();
    void applyTo(gx::GLProgramState* state);
    void clearProgramStates();

    // A layer list is held and nothing is waited for.
    bool isReady() const;
    int getTextureCount() const { return static_cast<int>(_textures.size()); }
    int getMaskCount() const { return static_cast<int>(_masks.size()); }
    bool isLayerLight(int index) const;
    // The u and v rows of the coordinate transform of loaded texture i.
    void computeUVRows(int index, gx::Vec3& uRow, gx::Vec3& vRow) const;

    // Texture units the layer limit is taken from; 0 (the default) asks the GL configuration.
    static void setTextureUnits(int units);

private:
    void removeListeners();
    void takeLayers(std::vector<SkinFlowLayer>* layers);
    void loadTextures();
    void onFileArrived(const std::string& arrived, const std::string& name, const Callback& callback);
    void onLayerFileArrived(const std::string& arrived, const Callback& callback);

    std::string _name;
    std::vector<SkinFlowLayer>* _layers = nullptr; // in the process-wide cache
    std::vector<gx::RefPtr<gx::Texture2D>> _textures;
    std::vector<int> _textureLayers; // the layer each loaded texture belongs to
    std::vector<gx::RefPtr<gx::Texture2D>> _masks;
    std::vector<gx::RefPtr<gx::GLProgramState>> _programStates;
    std::vector<std::string> _missing;
    // The event dispatcher owns them; a script may remove them there first.
    gx::TrackedRef<gx::EventListenerCustom> _fileListener;
    gx::TrackedRef<gx::EventListenerCustom> _textureListener;
    float _clock = 0.0f;
    bool _dirty = false;
};
