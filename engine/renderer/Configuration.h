#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace gx {

class EventCustom;

// The engine version text, "gx-2.0".
const char* gxVersion();

// What the engine knows of the GL implementation and a few engine settings: every value
// under a string key, the GL capabilities also in typed fields for the hot getters. The
// Director gathers the capabilities when it gets its GL view. Main thread only.
class Configuration : public Ref {
public:
    // Made on first use with the "gx." keys stored.
    static Configuration* getInstance();
    // Drops the one reference; the next getInstance makes a new object.
    static void destroyInstance();

    ~Configuration() override;

    // Needs a current GL context. Gathering again (a new GL view) replaces every GL key.
    void gatherGPUInfo();

    // The stored value, or defaultValue when the key is absent.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // The whole dictionary as a description text (the debug console's "config").
    std::string getInfo() const;
    // Substring test on the gathered extension string; false before gathering.
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // The platform's texture loaders never take ETC1 or S3TC data, whatever the GL says.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    // True only while vertex array objects are allowed and the GL has them.
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    // Off by default: every draw binds its own buffers. Objects keep the way they were
    // made, so set this before making GL objects.
    void setShareableVAOAllowed(bool allowed);
    bool supportsMapBuffer() const { return true; }
    int getMaxDirLightsInShader() const { return _maxDirLightInShader; }
    int getMaxPointLightsInShader() const { return _maxPointLightInShader; }
    int getMaxSpotLightsInShader() const { return _maxSpotLightInShader; }
    int getAnimate3DQuality() const { return _animate3DQuality; }

private:
    Configuration();
    // Stores the flag and its "gl.supports_" key.
    bool storeExtensionFlag(const char* key, const char* extension);

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _shareableVAOAllowed = false;
    // GL_OES_vertex_array_object with its entry points, as gathered.
    bool _hasVertexArrayObjects = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy: the GL's own text goes away with its context, and the Director ends the
    // view before the configuration.
    std::string _glExtensions;
    bool _hasGLExtensions = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    int _animate3DQuality = 1;
    ValueMap _valueDict;
    // "config_file_loaded"; nothing loads a configuration file in this system.
    EventCustom* _loadedEvent = nullptr;
};

} // namespace gx
