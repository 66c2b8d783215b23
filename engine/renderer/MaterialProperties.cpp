// Material: reading material files and parsed property blocks.
#include "renderer/Material.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "base/Data.h"
#include "base/Log.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "io/Properties.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/MaterialSyntax.h"
#include "renderer/Pass.h"
#include "renderer/StateBlock.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace gx {

namespace {

// Null text gives an empty string. The lambda takes unsigned char because std::toupper is
// undefined for negative values, which a plain char can hold. Sampler values go through here, so
// "linear" in a material file matches "LINEAR" in the tables of glValue.
std::string upper(const char* text) {
    std::string result = text ? text : "";
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

// Passes each property of the block to setState as a name and its text, in file order. The rewind
// makes the walk start at the first property wherever an earlier reader left the cursor.
void readRenderState(RenderState::StateBlock* block, Properties* properties) {
    properties->rewind();
    while (const char* key = properties->getNextProperty())
        block->setState(key, properties->getString());
}

// A filter or wrap by its name; the default for a name that is not accepted.
unsigned glValue(const std::string& name, bool filter, bool mipmapFilters, unsigned fallback) {
    struct Entry {
        const char* name;
        unsigned value;
        // Marks the filters that choose between mipmap levels, which GL accepts for minification
        // only.
        bool mipmap;
    };
    static const Entry kFilters[] = {
        {"NEAREST", GL_NEAREST, false},
        {"LINEAR", GL_LINEAR, false},
        {"NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST, true},
        {"LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST, true},
        {"NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR, true},
        {"LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR, true},
    };
    static const Entry kWraps[] = {{"REPEAT", GL_REPEAT, false}, {"CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE, false}};
    if (filter) {
        // With mipmapFilters false, a mipmap entry is passed over even when its name matches. A
        // magnification filter of "LINEAR_MIPMAP_LINEAR" therefore ends at the fallback, while
        // "NEAREST" is still found.
        for (const Entry& entry : kFilters) {
            if (name == entry.name && (mipmapFilters || !entry.mipmap))
                return entry.value;
        }
        return fallback;
    }
    for (const Entry& entry : kWraps) {
        if (name == entry.name)
            return entry.value;
    }
    return fallback;
}

} // namespace

Material* Material::createWithFilename(const std::string& path) {
    // The last '#' separates the file from the block wanted in it: "a.material#b" gives the file
    // "a.material" and the selection "#b". Without a '#', hash is npos, substr keeps the whole
    // path and the selection is empty.
    const size_t hash = path.rfind('#');
    const std::string file = path.substr(0, hash);
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) {
        log("Material: no file \"%s\"", file.c_str());
        return nullptr;
    }
    auto* material = new Material();
    // The selection keeps its '#', because initWithFile appends it to the full path as it is.
    // After a failed load the material is released here and never reaches the autorelease pool, so
    // the caller gets null and not a partly filled material.
    if (!material->initWithFile(fullPath, hash == std::string::npos ? std::string() : path.substr(hash))) {
        material->release();
        return nullptr;
    }
    material->autorelease();
    return material;
}

// Takes a block that is already parsed, so the syntax check of initWithFile does not run here.
// Reading moves the cursors of the block and its children, so a caller that was walking them has
// to rewind.
Material* Material::createWithProperties(Properties* materialProperties) {
    if (!materialProperties) {
        log("Material: no property block");
        return nullptr;
    }
    auto* material = new Material();
    std::string reason;
    if (!material->initWithProperties(materialProperties, &reason)) {
        log("Material: block \"%s\": %s", materialProperties->getId(), reason.c_str());
        material->release();
        return nullptr;
    }
    material->autorelease();
    return material;
}

// Works in the order read, check, parse, choose a block, fill. The checks log their own message
// and return false, and the caller then drops the material.
bool Material::initWithFile(const std::string& fullPath, const std::string& selection) {
    // The property reader takes what it can of any text; a material must not be half read.
    const Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull()) {
        log("Material: \"%s\" cannot be read or is empty", fullPath.c_str());
        return false;
    }
    int line = 0;
    std::string reason;
    // The size is passed along, so the bytes need no terminating zero. This has to come before the
    // parse below, which would accept a malformed file without complaint.
    if (!MaterialSyntax::check(reinterpret_cast<const char*>(data.getBytes()),
                               static_cast<size_t>(data.getSize()), &line, &reason)) {
        log("Material: \"%s\" line %d: %s", fullPath.c_str(), line, reason.c_str());
        return false;
    }
    // Opens the file again through the property reader, this time with the selection. The
    // unique_ptr owns the whole tree and block only points into it, so the tree has to live until
    // initWithProperties returns.
    std::unique_ptr<Properties> properties(Properties::createNonRefCounted(fullPath + selection));
    if (!properties) {
        log("Material: \"%s\" has no block \"%s\"", fullPath.c_str(), selection.c_str() + 1);
        return false;
    }
    Properties* block = properties.get();
    // An empty namespace is taken to mean the file's root, and the first block inside it becomes
    // the material; further blocks beside it are not read. A block that has a namespace, such as a
    // selected one, is used directly.
    if (!*block->getNamespace()) {
        block->rewind();
        block = block->getNextNamespace();
    }
    if (!block) {
        log("Material: \"%s\" holds no material block", fullPath.c_str());
        return false;
    }
    if (!initWithProperties(block, &reason)) {
        log("Material: \"%s\": %s", fullPath.c_str(), reason.c_str());
        return false;
    }
    return true;
}

// Techniques are added in file order, and other kinds of block are skipped. A failing technique
// stops the walk and leaves what was added before it, so a material that returned false must be
// discarded. A block without techniques still succeeds. The reason must not be null, since
// parseShader writes through it.
bool Material::initWithProperties(Properties* materialProperties, std::string* reason) {
    _materialName = materialProperties->getId();
    materialProperties->rewind();
    while (Properties* child = materialProperties->getNextNamespace()) {
        const char* kind = child->getNamespace();
        if (std::strcmp(kind, "technique") == 0) {
            if (!parseTechnique(child, reason))
                return false;
        } else if (std::strcmp(kind, "renderState") == 0) {
            readRenderState(_state.get(), child);
        }
    }
    return true;
}

bool Material::parseTechnique(Properties* techniqueProperties, std::string* reason) {
    Technique* technique = Technique::create(this);
    addTechnique(technique);
    // Only the first technique finds this unset, so the first one in the file is the current one
    // after loading.
    if (!_currentTechnique)
        _currentTechnique = technique;
    technique->setName(techniqueProperties->getId());
    techniqueProperties->rewind();
    while (Properties* child = techniqueProperties->getNextNamespace()) {
        const char* kind = child->getNamespace();
        if (std::strcmp(kind, "pass") == 0) {
            if (!parsePass(technique, child, reason))
                return false;
        } else if (std::strcmp(kind, "renderState") == 0) {
            // A technique's render state belongs to its material.
            readRenderState(_state.get(), child);
        }
    }
    return true;
}

bool Material::parsePass(Technique* technique, Properties* passProperties, std::string* reason) {
    Pass* pass = Pass::create(technique);
    technique->addPass(pass);
    bool shaderRead = false;
    passProperties->rewind();
    // Blocks are taken in file order and an unknown kind stops the loop, so a renderState after it
    // is not applied. The walks over materials and techniques differ: they skip unknown kinds and
    // go on.
    while (Properties* child = passProperties->getNextNamespace()) {
        const char* kind = child->getNamespace();
        if (std::strcmp(kind, "shader") == 0) {
            // Only the first shader block counts; the short circuit passes over later ones without
            // parsing them. A first block that lacks a shader path also counts, because
            // parseShader returns true for it.
            if (!shaderRead && !parseShader(pass, child, reason))
                return false;
            shaderRead = true;
        } else if (std::strcmp(kind, "renderState") == 0) {
            readRenderState(pass->getStateBlock(), child);
        } else {
            break; // a foreign block ends the pass
        }
    }
    return true;
}

// Builds the program first, then sets its uniforms and samplers, which need the program state.
// Only a program that does not build makes this fail; a sampler without an image does not.
bool Material::parseShader(Pass* pass, Properties* shaderProperties, std::string* reason) {
    const char* vertexShader = shaderProperties->getString("vertexShader");
    const char* fragmentShader = shaderProperties->getString("fragmentShader");
    if (!vertexShader || !fragmentShader)
        return true; // the pass draws with its target's program state
    const char* defines = shaderProperties->getString("defines", "");
    // Missing defines are read as empty text. The test below goes from state to program to GL
    // name, so each is known to exist before the next is asked for.
    GLProgramState* programState =
        GLProgramState::getOrCreateWithShaders(vertexShader, fragmentShader, defines);
    // A program that does not link keeps no GL name.
    if (!programState || !programState->getGLProgram() || programState->getGLProgram()->getProgram() == 0) {
        *reason = std::string("shaders \"") + vertexShader + "\" and \"" + fragmentShader + "\" do not build";
        return false;
    }
    pass->setGLProgramState(programState);

    shaderProperties->rewind();
    while (const char* name = shaderProperties->getNextProperty()) {
        // These three names chose the program and are not uniforms. Every other property of the
        // shader block is handed to parseUniform.
        if (std::strcmp(name, "defines") != 0 && std::strcmp(name, "vertexShader") != 0 &&
            std::strcmp(name, "fragmentShader") != 0)
            parseUniform(programState, shaderProperties, name);
    }
    while (Properties* child = shaderProperties->getNextNamespace()) {
        if (std::strcmp(child->getNamespace(), "sampler") == 0)
            parseSampler(programState, child);
    }
    return true;
}

// The type the reader finds in the value, not the uniform's type in the shader, picks the setter.
// The null names make the vector and matrix getters read the current property; a lookup by name
// could return another one of the same name.
void Material::parseUniform(GLProgramState* programState, Properties* properties, const char* name) {
    // Read at the cursor: a name may repeat.
    switch (properties->getType()) {
    case Properties::NUMBER:
        programState->setUniformFloat(name, properties->getFloat());
        break;
    case Properties::VEC2: {
        Vec2 value;
        properties->getVec2(nullptr, &value);
        programState->setUniformVec2(name, value);
        break;
    }
    case Properties::VEC3: {
        Vec3 value;
        properties->getVec3(nullptr, &value);
        programState->setUniformVec3(name, value);
        break;
    }
    case Properties::VEC4: {
        Vec4 value;
        properties->getVec4(nullptr, &value);
        programState->setUniformVec4(name, value);
        break;
    }
    case Properties::MAT4: {
        Mat4 value;
        properties->getMat4(nullptr, &value);
        programState->setUniformMat4(name, value);
        break;
    }
    default:
        // Whatever is not a number, vector or matrix is passed on as text, to be the name of an
        // automatic binding for this uniform.
        programState->setParameterAutoBinding(name, properties->getString());
        break;
    }
}

void Material::parseSampler(GLProgramState* programState, Properties* samplerProperties) {
    // Without an image, or when none can be had, the sampler is left out.
    const char* path = samplerProperties->getString("path");
    if (!path || !*path)
        return;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture)
        return;

    // Only "true", in upper or lower case, asks for mipmaps; other text counts as no.
    const bool mipmap = upper(samplerProperties->getString("mipmap", "false")) == "TRUE";
    if (mipmap)
        texture->generateMipmap();
    // Asking is not enough: the texture must also report mipmaps after generateMipmap, or the
    // default minification filter below stays GL_LINEAR.
    const bool hasMipmaps = mipmap && texture->hasMipmaps();
    Texture2D::TexParams params;
    params.wrapS = glValue(upper(samplerProperties->getString("wrapS", "CLAMP_TO_EDGE")), false, false,
                           GL_CLAMP_TO_EDGE);
    params.wrapT = glValue(upper(samplerProperties->getString("wrapT", "CLAMP_TO_EDGE")), false, false,
                           GL_CLAMP_TO_EDGE);
    // Applies when minFilter is absent or unknown. With mipmap "true" and mipmaps present the
    // result is GL_LINEAR_MIPMAP_NEAREST; a minFilter of "nearest" overrides it with GL_NEAREST.
    const unsigned minDefault = hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    params.minFilter = glValue(upper(samplerProperties->getString("minFilter", "")), true, true, minDefault);
    // Mipmap filters are switched off here because GL magnifies with GL_NEAREST or GL_LINEAR only.
    params.magFilter =
        glValue(upper(samplerProperties->getString("magFilter", "LINEAR")), true, false, GL_LINEAR);
    texture->setTexParameters(params);
    // The id of the sampler block is the name of the uniform that receives the texture.
    programState->setUniformTexture(samplerProperties->getId(), texture);
}

} // namespace gx
