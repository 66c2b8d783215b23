/*
 * Keeps one shared table of engine settings and GL capabilities, built on first use and filled in
 * two stages. The constructor stores the engine's own keys; gatherGPUInfo then queries the GL,
 * writing most results to both a typed field and a dictionary key. The extension string is
 * gathered before the flags, because each flag is a search in it. Vertex array support combines
 * what the GL offers with a separate permission, and is worked out again when either changes.
 */
#include "renderer/Configuration.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "event/EventCustom.h"
#include "renderer/GLStateCache.h"

namespace gx {

namespace {

Configuration* s_sharedConfiguration = nullptr;

// GL_MAX_SAMPLES (ES 3, and the APPLE/EXT multisample extensions); not in the ES 2 header.
constexpr GLenum kMaxSamples = 0x8D57;

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    // glGetString gives null on failure, and a std::string must not be built from null, so failure
    // becomes an empty string.
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

int glInteger(GLenum name) {
    // Left as it is when the GL does not know the name.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

const char* gxVersion() {
    return "gx-2.0";
}

Configuration* Configuration::getInstance() {
    if (!s_sharedConfiguration)
        s_sharedConfiguration = new Configuration();
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    Configuration* configuration = s_sharedConfiguration;
    // The pointer is cleared before the release, so a getInstance call made during destruction
    // makes a new object instead of returning the dying one.
    s_sharedConfiguration = nullptr;
    if (configuration)
        configuration->release();
}

Configuration::Configuration() : _loadedEvent(new EventCustom("config_file_loaded")) {
    _valueDict["gx.version"] = Value(gxVersion());
    _valueDict["gx.compiled_with_profiler"] = Value(false);
    _valueDict["gx.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["gx.build_type"] = Value("RELEASE");
}

Configuration::~Configuration() {
    _loadedEvent->release();
}

void Configuration::gatherGPUInfo() {
    _valueDict["gl.vendor"] = Value(glString(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glString(GL_RENDERER));
    _valueDict["gl.version"] = Value(glString(GL_VERSION));

    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    // Records whether the GL gave a string at all, so checkForGLExtension can answer false without
    // searching. Both members must be set before the first storeExtensionFlag below.
    _hasGLExtensions = extensions != nullptr;
    _glExtensions = extensions ? reinterpret_cast<const char*>(extensions) : "";

    _maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = glInteger(kMaxSamples);
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = storeExtensionFlag("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    // The key and field record what the GL reports, while supportsS3TC in the header stays false
    // whatever is found here.
    _supportsS3TC = storeExtensionFlag("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    _supportsATITC = storeExtensionFlag("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    _supportsPVRTC = storeExtensionFlag("gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");

    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);

    _supportsBGRA8888 = storeExtensionFlag("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA8888");
    _supportsDiscardFramebuffer =
        storeExtensionFlag("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");

    // The entry points are loaded only when the extension is listed, and both must succeed before
    // the objects count as present.
    _hasVertexArrayObjects =
        checkForGLExtension("GL_OES_vertex_array_object") && GL::loadVertexArrayFunctions();
    // Passes the stored permission back in, because the support flag and its key depend on the
    // value just gathered. With the default permission of false, both stay false even when the GL
    // has the extension.
    setShareableVAOAllowed(_shareableVAOAllowed);

    _supportsOESMapBuffer = storeExtensionFlag("gl.supports_OES_map_buffer", "GL_OES_mapbuffer");
    _supportsOESDepth24 = storeExtensionFlag("gl.supports_OES_depth24", "GL_OES_depth24");
    _supportsOESPackedDepthStencil =
        storeExtensionFlag("gl.supports_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil");
}

void Configuration::setShareableVAOAllowed(bool allowed) {
    _shareableVAOAllowed = allowed;
    _supportsShareableVAO = allowed && _hasVertexArrayObjects;
    _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);
}

bool Configuration::storeExtensionFlag(const char* key, const char* extension) {
    const bool present = checkForGLExtension(extension);
    _valueDict[key] = Value(present);
    return present;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = _valueDict.find(key);
    // A lookup with find does not add missing keys. The result refers to the dictionary entry or
    // to the caller's own default, so a temporary passed as default must not be used after the
    // calling expression ends.
    return it == _valueDict.end() ? defaultValue : it->second;
}

std::string Configuration::getInfo() const {
    return Value(_valueDict).getDescription();
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
    return _hasGLExtensions && _glExtensions.find(searchName) != std::string::npos;
}

} // namespace gx
