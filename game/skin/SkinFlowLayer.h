#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

// One scrolling texture layer of a flow file, as kept after reading. A layer past the
// reader's limit keeps every field zero or empty.
struct SkinFlowLayer {
    std::string maskPath;
    std::string texturePath;
    gx::Color4F colour{0.0f, 0.0f, 0.0f, 0.0f};
    float uSpeed = 0.0f;
    float vSpeed = 0.0f;
    float uvScaleY = 0.0f;
    float uvScaleX = 0.0f;
    float uvRotate = 0.0f; // degrees
    float uvOffsetX = 0.0f;
    float uvOffsetY = 0.0f;
    bool light = false;
    bool ready = false; // the layer's files were found present

    // Layers with a texture and a mask each fit in the units left beside the model's own two.
    static int layerLimit(int textureUnits);

    // Parses a flow file's text into one layer per array element, reading the first
    // layerLimit of them. Texture paths lie under flowResourcePath; mask paths under the
    // folder of flowName. False, with out empty and a log line, when the text is not such a
    // file or names a texture or mask outside its folder.
    static bool readList(const std::string& text, const std::string& flowName,
                         const std::string& flowResourcePath, int layerLimit,
                         std::vector<SkinFlowLayer>& out);
};
